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
#include <QStringList>
#include <QStyle>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>

namespace {

// The ground of the memo's lines the recipient in force was read from.
const QColor kMemoMark(255, 226, 140);

} // namespace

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
        orderReader ? orderReader(pasted.lines)
                    : transfer::ReadOrderText(pasted.lines, dictionary ? &towns : nullptr);
    Edit_Cls();
    putRecipient(reading.fields);
    m_candidates = reading.candidates;
    m_candidate = 0;
    markMemoLines(m_candidates.empty() ? std::vector<int>() : m_candidates.front().lines);
    const QString orderNote = applyDeliveryWish(reading);
    Edit_Zip->setFocus(Qt::OtherFocusReason);
    Edit_Warning();
    const QString postalProblem = markPostalAgreement();
    // Written last, so the guidance of Edit_Zip's entry does not hide it.
    QString guidance = mivo::fromSjis(transfer::SmartGuidance(reading));
    if (!postalProblem.isEmpty())
        guidance =
            postalProblem + (guidance.isEmpty() ? QString() : QStringLiteral("　") + guidance);
    if (m_candidates.size() > 1)
        guidance += QStringLiteral("　") + candidateGuidance() + QStringLiteral("（F8で次の候補）");
    if (!orderNote.isEmpty())
        guidance += QStringLiteral("　") + orderNote;
    if (!pasted.leftOut.empty())
        guidance += QStringLiteral("　") + mivo::leftOutGuidance(pasted.leftOut);
    Panel_HelpMess->setText(guidance);
}

void TForm_Main::putRecipient(const transfer::RecipientFields& f) {
    Edit_Zip->setText(mivo::fromSjis(f.zip));
    Edit_Add1->setText(mivo::fromSjis(f.add1));
    Edit_Add2->setText(mivo::fromSjis(f.add2));
    Edit_Custo1->setText(mivo::fromSjis(f.name));
    Edit_tel->setText(mivo::fromSjis(f.tel));
    SpeedButton_ZIP2Click();
    SpeedButton_TEL2Click();
}

void TForm_Main::SpeedButton_F8Click() {
    if (m_candidates.size() < 2) {
        Panel_HelpMess->setText(QStringLiteral("ほかの候補はありません"));
        return;
    }
    m_candidate = (m_candidate + 1) % m_candidates.size();
    const transfer::Candidate& c = m_candidates[m_candidate];
    Edit_Cls();
    putRecipient(c.fields);
    markMemoLines(c.lines);
    Edit_Warning();
    const QString postalProblem = markPostalAgreement();
    Panel_HelpMess->setText(postalProblem.isEmpty()
                                ? candidateGuidance()
                                : postalProblem + QStringLiteral("　") + candidateGuidance());
}

// "候補 2/3「ご注文者」から": which of how many, and the heading or words that named it.
QString TForm_Main::candidateGuidance() const {
    // a heading's frame is no part of its words: "【お届け先】" is named お届け先
    static const QString frame =
        QStringLiteral("【】[]［］()（）「」『』〔〕<>＜＞《》■□◆◇●○★☆*＊=＝-－:： 　");
    QString reason = mivo::fromSjis(m_candidates[m_candidate].reason);
    qsizetype b = 0, e = reason.size();
    while (b < e && frame.contains(reason[b]))
        ++b;
    while (e > b && frame.contains(reason[e - 1]))
        --e;
    reason = reason.mid(b, e - b);
    QString text = QStringLiteral("候補 %1/%2").arg(m_candidate + 1).arg(m_candidates.size());
    if (!reason.isEmpty())
        text += QStringLiteral("「%1」から").arg(reason);
    return text;
}

