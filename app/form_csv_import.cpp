/*
 * A dialog that reads a CSV/TSV order export, lets the user assign its columns to slip fields,
 * groups the rows into parcels and prints the ticked parcels as one printer job. Opening a file
 * fills the column list, then evaluate regroups the rows, builds one SlipRow per parcel from the
 * window's current slip (m_base), asks printedBefore which order numbers were already printed, and
 * refills the table. The vectors m_rows, m_printed, m_ticked, m_choices and m_earlier run parallel
 * to m_shipments, one entry per parcel, and start again whenever the grouping changes. Printing
 * first offers the order numbers to claimOrders, then builds each page fresh at the measured
 * printer resolution. Every hook (printedBefore, claimOrders, claimUnchecked, releaseOrders,
 * onPage, onPrinted) is optional and is called only when it is set.
 */
#include "app/form_csv_import.h"
#include "app/history_desk.h"

#include "app/sjis_text.h"
#include "app/user_folders.h"
#include "batch/headings.h"
#include "batch/shipments.h"
#include "history/tracking.h"
#include "history/upload_layouts.h"
#include "platform/atomic_file.h"
#include "printer/mv_printers.h"
#include "slip/print_command.h"
#include "slip/renderer.h"
#include "slip/slip_types.h"
#include "widgets/message_box.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <map>

namespace {

// A function-local static, so one chooser is shared by every dialog. While it is empty,
// Button_OpenClick shows the real file dialog instead.
std::function<QString(const QString&)>& fileChooser() {
    static std::function<QString(const QString&)> chooser;
    return chooser;
}

// The length is passed explicitly, because a string_view need not end in a null.
QString u8(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Converts through QFile::encodeName, so std::filesystem gets the path in the bytes the local file
// system uses rather than in UTF-8 from Qt.
std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Column indexes of Table_Rows, in the same order as the headings given at construction.
// kRowColumns (12) is the count the tint loop walks.
enum RowColumn {
    kCheck,
    kState,
    kZip,
    kAdd1,
    kAdd2,
    kName,
    kTel,
    kGoods,
    kDay,
    kSlot,
    kOrder,
    kItems,
    kRowColumns
};

// A combo box in a list: the wheel scrolls the list under it and never changes the choice,
// which a click or the keyboard makes.
class ListComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    // Walks up to the nearest scroll area and re-sends the wheel event to its viewport, with the
    // position mapped into viewport coordinates. The event is accepted whether or not a scroll
    // area was found, so QComboBox never receives it. Outside a scroll area the wheel therefore
    // does nothing.
    void wheelEvent(QWheelEvent* event) override {
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
                QWidget* port = area->viewport();
                QWheelEvent copy(port->mapFromGlobal(event->globalPosition()),
                                 event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                                 event->buttons(), event->modifiers(), event->phase(),
                                 event->inverted(), event->source());
                QApplication::sendEvent(port, &copy);
                break;
            }
        event->accept();
    }
};

// Data of the "please choose" placeholder item. Both activated handlers ignore it, so picking the
// placeholder changes nothing. It must not equal a slot index (0–6) or a month*100+day key.
constexpr int kUnchosen = -2;

// Tint for parcels that cannot be printed.
const QColor kRefused(255, 228, 225);
// Tint for parcels printed in this dialog or found in the history.
const QColor kPrinted(228, 240, 228);

} // namespace

void TForm_CsvImport::setFileChooser(std::function<QString(const QString&)> chooser) {
    fileChooser() = std::move(chooser);
}

