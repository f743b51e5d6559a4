// "次の候補" and "次の送り状": the buttons beside おまかせ転送 and the recipient clear, and the
// clearing of one order's fields before the next is entered.
#include "app/form_main.h"
#include "widgets/message_box.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

QPushButton* textButton(QWidget* parent, const char* name, const QString& text, const QRect& at) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(at);
    b->setFocusPolicy(Qt::NoFocus);
    QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
    f.setPixelSize(12);
    b->setFont(f);
    return b;
}

} // namespace

void TForm_Main::buildNextButtons() {
    BitBtn_NextCandidate = textButton(Panel3, "BitBtn_NextCandidate", QStringLiteral("次の候補"),
                                      QRect(618, 80, 60, 24));
    BitBtn_NextCandidate->setToolTip(
        QStringLiteral("おまかせ転送が読んだ、ほかのお届け先の候補を入れます (F8)"));
    connect(BitBtn_NextCandidate, &QPushButton::clicked, this,
            [this] { guard([&] { SpeedButton_F8Click(); }); });
    connect(SpeedButton_F8, &QPushButton::clicked, this,
            [this] { guard([&] { SpeedButton_F8Click(); }); });

    // What was read from a text no longer in the memo is no candidate.
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { forgetCandidates(); });

    BitBtn_NextSlip = textButton(Panel1, "BitBtn_NextSlip", QStringLiteral("次の送り状"),
                                 QRect(580, 122, 90, 24));
    BitBtn_NextSlip->setToolTip(
        QStringLiteral("お届け先と、品名・配達希望日・時間帯・お届け通知をクリアします (F10)"));
    connect(BitBtn_NextSlip, &QPushButton::clicked, this,
            [this] { guard([&] { SpeedButton_F10Click(); }); });
    connect(SpeedButton_F10, &QPushButton::clicked, this,
            [this] { guard([&] { SpeedButton_F10Click(); }); });
}

void TForm_Main::SpeedButton_F10Click() {
    if (!mivo::MessageBox::ask(
            this,
            QStringLiteral("お届け先と品名・配達希望日・時間帯・お届け通知をクリアしますか?")))
        return;
    Edit_Cls();
    Edit_ClsOrder();
    forgetCandidates();
    enterAfterQuestion(Edit_Zip);
}

void TForm_Main::Edit_ClsOrder() {
    Edit_de_date1->clear();
    Edit_de_date2->clear();
    // Unticking never cascades, so each box is simply cleared.
    for (const auto* set : {&m_time6, &m_time7, &m_notice})
        for (QCheckBox* box : *set)
            box->setChecked(false);
    Edit_G1->clear();
    Edit_G2->clear();
    Edit_G3->clear();
}
