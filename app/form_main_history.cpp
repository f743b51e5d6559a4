// The entry window's side of the shipping history: recording each job handed over, F6 "履歴"
// and F7 "住所録", and a slip of the history put back or printed again.
#include "app/form_history.h"
#include "app/form_main.h"
#include "app/history_desk.h"
#include "app/sjis_text.h"
#include "printer/mv_printers.h"
#include "slip/print_command.h"
#include "widgets/message_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTimer>

#include <memory>

mivo::HistoryDesk& TForm_Main::historyDesk() {
    if (!m_history)
        m_history = std::make_unique<mivo::HistoryDesk>(Label_CurrentDir);
    return *m_history;
}

void TForm_Main::recordPrinted(std::vector<history::SlipRecord> records) {
    const std::optional<mvprn::Delivery> delivery = SharedMvPrinter().LastDelivery();
    if (!delivery)
        return; // a save the user cancelled: nothing was printed
    const QString notice = historyDesk().record(std::move(records), *delivery);
    if (!notice.isEmpty())
        StatusBar1->showMessage(notice);
    // Taken, but nothing comes out until someone starts the printer again.
    if (delivery->queueStopped)
        mivo::MessageBox::inform(this,
                                 QStringLiteral("プリンタが停止しています。印刷は待機中です"));
}

void TForm_Main::startHistorySending() {
    QString problem;
    if (!mivo::HistoryDesk::isShared(Label_CurrentDir, &problem) && !problem.isEmpty()) {
        // Told at start, not at the first print: until they are mended nothing is recorded
        // and no other desk sees what this one prints.
        mivo::MessageBox::error(this, QStringLiteral("履歴の設定を使えません。%1").arg(problem));
        return;
    }
    // A desk without a server loads nothing of it: it only looks for slips it printed
    // unchecked, which wait in a file of the user's state folder.
    auto* timer = new QTimer(this);
    timer->setInterval(30000);
    auto shown = std::make_shared<QString>();
    const auto send = [this, shown] {
        const QString waiting = historyDesk().sendWaiting();
        if (!waiting.isEmpty())
            StatusBar1->showMessage(waiting);
        else if (!shown->isEmpty() && StatusBar1->currentMessage() == *shown)
            StatusBar1->clearMessage();
        *shown = waiting;
    };
    connect(timer, &QTimer::timeout, this, send);
    timer->start();
    // Once soon after the window is up, for what the last run left waiting.
    QTimer::singleShot(1500, this, send);
}

namespace {

// The name this desk records its slips under.
std::string deskName(const QString& folder) {
    std::string desk;
    try {
        desk = history::readHistorySettings(QFile::encodeName(folder).toStdString()).desk;
    } catch (const std::exception&) {
        // Unreadable settings: the history says so where it is opened.
    }
    return desk.empty() ? history::hostDeskName() : desk;
}

history::HistoryStore* openOrTell(TForm_Main* w, mivo::HistoryDesk& desk) {
    QString problem;
    history::HistoryStore* store = desk.store(&problem);
    if (!store)
        mivo::MessageBox::inform(w, QStringLiteral("履歴を開けません: %1").arg(problem));
    else if (const QString notice = desk.takeNotice(); !notice.isEmpty())
        w->StatusBar1->showMessage(notice);
    return store;
}

} // namespace