// m_base is called again on every evaluation and on printing, so changes to the window's slip
// between evaluations are picked up. m_folder is where the mapping memory file and the remembered
// start folder are kept.
TForm_CsvImport::TForm_CsvImport(std::function<slip::SlipEntry()> base, const QString& folder,
                                 QWidget* parent)
    : QDialog(parent), m_base(std::move(base)), m_folder(folder) {
    setObjectName(QStringLiteral("Form_CsvImport"));
    setWindowTitle(QStringLiteral("CSV取込"));
    resize(1200, 720);

    Label_File = new QLabel(QStringLiteral("ファイルを開いてください"), this);
    Label_File->setObjectName(QStringLiteral("Label_File"));
    Label_Note = new QLabel(this);
    Label_Note->setObjectName(QStringLiteral("Label_Note"));
    Label_Note->setWordWrap(true);
    Label_Note->hide();
    Button_Open = new QPushButton(QStringLiteral("ファイルを開く..."), this);
    Button_Open->setObjectName(QStringLiteral("Button_Open"));
    CheckBox_Orderer = new QCheckBox(QStringLiteral("注文者をご依頼主として印刷"), this);
    CheckBox_Orderer->setObjectName(QStringLiteral("CheckBox_Orderer"));
    CheckBox_Orderer->setToolTip(
        QStringLiteral("チェックすると、注文者の列がある行は注文者をご依頼主として印刷します"));

    Table_Mapping = makeTable(
        QStringLiteral("Table_Mapping"),
        {QStringLiteral("列の見出し"), QStringLiteral("1行目の内容"), QStringLiteral("割り当て")});
    Table_Rows = makeTable(
        QStringLiteral("Table_Rows"),
        {QStringLiteral("行"), QStringLiteral("状態"), QStringLiteral("郵便番号"),
         QStringLiteral("おところ①"), QStringLiteral("おところ②"), QStringLiteral("おなまえ"),
         QStringLiteral("でんわ"), QStringLiteral("品名"), QStringLiteral("配達希望日"),
         QStringLiteral("時間帯"), QStringLiteral("注文番号"), QStringLiteral("明細")});
    Table_Rows->setSelectionBehavior(QAbstractItemView::SelectRows);

    Button_All = new QPushButton(QStringLiteral("すべて選択"), this);
    Button_All->setObjectName(QStringLiteral("Button_All"));
    Button_None = new QPushButton(QStringLiteral("選択解除"), this);
    Button_None->setObjectName(QStringLiteral("Button_None"));
    Button_Print = new QPushButton(QStringLiteral("印刷"), this);
    Button_Print->setObjectName(QStringLiteral("Button_Print"));
    Button_Close = new QPushButton(QStringLiteral("閉じる"), this);
    Button_Close->setObjectName(QStringLiteral("Button_Close"));

    auto* top = new QHBoxLayout;
    top->addWidget(Button_Open);
    top->addWidget(Label_File, 1);
    top->addWidget(CheckBox_Orderer);
    // The column list beside the orders, as tall as the dialog: a file of many columns shows
    // them all, scrolled on their own.
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(Table_Mapping);
    split->addWidget(Table_Rows);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 5);
    split->setChildrenCollapsible(false);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Button_All);
    bottom->addWidget(Button_None);
    bottom->addStretch(1);
    bottom->addWidget(Button_Print);
    bottom->addWidget(Button_Close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Label_Note);
    layout->addWidget(split, 1);
    layout->addLayout(bottom);

    connect(Button_Open, &QPushButton::clicked, this,
            [this] { guard([&] { Button_OpenClick(); }); });
    connect(Button_Print, &QPushButton::clicked, this,
            [this] { guard([&] { Button_PrintClick(); }); });
    connect(Button_Close, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button_All, &QPushButton::clicked, this, [this] {
        for (int r = 0; r < Table_Rows->rowCount(); ++r)
            setChecked(r, true);
    });
    connect(Button_None, &QPushButton::clicked, this, [this] {
        for (int r = 0; r < Table_Rows->rowCount(); ++r)
            setChecked(r, false);
    });
    // toSlip receives the orderer box's state, so toggling it rebuilds every parcel.
    connect(CheckBox_Orderer, &QCheckBox::toggled, this, [this] { guard([&] { evaluate(); }); });
    // Records only the user's own ticks. fillRows raises m_filling while it sets check states, so
    // its programmatic setCheckState calls are not mistaken for user choices. In m_ticked, -1
    // means untouched, 0 means unticked and 1 means ticked.
    connect(Table_Rows, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_filling || item->column() != kCheck)
            return;
        m_ticked[static_cast<std::size_t>(item->row())] = item->checkState() == Qt::Checked;
    });
    // Stays disabled until fillRows has produced at least one row.
    Button_Print->setEnabled(false);
}

// The tables are read-only with no row-number header. Their edits go through the check boxes and
// the combo boxes placed in cells.
QTableWidget* TForm_CsvImport::makeTable(const QString& name, const QStringList& headings) {
    auto* table = new QTableWidget(0, int(headings.size()), this);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(headings);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return table;
}

void TForm_CsvImport::guard(const std::function<void()>& reaction) {
    mivo::guarded(this, reaction);
}

// An empty path means the user cancelled. The folder is remembered before reading, so even a file
// that fails to load sets the next start folder.
void TForm_CsvImport::Button_OpenClick() {
    const QString start = mivo::startFolder(m_folder, mivo::FolderUse::CsvImport);
    const QString path = fileChooser()
                             ? fileChooser()(start)
                             : QFileDialog::getOpenFileName(
                                   this, QStringLiteral("CSVファイルを開く"), start,
                                   QStringLiteral("CSV / TSV (*.csv *.tsv *.txt);;すべて (*)"));
    if (path.isEmpty())
        return;
    mivo::rememberFolder(m_folder, mivo::FolderUse::CsvImport, path);
    openFile(path);
}

