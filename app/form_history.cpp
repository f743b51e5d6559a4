/*
 * Two dialogs over one history::HistoryStore. TForm_History lists printed slip records, filtered
 * by search words and an optional date range and loaded a page at a time. From that list it puts a
 * slip back, reprints it, records tracking numbers in print order (so a scanner can run through a
 * stack), deletes records and exports tracking CSV files. TForm_AddressBook lists recipients, pins
 * or hides them and passes the chosen one to a callback. Both dialogs run every user reaction
 * through guard, which turns a std::exception into an error box. History rows keep their index
 * into m_shown in column 0, so m_shown may only grow by append, or be cleared together with the
 * table.
 */
#include "app/form_history.h"

#include "app/sjis_text.h"
#include "history/scan_order.h"
#include "history/tracking.h"
#include "history/upload_layouts.h"
#include "platform/atomic_file.h"
#include "widgets/message_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace mivo {
namespace {

// Function-local static shared by every TForm_History in the process. When it holds a function,
// Button_ExportClick calls it with the suggested path instead of opening QFileDialog.
std::function<QString(const QString&)>& fileChooser() {
    static std::function<QString(const QString&)> chooser;
    return chooser;
}

// QString::fromStdString reads the bytes as UTF-8; slip fields stored in Shift-JIS go through
// fromSjis instead.
QString u8(const std::string& s) {
    return QString::fromStdString(s);
}

// An enum value with no case here falls through to an empty cell.
QString sourceText(const history::SlipRecord& r) {
    switch (r.source) {
    case history::Source::Window:
        return QStringLiteral("画面");
    case history::Source::CsvImport:
        return QStringLiteral("CSV取込");
    case history::Source::Batch:
        return QStringLiteral("mivo_batch");
    }
    return {};
}

// The space is added only when the second line has text, so Add1 "A" with Add2 "" gives "A", and
// Add2 "B" gives "A B".
QString address(const slip::SlipEntry& s) {
    const QString add2 = fromSjis(s.Edit_Add2);
    return fromSjis(s.Edit_Add1) + (add2.isEmpty() ? QString() : QStringLiteral(" ") + add2);
}

// Read-only table with one whole-row selection; the column count comes from the headings and it
// starts with no rows.
QTableWidget* makeTable(QWidget* parent, const QString& name, const QStringList& headings) {
    auto* t = new QTableWidget(0, static_cast<int>(headings.size()), parent);
    t->setObjectName(name);
    t->setHorizontalHeaderLabels(headings);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// Each cell gets a new item that the table takes over; columns past cells.size() are left as they
// were.
void setRow(QTableWidget* t, int row, const QStringList& cells) {
    for (int c = 0; c < cells.size(); ++c)
        t->setItem(row, c, new QTableWidgetItem(cells[c]));
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// Returns the same pointer, so a widget can be created, named and stored in one expression.
template <typename T> T* named(T* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

// ---- F6 履歴 ------------------------------------------------------------------------------------

TForm_History::TForm_History(history::HistoryStore& store, Actions actions, QWidget* parent)
    : QDialog(parent), m_store(store), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("Form_History"));
    setWindowTitle(QStringLiteral("履歴"));
    resize(980, 560);

    Edit_Search = named(new QLineEdit(this), "Edit_Search");
    Edit_Search->setPlaceholderText(QStringLiteral(
        "お名前・住所・電話・〒・注文番号・お問い合わせ番号 (空白で区切って絞り込み)"));
    CheckBox_Range = named(new QCheckBox(QStringLiteral("期間"), this), "CheckBox_Range");
    // The range defaults to one month back up to today; it has no effect until CheckBox_Range is
    // checked.
    const QDate today = QDate::currentDate();
    DateEdit_From = named(new QDateEdit(today.addMonths(-1), this), "DateEdit_From");
    DateEdit_To = named(new QDateEdit(today, this), "DateEdit_To");
    for (QDateEdit* d : {DateEdit_From, DateEdit_To}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    }
    Label_Count = named(new QLabel(this), "Label_Count");
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("検索"), this));
    top->addWidget(Edit_Search, 1);
    top->addWidget(CheckBox_Range);
    top->addWidget(DateEdit_From);
    top->addWidget(new QLabel(QStringLiteral("～"), this));
    top->addWidget(DateEdit_To);
    top->addWidget(Label_Count);

