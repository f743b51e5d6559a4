// おまかせ転送: the second transfer button. The reading is GUI-free in mivo_transfer; this side
// places the button, moves the memo and the five fields, and says what was not found.
#include "app/form_main.h"
#include "app/sjis_text.h"
#include "transfer/order_reader.h"
#include "transfer/postal_towns.h"
#include "transfer/transfer_json.h"
#include "widgets/message_box.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>

void TForm_Main::buildSmartTransferButton() {
    BitBtn_Smart = new QToolButton(Panel3);
    BitBtn_Smart->setObjectName(QStringLiteral("BitBtn_Smart"));
    BitBtn_Smart->setGeometry(636, 6, 39, 39);
    BitBtn_Smart->setIcon(Panel3->style()->standardIcon(QStyle::SP_DialogApplyButton));
    BitBtn_Smart->setIconSize(QSize(28, 28));
    BitBtn_Smart->setText(QStringLiteral("おまかせ転送"));
    BitBtn_Smart->setToolButtonStyle(Qt::ToolButtonIconOnly);
    BitBtn_Smart->setFocusPolicy(Qt::NoFocus);
    BitBtn_Smart->setToolTip(
        QStringLiteral("注文メールなどをそのまま読み取り、お届け先欄に転送します"));
    auto* caption = new QLabel(QStringLiteral("おまかせ\n転送"), Panel3);
    caption->setGeometry(630, 46, 51, 28);
    caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
    f.setPixelSize(11);
    caption->setFont(f);
    connect(BitBtn_Smart, &QToolButton::clicked, this,
            [this] { guard([&] { BitBtn_SmartClick(); }); });
}

void TForm_Main::BitBtn_SmartClick() {
    const transfer::PastedText pasted =
        transfer::ReadPastedText(Memo1->toPlainText().toStdString());
    if (!transfer::HasUsableText(pasted.lines)) {
        mivo::MessageBox::inform(this, QStringLiteral("転送テキストがありません"));
        Edit_Warning();
        return;
    }
    const auto dictionary = postalDictionary();
    const transfer::PostalTowns towns(dictionary);
    const transfer::OrderReading reading =
        transfer::ReadOrderText(pasted.lines, dictionary ? &towns : nullptr);
    const transfer::RecipientFields& f = reading.fields;
    Edit_Cls();
    Edit_Zip->setText(mivo::fromSjis(f.zip));
    Edit_Add1->setText(mivo::fromSjis(f.add1));
    Edit_Add2->setText(mivo::fromSjis(f.add2));
    Edit_Custo1->setText(mivo::fromSjis(f.name));
    Edit_tel->setText(mivo::fromSjis(f.tel));
    SpeedButton_ZIP2Click();
    SpeedButton_TEL2Click();
    const QString slotNote = applyDeliveryWish(reading);
    Edit_Zip->setFocus(Qt::OtherFocusReason);
    Edit_Warning();
    const QString postalProblem = markPostalAgreement();
    // Written last, so the guidance of Edit_Zip's entry does not hide it.
    QString guidance = mivo::fromSjis(transfer::SmartGuidance(reading));
    if (!postalProblem.isEmpty())
        guidance =
            postalProblem + (guidance.isEmpty() ? QString() : QStringLiteral("　") + guidance);
    if (!slotNote.isEmpty())
        guidance += QStringLiteral("　") + slotNote;
    if (!pasted.leftOut.empty())
        guidance += QStringLiteral("　") + mivo::leftOutGuidance(pasted.leftOut);
    Panel_HelpMess->setText(guidance);
}

// The delivery date, the time slot when the slip type's set offers it, and labelled goods;
// what the text does not name stays as it was. Returns the note for a slot the set lacks.
QString TForm_Main::applyDeliveryWish(const transfer::OrderReading& reading) {
    const transfer::DeliveryWish& w = reading.wish;
    if (w.month != 0) {
        Edit_de_date1->setText(QString::number(w.month));
        Edit_de_date2->setText(QString::number(w.day));
    }
    QLineEdit* const goods[] = {Edit_G1, Edit_G2, Edit_G3};
    for (std::size_t i = 0; i < reading.goods.size() && i < std::size(goods); ++i)
        goods[i]->setText(mivo::fromSjis(reading.goods[i]));
    if (w.slotFrom == 0)
        return {};
    const bool seven = !GroupBox_Time7->isHidden();
    QCheckBox* const six[] = {CheckBox_t1, CheckBox_t2, CheckBox_t3,
                              CheckBox_t4, CheckBox_t5, CheckBox_t6};
    QCheckBox* const sevenSet[] = {CheckBox_t71, CheckBox_t72, CheckBox_t73, CheckBox_t74,
                                   CheckBox_t75, CheckBox_t76, CheckBox_t77};
    const int slot = transfer::TimeSlotIndex(w, seven);
    if (slot < 0)
        return QStringLiteral("ご希望時間帯「%1」はこの送り状にありません")
            .arg(mivo::fromSjis(transfer::TimeSlotText(w)));
    // one box of the set, as a click would leave it
    if (seven)
        for (int i = 0; i < 7; ++i)
            sevenSet[i]->setChecked(i == slot);
    else
        for (int i = 0; i < 6; ++i)
            six[i]->setChecked(i == slot);
    return {};
}