// m_table and m_path change only after a successful read with a non-empty header. On failure the
// previous file stays loaded, the reason is shown and the function returns false. The column
// assignment is then taken from the mapping memory for this header. m_shipments is cleared, so
// evaluate sees a different grouping and restarts all marks.
bool TForm_CsvImport::openFile(const QString& path) {
    std::string bytes;
    try {
        if (!mivo::readWholeFile(fsPath(path), bytes, batch::kMaxFileBytes))
            throw std::runtime_error(QStringLiteral("%1 がありません").arg(path).toStdString());
        batch::Table table = batch::readExport(bytes);
        if (table.header.empty())
            throw std::runtime_error(QStringLiteral("%1 は空です").arg(path).toStdString());
        m_table = std::move(table);
        m_path = path;
    } catch (const std::exception& e) {
        mivo::MessageBox::inform(this, QString::fromUtf8(e.what()));
        return false;
    }
    const batch::MappingMemory memory(
        fsPath(m_folder + QChar(u'/') + u8(batch::MappingMemory::kFileName)));
    m_mapping = batch::mappingFor(memory, m_table.header);
    m_shipments.clear();
    fillMapping();
    evaluate();
    return true;
}

// One mapping row per file column: the heading, the first data row's value (blank when there is no
// row or the row is short) and a combo box preset to the current assignment. activated fires only
// on user picks, so presetting the box does not call setColumn.
void TForm_CsvImport::fillMapping() {
    Table_Mapping->setRowCount(static_cast<int>(m_table.header.size()));
    for (int c = 0; c < static_cast<int>(m_table.header.size()); ++c) {
        const auto i = static_cast<std::size_t>(c);
        Table_Mapping->setItem(c, 0, new QTableWidgetItem(u8(m_table.header[i])));
        const QString sample = m_table.rows.empty() || i >= m_table.rows.front().cells.size()
                                   ? QString()
                                   : u8(m_table.rows.front().cells[i]).simplified();
        Table_Mapping->setItem(c, 1, new QTableWidgetItem(sample));
        auto* box = new ListComboBox(Table_Mapping);
        box->setFocusPolicy(Qt::StrongFocus);
        box->setObjectName(QStringLiteral("ComboBox_Column%1").arg(c));
        for (const batch::Column k : batch::columnsInListOrder())
            box->addItem(u8(batch::columnLabel(k)), static_cast<int>(k));
        box->setCurrentIndex(box->findData(static_cast<int>(m_mapping[i])));
        connect(box, &QComboBox::activated, this, [this, c, box](int index) {
            guard([&] { setColumn(c, static_cast<batch::Column>(box->itemData(index).toInt())); });
        });
        Table_Mapping->setCellWidget(c, 2, box);
    }
    Table_Mapping->resizeColumnsToContents();
    // The sample column is capped at 160 px, so long cell values do not crowd out the combo boxes.
    Table_Mapping->setColumnWidth(1, std::min(Table_Mapping->columnWidth(1), 160));
}

// at() throws for a column outside the header. The combo box is synced first for callers other
// than the box itself. The table is then re-evaluated before the memory write, so a write failure
// still leaves the new assignment in use.
void TForm_CsvImport::setColumn(int column, batch::Column kind) {
    m_mapping.at(static_cast<std::size_t>(column)) = kind;
    if (auto* box = qobject_cast<QComboBox*>(Table_Mapping->cellWidget(column, 2)))
        box->setCurrentIndex(box->findData(static_cast<int>(kind)));
    evaluate();
    // Remembered for the next file with the same columns; a failed write loses only that.
    const QString file = m_folder + QChar(u'/') + u8(batch::MappingMemory::kFileName);
    try {
        batch::MappingMemory(fsPath(file)).remember(m_table.header, m_mapping);
    } catch (const mivo::FileError& e) {
        mivo::MessageBox::inform(this, QStringLiteral("列の割り当てを %1 に保存できません (%2)")
                                           .arg(file, QString::fromUtf8(e.what())));
    }
}

// Whose columns fill the recipient: the dialog says so when the orderer's do.
void TForm_CsvImport::weighAssignment() {
    // Compares the automatic recognition with the current mapping. namesRecipient means the file
    // has a recipient heading that recognition maps to a recipient field. ordererAsRecipient means
    // an orderer heading is currently mapped to a recipient field. If only the second holds, the
    // buyer is the recipient. If both hold, the orderer overrides real recipient columns, and each
    // row then needs the user's tick. The loop stops at the shorter of header and mapping.
    const batch::Assignment recognised = batch::assign(m_table.header);
    bool namesRecipient = false, ordererAsRecipient = false;
    for (std::size_t i = 0; i < m_table.header.size() && i < m_mapping.size(); ++i) {
        const batch::Role role = batch::roleOf(m_table.header[i]);
        namesRecipient = namesRecipient || (role == batch::Role::Recipient &&
                                            batch::isRecipientColumn(recognised.mapping[i]));
        ordererAsRecipient = ordererAsRecipient || (role == batch::Role::Orderer &&
                                                    batch::isRecipientColumn(m_mapping[i]));
    }
    m_buyerIsRecipient = ordererAsRecipient && !namesRecipient;
    // True when any column feeds an orderer field. stateText uses it to explain where the
    // recipient comes from.
    m_ordererColumns = std::any_of(m_mapping.begin(), m_mapping.end(), batch::isOrdererColumn);
    m_ordererOverRecipient = ordererAsRecipient && namesRecipient;
    QStringList notes;
    if (m_buyerIsRecipient)
        notes << QStringLiteral("この表にはお届け先の列がないため、注文者（購入者）の列をお届け先と"
                                "して印刷します");
    if (m_ordererOverRecipient)
        notes << QStringLiteral("注文者の列をお届け先に割り当てています。この表にはお届け先の列が"
                                "あります。確かめた行だけチェックしてください");
    // Notes from the file's headings and unreadable cells are added after the assignment notes,
    // one per line.
    if (const std::string heading = batch::headingNote(m_table); !heading.empty())
        notes << u8(heading);
    if (const std::string unreadable = batch::unreadableNote(m_table); !unreadable.empty())
        notes << u8(unreadable);
    Label_Note->setText(notes.join(QChar(u'\n')));
    Label_Note->setVisible(!notes.isEmpty());
}