    Table_Slips = makeTable(
        this, QStringLiteral("Table_Slips"),
        {QStringLiteral("印刷日時"), QStringLiteral("お届け先"), QStringLiteral("〒"),
         QStringLiteral("住所"), QStringLiteral("電話"), QStringLiteral("注文番号"),
         QStringLiteral("お問い合わせ番号"), QStringLiteral("印刷先"), QStringLiteral("取込元"),
         QStringLiteral("メモ"), QStringLiteral("端末"), QStringLiteral("印刷の状態")});
    Button_More = button(this, QStringLiteral("Button_More"), QStringLiteral("さらに表示"));

    Button_Recipient =
        button(this, QStringLiteral("Button_Recipient"), QStringLiteral("お届け先を戻す"));
    Button_Slip = button(this, QStringLiteral("Button_Slip"), QStringLiteral("送り状を戻す"));
    Button_Reprint = button(this, QStringLiteral("Button_Reprint"), QStringLiteral("再印刷"));
    Edit_Tracking = named(new QLineEdit(this), "Edit_Tracking");
    Edit_Tracking->setPlaceholderText(QStringLiteral("お問い合わせ番号 (入力かバーコード)"));
    Button_Tracking = button(this, QStringLiteral("Button_Tracking"), QStringLiteral("番号を登録"));
    Button_Delete = button(this, QStringLiteral("Button_Delete"), QStringLiteral("削除"));
    Label_Next = named(new QLabel(this), "Label_Next");
    ComboBox_Encoding = named(new QComboBox(this), "ComboBox_Encoding");
    ComboBox_Encoding->addItems({QStringLiteral("UTF-8 (BOM付き)"), QStringLiteral("Shift-JIS")});
    // The shop system's own upload layout for slips of its export, else the generic CSV.
    ComboBox_Format = named(new QComboBox(this), "ComboBox_Format");
    ComboBox_Format->addItem(QStringLiteral("取込元の店の書式"));
    for (const history::UploadLayout& l : history::uploadLayouts())
        ComboBox_Format->addItem(u8(l.label), u8(l.name));
    Button_Export =
        button(this, QStringLiteral("Button_Export"), QStringLiteral("お問い合わせ番号CSV"));
    Button_Close = button(this, QStringLiteral("Button_Close"), QStringLiteral("閉じる"));

