// おまかせ転送: the second transfer button. The reading is GUI-free in mivo_transfer; this side
// places the button, moves the memo and the five fields, and says what was not found.
#include "app/form_main.h"
#include "app/sjis_text.h"
#include "transfer/order_reader.h"
#include "transfer/postal_towns.h"
#include "transfer/transfer_json.h"
#include "widgets/message_box.h"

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
    Edit_Zip->setFocus(Qt::OtherFocusReason);
    Edit_Warning();
    const QString postalProblem = markPostalAgreement();
    // Written last, so the guidance of Edit_Zip's entry does not hide it.
    QString guidance = mivo::fromSjis(transfer::SmartGuidance(reading));
    if (!postalProblem.isEmpty())
        guidance =
            postalProblem + (guidance.isEmpty() ? QString() : QStringLiteral("　") + guidance);
    if (!pasted.leftOut.empty())
        guidance += QStringLiteral("　") + mivo::leftOutGuidance(pasted.leftOut);
    Panel_HelpMess->setText(guidance);
}