// The window's slip is read once for the whole table, and every parcel is built from it.
void TForm_CsvImport::evaluate() {
    weighAssignment();
    const slip::SlipEntry base = m_base();
    // A slip is a parcel. The marks, ticks and choices belong to the parcels: when another
    // assignment groups the rows otherwise, they start again.
    std::vector<batch::Shipment> shipments = batch::groupShipments(m_table, m_mapping);
    const auto rowsOf = [](const std::vector<batch::Shipment>& list) {
        std::vector<std::vector<std::size_t>> rows;
        for (const batch::Shipment& s : list)
            rows.push_back(s.rows);
        return rows;
    };
    if (rowsOf(shipments) != rowsOf(m_shipments) || m_printed.size() != shipments.size()) {
        m_printed.assign(shipments.size(), false);
        m_ticked.assign(shipments.size(), -1);
        m_choices.assign(shipments.size(), {});
    }
    m_shipments = std::move(shipments);
    // For example, "orders.csv（<encoding>、12 行 → 9 件）": file name, detected encoding, data rows,
    // parcels.
    Label_File->setText(
        QStringLiteral("%1（%2、%3 行 → %4 件）")
            .arg(QFileInfo(m_path).fileName(), u8(batch::encodingName(m_table.encoding)))
            .arg(m_table.rows.size())
            .arg(m_shipments.size()));
    m_rows.clear();
    m_rows.reserve(m_shipments.size());
    for (std::size_t i = 0; i < m_shipments.size(); ++i)
        m_rows.push_back(batch::toSlip(m_table, m_shipments[i], m_mapping, base,
                                       CheckBox_Orderer->isChecked(), m_choices[i],
                                       postalDictionary));
    lookUpEarlier();
    fillRows();
}

// m_earlier is reset to one empty slot per parcel before any early return, so it always matches
// m_rows in size. All order numbers go to printedBefore in one call. With duplicate answers for a
// number the first is kept, and parcels sharing an order number all receive it.
void TForm_CsvImport::lookUpEarlier() {
    m_earlier.assign(m_rows.size(), std::nullopt);
    std::vector<std::string> numbers;
    for (const batch::SlipRow& row : m_rows)
        if (!row.orderNumber.empty())
            numbers.push_back(row.orderNumber);
    if (!printedBefore || numbers.empty())
        return;
    std::map<std::string, history::PrintedOrder> found;
    for (history::PrintedOrder& p : printedBefore(shop(), numbers))
        found.emplace(p.orderNumber, std::move(p));
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (const auto f = found.find(m_rows[i].orderNumber); f != found.end())
            m_earlier[i] = f->second;
}

// Rebuilds one parcel with a fresh base, but refills the whole table.
void TForm_CsvImport::evaluateRow(std::size_t row) {
    m_rows.at(row) = batch::toSlip(m_table, m_shipments.at(row), m_mapping, m_base(),
                                   CheckBox_Orderer->isChecked(), m_choices[row], postalDictionary);
    fillRows();
}

// A parcel needs consent when its recipient came from the orderer, or when the orderer overrides
// recipient columns for the whole file. Such parcels are never ticked by default.
bool TForm_CsvImport::needsConsent(std::size_t row) const {
    return m_rows[row].recipientFromOrderer || m_ordererOverRecipient;
}