    auto* actionsRow = new QHBoxLayout;
    for (QWidget* w :
         std::initializer_list<QWidget*>{Button_Recipient, Button_Slip, Button_Reprint,
                                         Edit_Tracking, Button_Tracking, Button_Delete})
        actionsRow->addWidget(w);
    actionsRow->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Button_More);
    bottom->addStretch(1);
    bottom->addWidget(ComboBox_Format);
    bottom->addWidget(ComboBox_Encoding);
    bottom->addWidget(Button_Export);
    bottom->addWidget(Button_Close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Table_Slips, 1);
    layout->addLayout(actionsRow);
    layout->addWidget(Label_Next);
    layout->addLayout(bottom);

    // Any change to a filter reloads the first page from the store, so pages added with
    // Button_More are dropped.
    const auto reRun = [this] { guard([this] { refresh(); }); };
    connect(Edit_Search, &QLineEdit::textChanged, this, reRun);
    connect(CheckBox_Range, &QCheckBox::toggled, this, reRun);
    connect(DateEdit_From, &QDateEdit::dateChanged, this, reRun);
    connect(DateEdit_To, &QDateEdit::dateChanged, this, reRun);
    connect(Button_More, &QPushButton::clicked, this,
            [this] { guard([this] { Button_MoreClick(); }); });
    connect(Button_Recipient, &QPushButton::clicked, this, [this] {
        // Both put-back buttons hand over the selected slip; this one passes false and Button_Slip
        // passes true.
        if (const history::SlipRecord* r = current(); r && m_actions.putBack)
            m_actions.putBack(r->slip, false);
    });
    connect(Button_Slip, &QPushButton::clicked, this, [this] {
        if (const history::SlipRecord* r = current(); r && m_actions.putBack)
            m_actions.putBack(r->slip, true);
    });
    connect(Button_Reprint, &QPushButton::clicked, this, [this] {
        if (const history::SlipRecord* r = current(); r && m_actions.reprint) {
            // The callback gets its own copy, not a pointer into m_shown, because m_shown is
            // cleared when the list is rebuilt. The two separate guards make the refresh run even
            // if reprint threw, so the print-state column is still reloaded.
            const history::SlipRecord copy = *r;
            guard([&] { m_actions.reprint(copy); });
            guard([this] { refresh(); });
        }
    });
    // A barcode scanner types the digits and Enter.
    connect(Edit_Tracking, &QLineEdit::returnPressed, this,
            [this] { guard([this] { Button_TrackingClick(); }); });
    connect(Button_Tracking, &QPushButton::clicked, this,
            [this] { guard([this] { Button_TrackingClick(); }); });
    connect(Button_Delete, &QPushButton::clicked, this,
            [this] { guard([this] { Button_DeleteClick(); }); });
    connect(Button_Export, &QPushButton::clicked, this,
            [this] { guard([this] { Button_ExportClick(); }); });
    connect(Button_Close, &QPushButton::clicked, this, &QDialog::close);
    // Each selection change, by mouse, keys or code, loads the record's tracking number into the
    // editor and updates the line about the next slip.
    connect(Table_Slips, &QTableWidget::currentCellChanged, this, [this] {
        const history::SlipRecord* r = current();
        Edit_Tracking->setText(r ? u8(history::formatTracking(r->tracking)) : QString());
        showNext();
    });
    // A heading sorts the list; scanning keeps to the print order whatever the sort.
    Table_Slips->setSortingEnabled(true);
    // Column 0 holds the print time, so the list starts with newest first. Sorting only moves
    // rows, because each row finds its record through the index it stores.
    Table_Slips->sortByColumn(0, Qt::DescendingOrder);

    // Fills the dialog once at construction, using the default filters.
    refresh();
}

// Passing an empty function brings back the file dialog for every history dialog.
void TForm_History::setFileChooser(std::function<QString(const QString&)> chooser) {
    fileChooser() = std::move(chooser);
}

// Only std::exception and its subclasses are caught and shown; anything else thrown passes
// through.
void TForm_History::guard(const std::function<void()>& reaction) {
    try {
        reaction();
    } catch (const std::exception& e) {
        MessageBox::error(this, QString::fromUtf8(e.what()));
    }
}

// Search text goes to the store as typed. With the range on, from is local midnight of the first
// day and to is local midnight of the day after the last. For example, From and To on the same day
// give 24 hours, so the To day is included.
history::Query TForm_History::query() const {
    history::Query q;
    q.text = Edit_Search->text().toStdString();
    if (CheckBox_Range->isChecked()) {
        // From the start of the first day to the end of the last, in local time.
        q.from = QDateTime(DateEdit_From->date(), QTime(0, 0)).toMSecsSinceEpoch();
        q.to = QDateTime(DateEdit_To->date().addDays(1), QTime(0, 0)).toMSecsSinceEpoch();
    }
    q.limit = kPage + 1; // one more tells whether there is another page
    return q;
}

// The id is copied before the clear, because `was` points into m_shown and dangles afterwards; 0
// stands for no selection. Print states are fetched once here, and every page appended later uses
// this snapshot.
void TForm_History::refresh() {
    const history::SlipRecord* was = current();
    const std::int64_t keepId = was ? was->id : 0;
    m_shown.clear();
    Table_Slips->setRowCount(0);
    m_jobStates = m_actions.jobStates ? m_actions.jobStates() : std::map<int, mvprn::JobState>{};
    append(m_store.list(query()));
    std::optional<std::size_t> select;
    // When no id is kept, the loop does nothing and the fallback below picks firstToScan.
    for (std::size_t i = 0; i < m_shown.size() && keepId != 0; ++i)
        if (m_shown[i].id == keepId)
            select = i;
    if (!select)
        select = history::firstToScan(m_shown);
    setCurrentIndex(select);
    // The table was emptied above, so setting no current cell may emit no currentCellChanged; the
    // label is updated directly instead.
    if (!select)
        showNext();
}

