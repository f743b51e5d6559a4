// Slip type change and the print command of the entry window.
#include "app/form_main.h"

#include "app/sjis_text.h"
#include "printer/mv_printers.h"
#include "slip/delivery_day.h"
#include "slip/print_command.h"
#include "slip/renderer.h"
#include "slip/slip_types.h"
#include "widgets/message_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

void TForm_Main::ComboBox_SELChange() {
    loadSlipTypeRegistration();
    applySlipTypeTimeSet();
}

void TForm_Main::loadSlipTypeRegistration() {
    // A registration that cannot be brought into force leaves the one in force untouched, not
    // the new offsets beside the old printer; and as the change did not happen, choosing the
    // same type again tries it anew.
    const QString index = Label_PrinterIndex;
    const QString top = Label_Prn_Top->text();
    const QString left = Label_Prn_Left->text();
    const std::string topFrom = m_topFrom, leftFrom = m_leftFrom;
    const auto restore = [&](QString why) {
        Label_PrinterIndex = index;
        Label_Prn_Top->setText(top);
        Label_Prn_Left->setText(left);
        m_topFrom = topFrom;
        m_leftFrom = leftFrom;
        m_failedSlipIndex = ComboBox_SEL->currentIndex();
        m_slipChangeFailure = std::move(why);
    };
    try {
        SpeedButton_PrnIdGetClick();
    } catch (const std::exception& e) {
        restore(mivo::errorText(e));
        throw;
    } catch (...) {
        restore({});
        throw;
    }
}

// The type shown is the one whose registration failed (read after the window was painted): its
// time slots are in force already, and what the user ticked there stays.
void TForm_Main::retrySlipTypeRegistration() {
    loadSlipTypeRegistration();
    m_failedSlipIndex = -1;
}

void TForm_Main::applySlipTypeTimeSet() {
    m_slipIndex = ComboBox_SEL->currentIndex();
    m_failedSlipIndex = -1;
    const slip::SlipType* type =
        m_slipIndex < 0 ? nullptr : slip::findSlipType(mivo::toSjis(ComboBox_SEL->currentText()));
    if (type && type->timeSet == slip::TimeSet::Seven) {
        GroupBox_Time7->move(596, 23);
        GroupBox_Time7->show();
        GroupBox_Time6->hide();
    } else if (type) {
        GroupBox_Time6->move(596, 24);
        GroupBox_Time6->show();
        GroupBox_Time7->hide();
    }
    // A new slip type always starts without a time slot, even with the same set.
    for (QCheckBox* box : m_time6)
        box->setChecked(false);
    for (QCheckBox* box : m_time7)
        box->setChecked(false);
}

bool TForm_Main::slipTypeChangeFailed() const {
    return m_failedSlipIndex >= 0 && m_failedSlipIndex == ComboBox_SEL->currentIndex();
}

bool TForm_Main::slipTypeInForce() {
    finishPrinterSetup();
    if (!slipTypeChangeFailed())
        return true;
    QString text = QStringLiteral("「%1」のプリンタ登録を読み込めなかったため、印刷できません。")
                       .arg(ComboBox_SEL->currentText());
    if (!m_slipChangeFailure.isEmpty())
        text += QStringLiteral("\n(%1)").arg(m_slipChangeFailure);
    text += QStringLiteral("\n登録を直して送り状の種類を選び直すか、「セットするプリンタを登録」で"
                           "登録して下さい。");
    mivo::MessageBox::error(this, text);
    return false;
}

// A requested day that cannot be delivered on is asked about, the safe answer on Enter. Days
// are counted from the slip's date: today's unless the user set the day the parcel is handed in.
bool TForm_Main::confirmDeliveryDay() {
    const QDate from = DateTimePicker_1->date();
    const slip::DeliveryDay verdict = slip::checkDeliveryDay(
        mivo::toSjis(Edit_de_date1->text()), mivo::toSjis(Edit_de_date2->text()),
        std::chrono::year{from.year()} / from.month() / from.day());
    QString problem;
    const QString typed =
        QStringLiteral("%1月%2日").arg(Edit_de_date1->text(), Edit_de_date2->text());
    if (verdict == slip::DeliveryDay::NoDate)
        problem = Edit_de_date1->text().isEmpty() || Edit_de_date2->text().isEmpty()
                      ? QStringLiteral("配達希望日の月か日が空です")
                      : QStringLiteral("配達希望日 %1 はありえない日付です").arg(typed);
    else if (verdict == slip::DeliveryDay::Past)
        problem = from == QDate::currentDate()
                      ? QStringLiteral("配達希望日 %1 は過ぎています").arg(typed)
                      : QStringLiteral("配達希望日 %1 は送り状の日付 (%2) より前です")
                            .arg(typed, from.toString(QStringLiteral("M月d日")));
    if (problem.isEmpty())
        return true;
    if (mivo::MessageBox::ask(this, problem + QStringLiteral("。このまま印刷しますか?"),
                              mivo::MessageBox::Default::No))
        return true;
    enterAfterQuestion(Edit_de_date1);
    return false;
}