// Precedence: problems (joined with " / ") end the text. Otherwise the text is, in order of
// priority, printed here, found in the history (interrupted or finished, with desk and time), one
// of the two consent warnings, or "printable" followed by its explanations. For example, a parcel
// whose day was refused and not chosen reads "印刷できます（配達希望日なし）".
QString TForm_CsvImport::stateText(int r) const {
    const auto i = static_cast<std::size_t>(r);
    const batch::SlipRow& row = m_rows.at(i);
    QString state;
    for (const std::string& why : row.problems)
        state += (state.isEmpty() ? QString() : QStringLiteral(" / ")) + u8(why);
    if (!state.isEmpty())
        return state;
    if (m_printed[i])
        return QStringLiteral("印刷済み");
    if (const auto& earlier = m_earlier[i])
        return (earlier->interrupted
                    ? QStringLiteral("印刷中に中断（端末 %1 %2）チェックすると印刷")
                    : QStringLiteral("印刷済み（%1 %2）チェックすると再印刷"))
            .arg(u8(earlier->desk), u8(history::localDateTime(earlier->printedAt)));
    if (row.recipientFromOrderer)
        return QStringLiteral("確認: お届け先が空欄です。チェックすると注文者あてに印刷します");
    if (m_ordererOverRecipient)
        return QStringLiteral("確認: お届け先に注文者の列を使っています");
    QStringList from;
    if (m_buyerIsRecipient)
        from << QStringLiteral("お届け先は注文者の列から");
    else if (m_ordererColumns)
        from << (CheckBox_Orderer->isChecked()
                     ? QStringLiteral("お届け先の列から、注文者はご依頼主に")
                     : QStringLiteral("お届け先の列から"));
    if (row.dayRefused)
        from << (m_choices[i].day && m_choices[i].day->first != batch::RowChoice::kWithout
                     ? QStringLiteral("配達希望日は選んだ日")
                     : QStringLiteral("配達希望日なし"));
    if (row.slotRefused)
        from << (m_choices[i].slot && *m_choices[i].slot >= 0
                     ? QStringLiteral("時間帯は選んだ時間帯")
                     : QStringLiteral("時間帯なし"));
    for (const std::string& note : row.notes)
        from << u8(note);
    return from.isEmpty()
               ? QStringLiteral("印刷できます")
               : QStringLiteral("印刷できます（%1）").arg(from.join(QStringLiteral("、")));
}

// Rebuilds every row from scratch. A parcel's tick follows the user's own choice when there is
// one. Otherwise it is ticked only when it was neither printed here nor found in the history and
// needs no consent. A parcel that is not printable cannot be checked and is always unchecked.
void TForm_CsvImport::fillRows() {
    m_filling = true;
    Table_Rows->setRowCount(static_cast<int>(m_rows.size()));
    for (int r = 0; r < static_cast<int>(m_rows.size()); ++r) {
        const auto i = static_cast<std::size_t>(r);
        const batch::SlipRow& row = m_rows[i];
        const slip::SlipEntry& e = row.entry;
        // The file's lines the parcel came from: "5", "2, 3", "7〜9".
        QString lines = u8(batch::describeLines(row.lines));
        lines.remove(QStringLiteral("行目"));
        auto* check = new QTableWidgetItem(lines);
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (row.printable())
            flags |= Qt::ItemIsUserCheckable;
        check->setFlags(flags);
        const bool ticked = m_ticked[i] >= 0 ? m_ticked[i] == 1
                                             : !m_printed[i] && !m_earlier[i] && !needsConsent(i);
        check->setCheckState(row.printable() && ticked ? Qt::Checked : Qt::Unchecked);
        Table_Rows->setItem(r, kCheck, check);
        const QString state = stateText(r);
        Table_Rows->setItem(r, kState, new QTableWidgetItem(state));
        Table_Rows->setItem(r, kZip, new QTableWidgetItem(mivo::fromSjis(e.Edit_Zip)));
        Table_Rows->setItem(r, kAdd1, new QTableWidgetItem(mivo::fromSjis(e.Edit_Add1)));
        Table_Rows->setItem(r, kAdd2, new QTableWidgetItem(mivo::fromSjis(e.Edit_Add2)));
        Table_Rows->setItem(r, kName, new QTableWidgetItem(mivo::fromSjis(e.Edit_Custo1)));
        Table_Rows->setItem(r, kTel, new QTableWidgetItem(mivo::fromSjis(e.Edit_tel)));
        QStringList goods;
        for (const std::string* g : {&e.Edit_G1, &e.Edit_G2, &e.Edit_G3})
            if (!g->empty())
                goods << mivo::fromSjis(*g);
        Table_Rows->setItem(r, kGoods, new QTableWidgetItem(goods.join(QStringLiteral(" / "))));
        Table_Rows->setItem(r, kDay,
                            new QTableWidgetItem(e.Edit_de_date1.empty()
                                                     ? QString()
                                                     : mivo::fromSjis(e.Edit_de_date1) +
                                                           QChar(u'/') +
                                                           mivo::fromSjis(e.Edit_de_date2)));
        QString slot;
        // The slip type decides which box set applies: the Six set uses six boxes and labels, and
        // any other or unknown type uses seven. If several boxes are set, the last one wins.
        const slip::SlipType* type = slip::findSlipType(e.ComboBox_SEL);
        const bool six = type && type->timeSet == slip::TimeSet::Six;
        // Member pointers in the same order as kTimeSlots6 and kTimeSlots7, so one index picks
        // both the box and its label.
        const bool slip::SlipEntry::*const boxes6[] = {
            &slip::SlipEntry::CheckBox_t1, &slip::SlipEntry::CheckBox_t2,
            &slip::SlipEntry::CheckBox_t3, &slip::SlipEntry::CheckBox_t4,
            &slip::SlipEntry::CheckBox_t5, &slip::SlipEntry::CheckBox_t6};
        const bool slip::SlipEntry::*const boxes7[] = {
            &slip::SlipEntry::CheckBox_t71, &slip::SlipEntry::CheckBox_t72,
            &slip::SlipEntry::CheckBox_t73, &slip::SlipEntry::CheckBox_t74,
            &slip::SlipEntry::CheckBox_t75, &slip::SlipEntry::CheckBox_t76,
            &slip::SlipEntry::CheckBox_t77};
        for (std::size_t b = 0; b < (six ? 6u : 7u); ++b)
            if (e.*(six ? boxes6[b] : boxes7[b]))
                slot = u8(six ? slip::kTimeSlots6[b] : slip::kTimeSlots7[b]);
        Table_Rows->setItem(r, kSlot, new QTableWidgetItem(slot));
        Table_Rows->setItem(r, kOrder, new QTableWidgetItem(u8(row.orderNumber)));
        // The items of the parcel, each with its quantity; their ids in the tooltip.
        QStringList items, ids;
        for (const batch::ShipmentItem& item : m_shipments[i].items) {
            items << (item.quantity == 1
                          ? u8(item.name)
                          : QStringLiteral("%1 ×%2").arg(u8(item.name)).arg(item.quantity));
            if (!item.itemId.empty())
                ids << QStringLiteral("%1行目: %2").arg(item.line).arg(u8(item.itemId));
        }
        auto* itemsCell = new QTableWidgetItem(items.join(QStringLiteral(" / ")));
        itemsCell->setToolTip(ids.join(QChar(u'\n')));
        Table_Rows->setItem(r, kItems, itemsCell);
        // Unprintable takes precedence over printed. Rows with neither get the default background.
        const QColor tint = !row.printable()               ? kRefused
                            : m_printed[i] || m_earlier[i] ? kPrinted
                                                           : QColor();
        for (int c = 0; c < kRowColumns; ++c)
            Table_Rows->item(r, c)->setBackground(tint.isValid() ? QBrush(tint) : QBrush());
        Table_Rows->item(r, kState)->setToolTip(state);
        fillChoices(r);
    }
    // Columns are fitted to their contents, but the state column is capped at 320 px. Its full
    // text remains in the tooltip.
    Table_Rows->resizeColumnsToContents();
    Table_Rows->setColumnWidth(kState, std::min(Table_Rows->columnWidth(kState), 320));
    m_filling = false;
    // Enabled whenever there are parcels, even with none ticked. Button_PrintClick reports an
    // empty choice itself.
    Button_Print->setEnabled(!m_rows.empty());
}