// Linear search for the row whose column-0 index matches; it is needed because sorting moves rows.
// Returns -1 when no row holds that index.
int TForm_History::rowOf(std::size_t index) const {
    for (int row = 0; row < Table_Slips->rowCount(); ++row)
        if (const QTableWidgetItem* item = Table_Slips->item(row, 0);
            item && item->data(Qt::UserRole).toULongLong() == index)
            return row;
    return -1;
}

// A missing index or an unfound row clears the selection instead of keeping a stale one.
void TForm_History::setCurrentIndex(std::optional<std::size_t> index) {
    const int row = index ? rowOf(*index) : -1;
    if (row >= 0) {
        Table_Slips->setCurrentCell(row, 0);
        Table_Slips->scrollToItem(Table_Slips->item(row, 0));
    } else {
        Table_Slips->setCurrentCell(-1, -1);
    }
}

// With nothing selected, the label shows the finished message only if the last registration ran
// past the final slip. Any selection resets that flag. The record's index comes from pointer
// subtraction, which is valid because current() always points into m_shown.
void TForm_History::showNext() {
    const history::SlipRecord* r = current();
    if (!r) {
        Label_Next->setText(m_scannedToEnd
                                ? QStringLiteral("印刷した順の最後の送り状まで番号を登録しました")
                                : QString());
        return;
    }
    m_scannedToEnd = false;
    const auto index = static_cast<std::size_t>(r - m_shown.data());
    // The label gives the recipient, the print time, the page number within its print job and the
    // order number when there is one. It adds a warning when a number is already stored.
    const history::JobPage page = history::pageInJob(m_shown, index);
    QString text =
        QStringLiteral("次の番号の送り状: %1 様（%2 印刷の %3/%4 枚目%5）")
            .arg(fromSjis(r->slip.Edit_Custo1), u8(history::localDateTime(r->printedAt)))
            .arg(page.page)
            .arg(page.pages)
            .arg(r->orderNumber.empty() ? QString()
                                        : QStringLiteral("・注文 ") + u8(r->orderNumber));
    if (!r->tracking.empty())
        text += QStringLiteral("　登録済みの番号を置き換えます");
    Label_Next->setText(text);
}

// The offset is the number of records already loaded, with the same filters, so the next page
// follows on; append trims it back to kPage again.
void TForm_History::Button_MoreClick() {
    history::Query q = query();
    q.offset = static_cast<int>(m_shown.size());
    append(m_store.list(q));
}

// The store was asked for kPage + 1 records, so an extra record means another page exists; it is
// dropped here and fetched by Button_More.
void TForm_History::append(std::vector<history::SlipRecord> more) {
    m_more = more.size() > static_cast<std::size_t>(kPage);
    if (m_more)
        more.resize(kPage);
    int row = Table_Slips->rowCount();
    // Rows are filled unsorted: a sorted table would move a row between its cells.
    Table_Slips->setSortingEnabled(false);
    Table_Slips->setRowCount(row + static_cast<int>(more.size()));
    Table_Slips->setUpdatesEnabled(false);
    for (history::SlipRecord& r : more) {
        const slip::SlipEntry& s = r.slip;
        setRow(Table_Slips, row,
               {u8(history::localDateTime(r.printedAt)), fromSjis(s.Edit_Custo1),
                fromSjis(s.Edit_Zip), address(s), fromSjis(s.Edit_tel), u8(r.orderNumber),
                u8(history::formatTracking(r.tracking)), u8(r.printer), sourceText(r), u8(r.note),
                u8(r.desk), jobStateText(r)});
        // Each line knows its record whatever the order the lines are sorted in.
        Table_Slips->item(row++, 0)->setData(Qt::UserRole,
                                             QVariant::fromValue<qulonglong>(m_shown.size()));
        m_shown.push_back(std::move(r));
    }
    Table_Slips->setSortingEnabled(true);
    Table_Slips->setUpdatesEnabled(true);
    Button_More->setEnabled(m_more);
    // A trailing "+" marks that more records exist, e.g. kPage records loaded with another page
    // waiting shows "kPage+ 件".
    Label_Count->setText(QStringLiteral("%1%2 件")
                             .arg(m_shown.size())
                             .arg(m_more ? QStringLiteral("+") : QString()));
}