// The lines the fields in force were taken from, on a coloured ground; the memo's text stays
// as it is. Indices count the lines as おまかせ転送 read them, which break where the memo's do.
void TForm_Main::markMemoLines(const std::vector<int>& lines) {
    QList<QTextEdit::ExtraSelection> marks;
    const QStringList memo = Memo1->toPlainText().split(QLatin1Char('\n'));
    std::vector<int> starts;
    int at = 0;
    for (const QString& line : memo) {
        starts.push_back(at);
        at += static_cast<int>(line.size()) + 1;
    }
    for (int i : lines) {
        if (i < 0 || i >= static_cast<int>(memo.size()))
            continue;
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(Memo1->document());
        mark.cursor.setPosition(starts[static_cast<std::size_t>(i)]);
        mark.cursor.setPosition(starts[static_cast<std::size_t>(i)] +
                                    static_cast<int>(memo[i].size()),
                                QTextCursor::KeepAnchor);
        mark.format.setBackground(kMemoMark);
        mark.format.setProperty(QTextFormat::FullWidthSelection, true);
        marks << mark;
    }
    Memo1->setExtraSelections(marks);
    // Scrolled so that the marked lines are in view: the last, then the first.
    if (!marks.isEmpty()) {
        for (int end :
             {marks.back().cursor.selectionStart(), marks.front().cursor.selectionStart()}) {
            QTextCursor caret(Memo1->document());
            caret.setPosition(end);
            Memo1->setTextCursor(caret);
            Memo1->ensureCursorVisible();
        }
    }
}

void TForm_Main::forgetCandidates() {
    m_candidates.clear();
    m_candidate = 0;
    Memo1->setExtraSelections({});
}

// The order's own fields follow the text: what it names is filled in, what it does not name is
// emptied, so that the next parcel never goes out with the last order's day, slot or notice.
// Goods it names replace the three lines; goods it does not name stay, and the guidance says
// so. Returns the notes for the guidance.
QString TForm_Main::applyDeliveryWish(const transfer::OrderReading& reading) {
    using Notice = transfer::DeliveryWish::Notice;
    const transfer::DeliveryWish& w = reading.wish;
    QStringList notes;
    QStringList emptied;
    if (w.month != 0) {
        Edit_de_date1->setText(QString::number(w.month));
        Edit_de_date2->setText(QString::number(w.day));
    } else if (!Edit_de_date1->text().isEmpty() || !Edit_de_date2->text().isEmpty()) {
        Edit_de_date1->clear();
        Edit_de_date2->clear();
        emptied << QStringLiteral("配達希望日");
    }

    const bool seven = !GroupBox_Time7->isHidden();
    const std::vector<QCheckBox*>& shown = seven ? m_time7 : m_time6;
    const int slot = transfer::TimeSlotIndex(w, seven);
    const auto ticked = [](const std::vector<QCheckBox*>& set) {
        return std::any_of(set.begin(), set.end(),
                           [](const QCheckBox* c) { return c->isChecked(); });
    };
    if (w.slotFrom == 0 && (ticked(m_time6) || ticked(m_time7)))
        emptied << QStringLiteral("時間帯");
    else if (w.slotFrom != 0 && slot < 0)
        notes << QStringLiteral("ご希望時間帯「%1」はこの送り状にありません")
                     .arg(mivo::fromSjis(transfer::TimeSlotText(w)));
    // one box of the set in force, as a click would leave it; none of the other set
    for (const auto* set : {&m_time6, &m_time7})
        for (std::size_t i = 0; i < set->size(); ++i)
            (*set)[i]->setChecked(set == &shown && static_cast<int>(i) == slot);

    if (w.notice == Notice::NotNamed) {
        if (ticked(m_notice))
            emptied << QStringLiteral("お届け通知");
        CheckBox_n1->setChecked(false);
        CheckBox_n2->setChecked(false);
    } else {
        CheckBox_n1->setChecked(w.notice == Notice::Wanted);
        CheckBox_n2->setChecked(w.notice == Notice::NotWanted);
    }
    if (!emptied.isEmpty())
        notes.prepend(emptied.join(QStringLiteral("・")) + QStringLiteral("の記載はありません"));

    QLineEdit* const goods[] = {Edit_G1, Edit_G2, Edit_G3};
    if (!reading.goods.empty()) {
        for (std::size_t i = 0; i < std::size(goods); ++i)
            goods[i]->setText(i < reading.goods.size() ? mivo::fromSjis(reading.goods[i])
                                                       : QString());
    } else if (std::any_of(std::begin(goods), std::end(goods),
                           [](const QLineEdit* e) { return !e->text().isEmpty(); })) {
        notes << QStringLiteral("品名は前の送り状のままです");
    }
    return notes.join(QStringLiteral("　"));
}