// A row whose day or time slot the slip cannot take offers the slip type's own choices in
// its cell, and printing without; nothing is chosen for the user.
void TForm_CsvImport::fillChoices(int r) {
    // A combo box is shown only for a refused day or slot on a parcel not yet printed here. In
    // every other case any earlier box is removed, so a box never lingers after the condition
    // clears.
    const auto i = static_cast<std::size_t>(r);
    const batch::SlipRow& row = m_rows[i];
    for (const int column : {int(kDay), int(kSlot)}) {
        const bool refused = column == kDay ? row.dayRefused : row.slotRefused;
        if (!refused || m_printed[i]) {
            Table_Rows->removeCellWidget(r, column);
            continue;
        }
        auto* box = new ListComboBox(Table_Rows);
        box->setFocusPolicy(Qt::StrongFocus);
        box->setObjectName(QStringLiteral("%1%2")
                               .arg(column == kDay ? QStringLiteral("ComboBox_Day")
                                                   : QStringLiteral("ComboBox_Slot"))
                               .arg(r));
        box->addItem(QStringLiteral("（選んでください）"), kUnchosen);
        if (column == kDay) {
            box->addItem(QStringLiteral("日付なしで印刷"), batch::RowChoice::kWithout);
            // The next four weeks from the slip date.
            const auto from = std::chrono::sys_days{row.entry.DateTimePicker_1};
            for (int d = 0; d < 28; ++d) {
                const std::chrono::year_month_day day{from + std::chrono::days{d}};
                const int key = int(unsigned(day.month())) * 100 + int(unsigned(day.day()));
                box->addItem(QStringLiteral("%1/%2")
                                 .arg(unsigned(day.month()), 2, 10, QChar(u'0'))
                                 .arg(unsigned(day.day()), 2, 10, QChar(u'0')),
                             key);
            }
            const auto& chosen = m_choices[i].day;
            if (chosen)
                box->setCurrentIndex(box->findData(chosen->first == batch::RowChoice::kWithout
                                                       ? batch::RowChoice::kWithout
                                                       : chosen->first * 100 + chosen->second));
            connect(box, &QComboBox::activated, this, [this, r, box](int index) {
                const int key = box->itemData(index).toInt();
                // Decodes the key: 305 gives month 3 and day 5. The print-without choice is passed
                // as both month and day.
                if (key == batch::RowChoice::kWithout)
                    chooseDay(r, key, key);
                else if (key != kUnchosen)
                    chooseDay(r, key / 100, key % 100);
            });
        } else {
            box->addItem(QStringLiteral("時間帯なしで印刷"), batch::RowChoice::kWithout);
            const slip::SlipType* type = slip::findSlipType(row.entry.ComboBox_SEL);
            const bool six = type && type->timeSet == slip::TimeSet::Six;
            // The data of each slot item is its box index within the type's set.
            for (std::size_t b = 0; b < (six ? 6u : 7u); ++b)
                box->addItem(u8(six ? slip::kTimeSlots6[b] : slip::kTimeSlots7[b]), int(b));
            if (const auto& chosen = m_choices[i].slot)
                box->setCurrentIndex(box->findData(*chosen));
            connect(box, &QComboBox::activated, this, [this, r, box](int index) {
                const int key = box->itemData(index).toInt();
                if (key != kUnchosen)
                    chooseSlot(r, key);
            });
        }
        Table_Rows->setCellWidget(r, column, box);
    }
}