// The state is only shown for jobs with a positive id sent from this desk; the state map comes
// from this desk's jobStates callback.
QString TForm_History::jobStateText(const history::SlipRecord& r) const {
    if (r.jobId <= 0 || r.desk != m_actions.desk)
        return {}; // a PDF file, or a job on another desk's print server
    const auto found = m_jobStates.find(r.jobId);
    if (found == m_jobStates.end())
        return {}; // the server keeps no record of it any more
    switch (found->second) {
    case mvprn::JobState::Waiting:
        return QStringLiteral("待機中");
    case mvprn::JobState::Printed:
        return QStringLiteral("印刷済み");
    case mvprn::JobState::Cancelled:
        return QStringLiteral("中止");
    }
    return {};
}

// Maps the selected row to its record through the stored index. The pointer is into m_shown, so it
// stops being valid after refresh, or after append grows the vector.
const history::SlipRecord* TForm_History::current() const {
    const int row = Table_Slips->currentRow();
    const QTableWidgetItem* item = row >= 0 ? Table_Slips->item(row, 0) : nullptr;
    if (!item)
        return nullptr;
    const auto index = static_cast<std::size_t>(item->data(Qt::UserRole).toULongLong());
    return index < m_shown.size() ? &m_shown[index] : nullptr;
}

// Validation only runs when something was typed. An empty field goes straight to setTracking with
// trackingDigits of the empty text.
void TForm_History::Button_TrackingClick() {
    const history::SlipRecord* r = current();
    if (!r) {
        MessageBox::inform(this, QStringLiteral("送り状を選んでください"));
        return;
    }
    const std::string typed = Edit_Tracking->text().toStdString();
    const std::string digits = history::trackingDigits(typed);
    if (!typed.empty()) {
        const std::string why = history::checkTracking(digits);
        if (!why.empty()) {
            MessageBox::inform(this, u8(why));
            Edit_Tracking->selectAll();
            Edit_Tracking->setFocus();
            return;
        }
    }
    // The store is written first, so if it throws, guard reports the error and neither m_shown nor
    // the cell changes.
    m_store.setTracking(r->id, digits);
    const auto index = static_cast<std::size_t>(r - m_shown.data());
    m_shown[index].tracking = digits;
    // rowOf always finds this index here, because the record was just taken from the current row.
    Table_Slips->item(rowOf(index), kTrackingColumn)->setText(u8(history::formatTracking(digits)));
    // Scanning a stack of slips: on to the slip printed next, ready for its number. After the
    // last one nothing is chosen, so that one scan too many overwrites nothing.
    const std::optional<std::size_t> next = history::nextToScan(m_shown, index);
    // nextToScan follows print order, not the table's sort. When it returns nothing, the finished
    // flag makes showNext report the end.
    m_scannedToEnd = !next;
    setCurrentIndex(next);
    showNext();
    // Focus and full selection let the next scan overwrite the field instead of adding to it.
    Edit_Tracking->setFocus();
    Edit_Tracking->selectAll();
}

// Does nothing without a selection or confirmation. The refresh afterwards reloads only the first
// page.
void TForm_History::Button_DeleteClick() {
    const history::SlipRecord* r = current();
    if (!r)
        return;
    if (!MessageBox::ask(this, QStringLiteral("%1 様の送り状 (%2) を履歴から削除しますか?")
                                   .arg(fromSjis(r->slip.Edit_Custo1),
                                        u8(history::localDateTime(r->printedAt)))))
        return;
    m_store.remove(r->id);
    refresh();
}