void TForm_Main::SpeedButton_F6Click() {
    history::HistoryStore* store = openOrTell(this, historyDesk());
    if (!store)
        return;
    mivo::TForm_History::Actions actions;
    actions.putBack = [this](const slip::SlipEntry& e, bool whole) { putBack(e, whole); };
    actions.reprint = [this](const history::SlipRecord& r) { reprintSlip(r); };
    // Asked each time the list is shown. Only this desk's jobs are on this print server; one
    // that cannot be asked leaves the states blank.
    actions.desk = deskName(Label_CurrentDir);
    actions.jobStates = [] {
        try {
            return SharedMvPrinter().JobStates();
        } catch (const std::exception&) {
            return std::map<int, mvprn::JobState>{};
        }
    };
    auto* dialog = new mivo::TForm_History(*store, std::move(actions), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void TForm_Main::SpeedButton_F7Click() {
    history::HistoryStore* store = openOrTell(this, historyDesk());
    if (!store)
        return;
    auto* dialog = new mivo::TForm_AddressBook(
        *store, [this](const slip::SlipEntry& e) { putBack(e, false); }, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void TForm_Main::putBack(const slip::SlipEntry& e, bool wholeSlip) {
    using mivo::fromSjis;
    Edit_Zip->setText(fromSjis(e.Edit_Zip));
    Edit_Add1->setText(fromSjis(e.Edit_Add1));
    Edit_Add2->setText(fromSjis(e.Edit_Add2));
    Edit_Custo1->setText(fromSjis(e.Edit_Custo1));
    Edit_tel->setText(fromSjis(e.Edit_tel));
    if (!wholeSlip)
        return;
    // The slip type first: its change clears the time slots, which the slip then sets.
    if (e.ComboBox_SELIndex >= 0 && e.ComboBox_SELIndex < ComboBox_SEL->count() &&
        e.ComboBox_SELIndex != ComboBox_SEL->currentIndex()) {
        ComboBox_SEL->setCurrentIndex(e.ComboBox_SELIndex);
        ComboBox_SELChange();
    }
    Edit_MyZip->setText(fromSjis(e.Edit_MyZip));
    Edit_MyADD1->setText(fromSjis(e.Edit_MyADD1));
    Edit_MyADD2->setText(fromSjis(e.Edit_MyADD2));
    Edit_My->setText(fromSjis(e.Edit_My));
    Edit_MyTEL->setText(fromSjis(e.Edit_MyTEL));
    CheckBox_My->setChecked(e.CheckBox_My);
    Edit_G1->setText(fromSjis(e.Edit_G1));
    Edit_G2->setText(fromSjis(e.Edit_G2));
    Edit_G3->setText(fromSjis(e.Edit_G3));
    const auto& d = e.DateTimePicker_1;
    DateTimePicker_1->setDate(QDate(static_cast<int>(d.year()),
                                    static_cast<int>(unsigned(d.month())),
                                    static_cast<int>(unsigned(d.day()))));
    CheckBox_Date_1->setChecked(e.CheckBox_Date_1);
    Edit_de_date1->setText(fromSjis(e.Edit_de_date1));
    Edit_de_date2->setText(fromSjis(e.Edit_de_date2));
    const std::pair<QCheckBox*, bool> boxes[] = {
        {CheckBox_t1, e.CheckBox_t1},   {CheckBox_t2, e.CheckBox_t2},
        {CheckBox_t3, e.CheckBox_t3},   {CheckBox_t4, e.CheckBox_t4},
        {CheckBox_t5, e.CheckBox_t5},   {CheckBox_t6, e.CheckBox_t6},
        {CheckBox_t71, e.CheckBox_t71}, {CheckBox_t72, e.CheckBox_t72},
        {CheckBox_t73, e.CheckBox_t73}, {CheckBox_t74, e.CheckBox_t74},
        {CheckBox_t75, e.CheckBox_t75}, {CheckBox_t76, e.CheckBox_t76},
        {CheckBox_t77, e.CheckBox_t77}, {CheckBox_n1, e.CheckBox_n1},
        {CheckBox_n2, e.CheckBox_n2}};
    for (const auto& [box, on] : boxes)
        box->setChecked(on);
    if (e.ComboBox_FontSize >= 0 && e.ComboBox_FontSize < ComboBox_FontSize->count())
        ComboBox_FontSize->setCurrentIndex(e.ComboBox_FontSize);
}

void TForm_Main::reprintSlip(const history::SlipRecord& record) {
    if (!slipTypeInForce())
        return;
    // The offsets and printer in force belong to the slip type on screen: a slip of another
    // type would land on the wrong boxes.
    if (record.slip.ComboBox_SELIndex != ComboBox_SEL->currentIndex()) {
        mivo::MessageBox::inform(
            this,
            QStringLiteral("この送り状は「%1」です。伝票の種類を切り替えてから再印刷してください")
                .arg(mivo::fromSjis(record.slip.ComboBox_SEL)));
        return;
    }
    if (!mivo::MessageBox::ask(this, QStringLiteral("%1 様の送り状を再印刷しますか?")
                                         .arg(mivo::fromSjis(record.slip.Edit_Custo1))))
        return;
    TMvPrinter& printer = SharedMvPrinter();
    const slip::JobResolution dpi = slip::measureJobResolution(printer);
    Label_dpix = dpi.dpix;
    Label_dpiy = dpi.dpiy;
    // The slip as it was, placed as F11 places a slip now: today's offsets and resolution.
    const slip::SlipEntry now = slipEntry();
    history::SlipRecord again;
    again.slip = record.slip;
    again.slip.Label_Prn_Top = now.Label_Prn_Top;
    again.slip.Label_Prn_Left = now.Label_Prn_Left;
    again.slip.Label_Prn_TopFrom = now.Label_Prn_TopFrom;
    again.slip.Label_Prn_LeftFrom = now.Label_Prn_LeftFrom;
    again.slip.Label_dpix = now.Label_dpix;
    again.slip.Label_dpiy = now.Label_dpiy;
    again.source = record.source;
    again.sourceFile = record.sourceFile;
    again.orderNumber = record.orderNumber;
    again.note = "再印刷";
    slip::printSlipJob(printer, slip::Mv_d97_Dot(), again.slip);
    recordPrinted({again});
}