void TForm_Main::SpeedButton_F11Click() {
    if (!slipTypeInForce())
        return;
    if (!confirmPostalCodes() || !confirmDeliveryDay())
        return;
    if (!mivo::MessageBox::ask(this, QStringLiteral("印刷しますか?"))) {
        enterAfterQuestion(Edit_G1);
        return;
    }
    TMvPrinter& printer = SharedMvPrinter();
    // Measured in full before either value changes: a failure leaves both as they were.
    const slip::JobResolution dpi = slip::measureJobResolution(printer);
    Label_dpix = dpi.dpix;
    Label_dpiy = dpi.dpiy;
    history::SlipRecord printed;
    printed.slip = slipEntry();
    slip::printSlipJob(printer, slip::Mv_d97_Dot(), printed.slip);
    recordPrinted({printed});
}

slip::SlipEntry TForm_Main::slipEntry() const {
    using mivo::toSjis;
    slip::SlipEntry e;
    e.Edit_Zip = toSjis(Edit_Zip->text());
    e.Edit_Add1 = toSjis(Edit_Add1->text());
    e.Edit_Add2 = toSjis(Edit_Add2->text());
    e.Edit_Custo1 = toSjis(Edit_Custo1->text());
    e.Edit_tel = toSjis(Edit_tel->text());
    e.Edit_MyZip = toSjis(Edit_MyZip->text());
    e.Edit_MyADD1 = toSjis(Edit_MyADD1->text());
    e.Edit_MyADD2 = toSjis(Edit_MyADD2->text());
    e.Edit_My = toSjis(Edit_My->text());
    e.Edit_MyTEL = toSjis(Edit_MyTEL->text());
    e.CheckBox_My = CheckBox_My->isChecked();
    e.Edit_G1 = toSjis(Edit_G1->text());
    e.Edit_G2 = toSjis(Edit_G2->text());
    e.Edit_G3 = toSjis(Edit_G3->text());
    const QDate d = DateTimePicker_1->date();
    e.DateTimePicker_1 = std::chrono::year{d.year()} / d.month() / d.day();
    e.CheckBox_Date_1 = CheckBox_Date_1->isChecked();
    e.Edit_de_date1 = toSjis(Edit_de_date1->text());
    e.Edit_de_date2 = toSjis(Edit_de_date2->text());
    e.CheckBox_t1 = CheckBox_t1->isChecked();
    e.CheckBox_t2 = CheckBox_t2->isChecked();
    e.CheckBox_t3 = CheckBox_t3->isChecked();
    e.CheckBox_t4 = CheckBox_t4->isChecked();
    e.CheckBox_t5 = CheckBox_t5->isChecked();
    e.CheckBox_t6 = CheckBox_t6->isChecked();
    e.CheckBox_t71 = CheckBox_t71->isChecked();
    e.CheckBox_t72 = CheckBox_t72->isChecked();
    e.CheckBox_t73 = CheckBox_t73->isChecked();
    e.CheckBox_t74 = CheckBox_t74->isChecked();
    e.CheckBox_t75 = CheckBox_t75->isChecked();
    e.CheckBox_t76 = CheckBox_t76->isChecked();
    e.CheckBox_t77 = CheckBox_t77->isChecked();
    e.CheckBox_n1 = CheckBox_n1->isChecked();
    e.CheckBox_n2 = CheckBox_n2->isChecked();
    e.ComboBox_SELIndex = ComboBox_SEL->currentIndex();
    e.ComboBox_SEL = e.ComboBox_SELIndex < 0 ? std::string() : toSjis(ComboBox_SEL->currentText());
    e.ComboBox_FontSize = ComboBox_FontSize->currentIndex();
    e.Label_Prn_Top = toSjis(Label_Prn_Top->text());
    e.Label_Prn_Left = toSjis(Label_Prn_Left->text());
    e.Label_Prn_TopFrom = m_topFrom;
    e.Label_Prn_LeftFrom = m_leftFrom;
    e.Label_dpix = toSjis(Label_dpix);
    e.Label_dpiy = toSjis(Label_dpiy);
    return e;
}