// Only the date range from query() is kept. The search text is cleared, and limit is reset from
// the page size to 0.
void TForm_History::Button_ExportClick() {
    history::Query q = query();
    q.text.clear(); // the shop wants every number of the range, not only the ones searched
    q.limit = 0;
    const std::vector<history::SlipRecord> rows = m_store.withTracking(q);
    if (rows.empty()) {
        MessageBox::inform(this, QStringLiteral("お問い合わせ番号のある送り状がありません"));
        return;
    }
    // Index 1 is the second item added, Shift-JIS; any other index, including -1, gives UTF-8 with
    // BOM.
    const auto encoding = ComboBox_Encoding->currentIndex() == 1 ? history::CsvEncoding::ShiftJis
                                                                 : history::CsvEncoding::Utf8Bom;
    // The first item carries no data, so its empty string lets uploadLayoutFor pick a layout from
    // the rows. Every other item carries a name from uploadLayouts, which uploadLayout is then
    // asked for.
    const QString chosen = ComboBox_Format->currentData().toString();
    const history::UploadLayout& layout = chosen.isEmpty()
                                              ? history::uploadLayoutFor(rows)
                                              : *history::uploadLayout(chosen.toStdString());
    const history::UploadFile file = history::writeUpload(layout.name, rows, encoding);
    const QString suffix = u8(layout.suffix);
    // Home directory plus "tracking_", plus "name_" only when the layout has a shop system, then
    // today as yyyyMMdd and the layout's suffix. For example, name "x" with suffix ".csv" gives
    // "tracking_x_YYYYMMDD.csv".
    const QString suggested =
        QDir::homePath() +
        QStringLiteral("/tracking_%1%2%3")
            .arg(layout.shopSystem.empty() ? QString() : u8(layout.name) + QLatin1Char('_'),
                 QDate::currentDate().toString(QStringLiteral("yyyyMMdd")), suffix);
    const QString path = fileChooser()
                             ? fileChooser()(suggested)
                             : QFileDialog::getSaveFileName(
                                   this, u8(layout.label), suggested,
                                   QStringLiteral("%1 (*%2)").arg(u8(layout.label), suffix));
    // An empty path from the chooser or a cancelled dialog ends the export without writing
    // anything.
    if (path.isEmpty())
        return;
    // QFile::encodeName turns the path into the platform's file-name bytes before it is passed as
    // a std::string.
    writeFileAtomically(QFile::encodeName(path).toStdString(), file.bytes);
    // The count excludes rows the layout could not hold; for example, 10 rows with 2 skipped
    // reports 8.
    QString done = QStringLiteral("%1 件を %2 に書き出しました（%3）")
                       .arg(rows.size() - static_cast<std::size_t>(file.skipped))
                       .arg(path, u8(layout.label));
    if (file.skipped > 0)
        done += QStringLiteral("。注文番号のない %1 件はこの書式に書けないため除きました")
                    .arg(file.skipped);
    MessageBox::inform(this, done);
}

// ---- F7 住所録 ----------------------------------------------------------------------------------

TForm_AddressBook::TForm_AddressBook(history::HistoryStore& store,
                                     std::function<void(const slip::SlipEntry&)> useRecipient,
                                     QWidget* parent)
    : QDialog(parent), m_store(store), m_use(std::move(useRecipient)) {
    setObjectName(QStringLiteral("Form_AddressBook"));
    setWindowTitle(QStringLiteral("住所録"));
    resize(820, 480);
    Edit_Search = named(new QLineEdit(this), "Edit_Search");
    Edit_Search->setPlaceholderText(QStringLiteral("お名前・住所・電話・〒"));
    CheckBox_Hidden =
        named(new QCheckBox(QStringLiteral("非表示の宛先も出す"), this), "CheckBox_Hidden");
    Table_Recipients =
        makeTable(this, QStringLiteral("Table_Recipients"),
                  {QStringLiteral(""), QStringLiteral("お届け先"), QStringLiteral("〒"),
                   QStringLiteral("住所"), QStringLiteral("電話"), QStringLiteral("回数"),
                   QStringLiteral("最終")});
    Button_Use = button(this, QStringLiteral("Button_Use"), QStringLiteral("お届け先に入れる"));
    Button_Pin = button(this, QStringLiteral("Button_Pin"), QStringLiteral("固定/解除"));
    Button_Hide = button(this, QStringLiteral("Button_Hide"), QStringLiteral("非表示/再表示"));
    Button_Close = button(this, QStringLiteral("Button_Close"), QStringLiteral("閉じる"));
    // Being the default button, Button_Use is what Enter triggers in this dialog; the other
    // buttons are made non-auto-default by button().
    Button_Use->setDefault(true);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("検索"), this));
    top->addWidget(Edit_Search, 1);
    top->addWidget(CheckBox_Hidden);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Button_Use);
    bottom->addWidget(Button_Pin);
    bottom->addWidget(Button_Hide);
    bottom->addStretch(1);
    bottom->addWidget(Button_Close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Table_Recipients, 1);
    layout->addLayout(bottom);

    // Search text and the hidden toggle both reload the list through guard.
    const auto reRun = [this] { guard([this] { refresh(); }); };
    connect(Edit_Search, &QLineEdit::textChanged, this, reRun);
    connect(CheckBox_Hidden, &QCheckBox::toggled, this, reRun);
    connect(Button_Use, &QPushButton::clicked, this,
            [this] { guard([this] { Button_UseClick(); }); });
    // A double-click on any cell does the same as Button_Use.
    connect(Table_Recipients, &QTableWidget::cellDoubleClicked, this,
            [this] { guard([this] { Button_UseClick(); }); });
    connect(Button_Pin, &QPushButton::clicked, this,
            [this] { guard([this] { Button_PinClick(); }); });
    connect(Button_Hide, &QPushButton::clicked, this,
            [this] { guard([this] { Button_HideClick(); }); });
    connect(Button_Close, &QPushButton::clicked, this, &QDialog::close);
    refresh();
}

