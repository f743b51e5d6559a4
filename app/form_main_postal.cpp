// Postal codes in the entry window: fill the address from the code, look up either way on
// demand, ask before a slip whose code and address disagree is printed, and mark a transfer
// that split the pasted text wrongly. The dictionary and its rules live in mivo_postal.
#include "app/form_main.h"

#include "app/pick_list.h"
#include "app/sjis_text.h"
#include "widgets/message_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

namespace {

// One block of the window: the recipient's fields or the sender's.
struct Block {
    QLineEdit* zip;
    QLineEdit* add1;
    QLineEdit* add2;
    QString who; // before "郵便番号" in the texts: empty for the recipient
    QLabel* guidance;
};

// Calls back when a field is left for another field of the window: leaving for another window
// or a popup (the pick list, a message box) is no leaving.
class LeaveWatcher : public QObject {
public:
    LeaveWatcher(QObject* parent, std::function<void()> onLeave)
        : QObject(parent), m_onLeave(std::move(onLeave)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                // After the focus has settled, so that a pick list does not open mid-change.
                QMetaObject::invokeMethod(this, m_onLeave, Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> m_onLeave;
};

std::string sjisOf(const QLineEdit* edit) {
    return mivo::toSjis(edit->text());
}

QString codeText(const postal::Agreement& a) {
    return QStringLiteral("〒") + mivo::fromSjis(a.verdict == postal::Verdict::NoCode
                                                     ? a.code
                                                     : postal::formatCode(a.code));
}

// "東京都千代田区丸の内", several joined, the fourth and later left to "…".
QString placesText(const std::vector<postal::Place>& places) {
    QStringList parts;
    for (std::size_t i = 0; i < places.size() && i < 3; ++i)
        parts << mivo::fromSjis(places[i].address);
    return parts.join(QStringLiteral("、")) + (places.size() > 3 ? QStringLiteral("…") : QString());
}

QString pickLabel(const postal::Place& p) {
    const QString address = mivo::fromSjis(p.address);
    return p.office.empty()
               ? address
               : address + QStringLiteral("（") + mivo::fromSjis(p.office) + QStringLiteral("）");
}

// The text for a code and address that do not agree; empty when they do or cannot be compared.
QString disagreement(const postal::Agreement& a, const QString& who) {
    switch (a.verdict) {
    case postal::Verdict::Disagree:
        return who + QStringLiteral("郵便番号と住所が一致しません（%1 は %2）")
                         .arg(codeText(a), placesText(a.places));
    case postal::Verdict::UnknownCode:
    case postal::Verdict::NoCode:
        return who + QStringLiteral("郵便番号が見つかりません（%1）").arg(codeText(a));
    default:
        return {};
    }
}

QString agreement(const postal::Agreement& a, const QString& who) {
    return who + QStringLiteral("郵便番号と住所は一致しています（%1 は %2）")
                     .arg(codeText(a), mivo::fromSjis(a.matched));
}

void setMarked(QLineEdit* edit, bool marked) {
    const QColor base =
        marked ? QColor(0xFF, 0xDD, 0xDD) : QApplication::palette().color(QPalette::Base);
    if (edit->palette().color(QPalette::Base) == base)
        return; // typing in a field that is not marked changes nothing
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, base);
    edit->setPalette(p);
}

} // namespace

void TForm_Main::setPostalDictionary(postal::Loading loading, std::function<void()> hurry) {
    m_postal = std::move(loading);
    m_postalHurry = std::move(hurry);
    if (!m_postalWired) {
        m_postalWired = true;
        Edit_Zip->installEventFilter(
            new LeaveWatcher(this, [this] { guard([&] { Edit_ZipExit(); }); }));
        Edit_MyZip->installEventFilter(
            new LeaveWatcher(this, [this] { guard([&] { Edit_MyZipExit(); }); }));
        connect(SpeedButton_F3, &QPushButton::clicked, this,
                [this] { guard([&] { SpeedButton_F3Click(); }); });
        connect(SpeedButton_F4, &QPushButton::clicked, this,
                [this] { guard([&] { SpeedButton_F4Click(); }); });
        for (QLineEdit* e : {Edit_Zip, Edit_Add1, Edit_Add2})
            connect(e, &QLineEdit::textChanged, this, [this] { clearPostalMarks(); });
    }
    if (m_shown)
        showPostalKeys();
}

std::shared_ptr<const postal::Dictionary> TForm_Main::postalDictionary() const {
    if (!m_postal.valid())
        return nullptr;
    // A key pressed before the background build has ended: built here and now rather than
    // waiting for the low-priority worker.
    if (m_postalHurry && m_postal.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        m_postalHurry();
    return m_postal.get();
}

// Part of start-up's function-key bar: the two postal keys when the dictionary is there.
void TForm_Main::showPostalKeys() {
    if (!m_postal.valid())
        return;
    SpeedButton_F3->setText(QStringLiteral("住所検索"));
    SpeedButton_F3->setEnabled(true);
    SpeedButton_F4->setText(QStringLiteral("〒検索"));
    SpeedButton_F4->setEnabled(true);
}

namespace {

Block recipientBlock(TForm_Main* w) {
    return {w->Edit_Zip, w->Edit_Add1, w->Edit_Add2, {}, w->Panel_HelpMess};
}
Block senderBlock(TForm_Main* w) {
    return {w->Edit_MyZip, w->Edit_MyADD1, w->Edit_MyADD2, QStringLiteral("ご依頼主の"),
            w->Panel_HelpMess};
}

// The block the focus is in; the recipient's when it is elsewhere.
Block focusedBlock(TForm_Main* w) {
    QWidget* f = QApplication::focusWidget();
    for (QWidget* s :
         std::initializer_list<QWidget*>{w->Edit_MyZip, w->Edit_MyADD1, w->Edit_MyADD2, w->Edit_My,
                                         w->Edit_MyTEL, w->PageControl_My, w->CheckBox_My})
        if (f == s)
            return senderBlock(w);
    return recipientBlock(w);
}

// Fills the first address line from the code: the address, or the one picked from several.
// Returns false when nothing was filled.
bool fillAddress(const postal::Dictionary& dict, const Block& b) {
    const std::vector<postal::Place> places = dict.lookup(sjisOf(b.zip));
    if (places.empty() || !b.add1->text().isEmpty())
        return false;
    int chosen = 0;
    if (places.size() > 1) {
        QStringList items;
        for (const postal::Place& p : places)
            items << pickLabel(p);
        chosen = mivo::PickList::pick(b.add1, items, b.guidance);
        // The user may have typed meanwhile; a pick never replaces typed text.
        if (chosen < 0 || chosen >= static_cast<int>(places.size()) || !b.add1->text().isEmpty())
            return false;
    }
    b.add1->setText(mivo::fromSjis(places[static_cast<std::size_t>(chosen)].address));
    b.add1->deselect();
    b.add1->setCursorPosition(static_cast<int>(b.add1->text().size()));
    return true;
}

std::string addressOf(const Block& b) {
    return mivo::toSjis(b.add1->text() + b.add2->text());
}

} // namespace

void TForm_Main::Edit_ZipExit() {
    if (const auto dict = postalDictionary())
        fillAddress(*dict, recipientBlock(this));
}

void TForm_Main::Edit_MyZipExit() {
    if (const auto dict = postalDictionary())
        fillAddress(*dict, senderBlock(this));
}

// 住所検索: code -> address. An empty first address line is filled; one that holds text is left
// as it is, and the guidance line says whether it agrees with the code.
void TForm_Main::SpeedButton_F3Click() {
    const auto dict = postalDictionary();
    if (!dict)
        return;
    const Block b = focusedBlock(this);
    if (b.zip->text().trimmed().isEmpty()) {
        Panel_HelpMess->setText(b.who + QStringLiteral("郵便番号を入力して下さい"));
        return;
    }
    if (dict->lookup(sjisOf(b.zip)).empty()) {
        Panel_HelpMess->setText(
            b.who +
            QStringLiteral("郵便番号が見つかりません（〒%1）").arg(b.zip->text().trimmed()));
        return;
    }
    if (b.add1->text().isEmpty()) {
        if (fillAddress(*dict, b))
            b.add1->setFocus(Qt::OtherFocusReason);
        return;
    }
    const postal::Agreement a = dict->check(sjisOf(b.zip), addressOf(b));
    Panel_HelpMess->setText(a.verdict == postal::Verdict::Agree ? agreement(a, b.who)
                                                                : disagreement(a, b.who));
}

// 〒検索: address -> code. An empty code field is filled; a code already there is left, and the
// guidance line says whether it is the address's code.
void TForm_Main::SpeedButton_F4Click() {
    const auto dict = postalDictionary();
    if (!dict)
        return;
    const Block b = focusedBlock(this);
    const postal::Found found = dict->reverse(addressOf(b));
    if (found.codes.empty()) {
        Panel_HelpMess->setText(b.who + QStringLiteral("おところに合う郵便番号が見つかりません"));
        return;
    }
    QStringList codes;
    for (const std::string& c : found.codes)
        codes << QStringLiteral("〒") + mivo::fromSjis(postal::formatCode(c));
    const QString town = mivo::fromSjis(found.town);
    if (!b.zip->text().trimmed().isEmpty()) {
        const postal::Agreement a = dict->check(sjisOf(b.zip), addressOf(b));
        Panel_HelpMess->setText(a.verdict == postal::Verdict::Agree
                                    ? agreement(a, b.who)
                                    : b.who + QStringLiteral("%1 の郵便番号は %2 です")
                                                  .arg(town, codes.join(QStringLiteral("、"))));
        return;
    }
    int chosen = 0;
    if (codes.size() > 1) {
        QStringList items;
        for (const QString& c : codes)
            items << c + QStringLiteral("　") + town;
        chosen = mivo::PickList::pick(b.zip, items, b.guidance);
        if (chosen < 0 || chosen >= codes.size() || !b.zip->text().isEmpty())
            return;
    }
    b.zip->setText(
        mivo::fromSjis(postal::formatCode(found.codes[static_cast<std::size_t>(chosen)])));
}

bool TForm_Main::confirmPostalCodes() {
    const auto dict = postalDictionary();
    if (!dict)
        return true;
    std::vector<Block> blocks{recipientBlock(this)};
    if (CheckBox_My->isChecked()) // an unticked sender is not printed
        blocks.push_back(senderBlock(this));
    for (const Block& b : blocks) {
        const postal::Agreement a = dict->check(sjisOf(b.zip), addressOf(b));
        const QString problem = disagreement(a, b.who);
        if (problem.isEmpty())
            continue;
        if (!mivo::MessageBox::ask(this, problem + QStringLiteral("。このまま印刷しますか?"),
                                   mivo::MessageBox::Default::No)) {
            enterAfterQuestion(a.verdict == postal::Verdict::Disagree ? b.add1 : b.zip);
            return false;
        }
    }
    return true;
}

// After a transfer: a code and address that disagree are marked, and the guidance line says why.
QString TForm_Main::markPostalAgreement() {
    clearPostalMarks();
    const auto dict = postalDictionary();
    if (!dict)
        return {};
    const Block b = recipientBlock(this);
    const postal::Agreement a = dict->check(sjisOf(b.zip), addressOf(b));
    const QString problem = disagreement(a, b.who);
    if (problem.isEmpty())
        return {};
    setMarked(b.zip, true);
    if (a.verdict == postal::Verdict::Disagree)
        setMarked(b.add1, true);
    Panel_HelpMess->setText(problem);
    return problem;
}

void TForm_Main::clearPostalMarks() {
    setMarked(Edit_Zip, false);
    setMarked(Edit_Add1, false);
}