// Records the slot as a box index. Other parcels with the same original slot text, still unchosen
// and not printed, are offered the same choice in a single question. Those parcels are rebuilt
// whether or not the user accepts.
void TForm_CsvImport::chooseSlot(int row, int box) {
    const auto r = static_cast<std::size_t>(row);
    m_choices.at(r).slot = box;
    // The same value on other parcels of the file, not chosen for yet: the choice is offered
    // for them all at once.
    std::vector<std::size_t> same;
    for (std::size_t k = 0; k < m_rows.size(); ++k)
        if (k != r && m_rows[k].slotRefused && !m_choices[k].slot && !m_printed[k] &&
            m_rows[k].slotText == m_rows[r].slotText)
            same.push_back(k);
    if (!same.empty() &&
        mivo::MessageBox::ask(this,
                              QStringLiteral("時間帯が「%1」の他の %2 件にも同じものを選びますか?")
                                  .arg(u8(batch::quoteForMessage(m_rows[r].slotText)))
                                  .arg(same.size())))
        for (const std::size_t k : same)
            m_choices[k].slot = box;
    evaluateChosen(r, same);
}

// Works like chooseSlot, matching by the original day text and storing a month/day pair.
void TForm_CsvImport::chooseDay(int row, int month, int day) {
    const auto r = static_cast<std::size_t>(row);
    m_choices.at(r).day = std::pair{month, day};
    std::vector<std::size_t> same;
    for (std::size_t k = 0; k < m_rows.size(); ++k)
        if (k != r && m_rows[k].dayRefused && !m_choices[k].day && !m_printed[k] &&
            m_rows[k].dayText == m_rows[r].dayText)
            same.push_back(k);
    if (!same.empty() &&
        mivo::MessageBox::ask(
            this, QStringLiteral("配達希望日が「%1」の他の %2 件にも同じものを選びますか?")
                      .arg(u8(batch::quoteForMessage(m_rows[r].dayText)))
                      .arg(same.size())))
        for (const std::size_t k : same)
            m_choices[k].day = std::pair{month, day};
    evaluateChosen(r, same);
}

// Rebuilds the other parcels with one base, then the chosen parcel, so the table is refilled only
// once.
void TForm_CsvImport::evaluateChosen(std::size_t row, const std::vector<std::size_t>& others) {
    const slip::SlipEntry base = m_base();
    for (const std::size_t k : others)
        m_rows[k] = batch::toSlip(m_table, m_shipments[k], m_mapping, base,
                                  CheckBox_Orderer->isChecked(), m_choices[k], postalDictionary);
    evaluateRow(row);
}

// A missing item counts as unchecked.
bool TForm_CsvImport::isChecked(int row) const {
    const QTableWidgetItem* item = Table_Rows->item(row, kCheck);
    return item && item->checkState() == Qt::Checked;
}