void TForm_AddressBook::guard(const std::function<void()>& reaction) {
    try {
        reaction();
    } catch (const std::exception& e) {
        MessageBox::error(this, QString::fromUtf8(e.what()));
    }
}

// Keeps the row position, not the recipient. The old row is clamped into the new list: row 5 with
// 3 results gives row 2, and no selection (-1) gives row 0. With an empty list, min(0, -1) gives
// -1, so nothing is selected. Results are capped at 1000 and there is no paging.
void TForm_AddressBook::refresh() {
    const int keepRow = Table_Recipients->currentRow();
    history::Query q;
    q.text = Edit_Search->text().toStdString();
    q.withHidden = CheckBox_Hidden->isChecked();
    q.limit = 1000;
    m_shown = m_store.recipients(q);
    Table_Recipients->setRowCount(static_cast<int>(m_shown.size()));
    int row = 0;
    for (const history::Recipient& r : m_shown) {
        const slip::SlipEntry& s = r.latest;
        // Pinned shows ★ and takes precedence over hidden, which shows －.
        setRow(Table_Recipients, row++,
               {r.pinned   ? QStringLiteral("★")
                : r.hidden ? QStringLiteral("－")
                           : QString(),
                fromSjis(s.Edit_Custo1), fromSjis(s.Edit_Zip), address(s), fromSjis(s.Edit_tel),
                QString::number(r.count), u8(history::localDate(r.lastAt))});
    }
    Table_Recipients->setCurrentCell(
        std::min(std::max(keepRow, 0), Table_Recipients->rowCount() - 1), 0);
}

// This table never enables sorting, so the row number is used directly as the index into m_shown.
const history::Recipient* TForm_AddressBook::current() const {
    const int row = Table_Recipients->currentRow();
    if (row < 0 || row >= static_cast<int>(m_shown.size()))
        return nullptr;
    return &m_shown[static_cast<std::size_t>(row)];
}

// Without a selection nothing happens. Otherwise the latest slip is passed on when a callback
// exists, and the dialog is accepted either way.
void TForm_AddressBook::Button_UseClick() {
    if (const history::Recipient* r = current()) {
        if (m_use)
            m_use(r->latest);
        accept();
    }
}

// Sends the reverse of the pinned flag with false for hidden. The refresh keeps the row number, so
// if the recipient moves in the list, the selection stays at its old position.
void TForm_AddressBook::Button_PinClick() {
    if (const history::Recipient* r = current()) {
        m_store.markRecipient(r->key, !r->pinned, false);
        refresh();
    }
}

// Mirrors Button_PinClick: sends false for pinned and the reverse of the hidden flag, then
// reloads.
void TForm_AddressBook::Button_HideClick() {
    if (const history::Recipient* r = current()) {
        m_store.markRecipient(r->key, false, !r->hidden);
        refresh();
    }
}

} // namespace mivo