void TForm_CsvImport::setChecked(int row, bool on) {
    QTableWidgetItem* item = Table_Rows->item(row, kCheck);
    // A refused row cannot be checked: it would print something other than the order.
    if (item && (item->flags() & Qt::ItemIsUserCheckable))
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

std::string TForm_CsvImport::shopSystem() const {
    return history::shopSystemOfHeadings(m_table.header);
}

// Collects the ticked printable parcels and asks for confirmation. It then claims their order
// numbers, builds each slip at the printer's measured resolution under a cancellable progress
// dialog, and finally marks the parcels printed and passes them to onPrinted.
void TForm_CsvImport::Button_PrintClick() {
    std::vector<std::size_t> chosen;
    for (int r = 0; r < Table_Rows->rowCount(); ++r)
        if (isChecked(r) && m_rows[static_cast<std::size_t>(r)].printable())
            chosen.push_back(static_cast<std::size_t>(r));
    if (chosen.empty()) {
        mivo::MessageBox::inform(this, QStringLiteral("印刷する行がありません"));
        return;
    }
    if (!mivo::MessageBox::ask(this,
                               QStringLiteral("%1 件の送り状を印刷しますか?").arg(chosen.size())))
        return;

    // Only parcels not already in the history, and with an order number, are offered. The parcels
    // that come back from claimOrders were printed by another desk and are dropped from the job.
    if (claimOrders) {
        // Orders printed before and ticked are printed again; the others are taken for this
        // desk, and those another desk printed since the list was read are left out.
        std::vector<std::string> numbers;
        for (const std::size_t r : chosen)
            if (!m_earlier[r] && !m_rows[r].orderNumber.empty())
                numbers.push_back(m_rows[r].orderNumber);
        std::vector<history::PrintedOrder> claimed;
        try {
            claimed = claimOrders(shop(), numbers);
        } catch (const mivo::UncheckedOrders& e) {
            // Asked once for the whole job; the slips then wait to be sent.
            if (!mivo::MessageBox::ask(this, e.question(chosen.size())))
                return;
            if (claimUnchecked)
                claimed = claimUnchecked(shop(), numbers);
        }
        std::map<std::string, history::PrintedOrder> taken;
        for (history::PrintedOrder& p : claimed)
            taken.emplace(p.orderNumber, std::move(p));
        std::vector<std::size_t> kept;
        for (const std::size_t r : chosen) {
            // Parcels already in the history are reprints and are never dropped.
            const auto t = m_earlier[r] ? taken.end() : taken.find(m_rows[r].orderNumber);
            if (t == taken.end()) {
                kept.push_back(r);
            } else {
                // A dropped parcel now shows the other desk's print. Its tick falls back to the
                // default, which is unticked because it is now in the history.
                m_earlier[r] = t->second;
                m_ticked[r] = -1;
            }
        }
        if (kept.size() != chosen.size()) {
            fillRows();
            mivo::MessageBox::inform(this,
                                     QStringLiteral("%1 件は他の端末で印刷されたため外しました")
                                         .arg(chosen.size() - kept.size()));
        }
        chosen = std::move(kept);
        // Claims taken so far are handed back before returning with nothing to print.
        if (chosen.empty()) {
            if (releaseOrders)
                releaseOrders();
            return;
        }
    }

    TMvPrinter& printer = SharedMvPrinter();
    // The resolution is measured once before any page is built and written into the base as
    // Shift_JIS text, so every page of the job shares it.
    const slip::JobResolution dpi = slip::measureJobResolution(printer);
    // The window's slip as it is now: its type, sender and offsets, at the printer's resolution.
    slip::SlipEntry base = m_base();
    base.Label_dpix = mivo::toSjis(dpi.dpix);
    base.Label_dpiy = mivo::toSjis(dpi.dpiy);
    const bool orderer = CheckBox_Orderer->isChecked();

    // Window-modal and shown at once. Cancel only raises m_cancelled, which the page callback
    // reads after each page.
    QProgressDialog progress(QStringLiteral("印刷データを作成しています..."),
                             QStringLiteral("中止"), 0, static_cast<int>(chosen.size()), this);
    progress.setObjectName(QStringLiteral("Progress_Print"));
    progress.setWindowTitle(QStringLiteral("CSV取込"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    m_cancelled = false;
    connect(&progress, &QProgressDialog::canceled, this, [this] { m_cancelled = true; });

    std::vector<PrintedOrder> printed;
    // Pages are built on demand from the base with the measured resolution, rather than from the
    // cached m_rows. Each built page also records its entry, order number and item lines in
    // printed for onPrinted. Returning false from the progress callback stops the job.
    const bool done = slip::printSlipsJob(
        printer, slip::Mv_d97_Dot(), static_cast<int>(chosen.size()),
        [&](int page) {
            const std::size_t r = chosen[static_cast<std::size_t>(page)];
            batch::SlipRow row = batch::toSlip(m_table, m_shipments[r], m_mapping, base, orderer,
                                               m_choices[r], postalDictionary);
            std::vector<history::SlipItem> items;
            for (const batch::ShipmentItem& item : m_shipments[r].items)
                items.push_back(
                    {static_cast<int>(item.line), item.itemId, item.name, item.quantity});
            printed.push_back({row.entry, row.orderNumber, std::move(items)});
            return std::move(row.entry);
        },
        [&](int pagesDone) {
            progress.setValue(pagesDone);
            if (onPage)
                onPage(pagesDone);
            // Keeps the progress dialog and its Cancel button responsive between pages.
            QApplication::processEvents();
            return !m_cancelled;
        });
    progress.reset();
    // Claims are released both when the job stops early and when the printer reports no delivery.
    if (!done || !printer.LastDelivery()) {
        if (releaseOrders)
            releaseOrders();
    }
    if (!done) {
        mivo::MessageBox::inform(this,
                                 QStringLiteral("印刷を中止しました。何も印刷されていません"));
        return;
    }
    // The chosen parcels are marked printed, and their ticks return to the default so they show
    // unticked.
    for (const std::size_t r : chosen) {
        m_printed[r] = true;
        m_ticked[r] = -1;
    }
    fillRows();
    // onPrinted is called only when the printer reports a delivery.
    if (onPrinted && printer.LastDelivery())
        onPrinted(m_path, printed);
}
