// Reactions of the entry window: guidance line, field rules, key map, focus order, choices,
// recipient clear and the two links.
#include "app/form_main.h"

#include "app/maker.h"
#include "app/sjis_text.h"
#include "platform/codepage.h"
#include "text/text_ops.h"
#include "widgets/message_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFocusEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QToolButton>
#include <QUrl>

namespace {

// Virtual key codes of the key map.
constexpr int kEnter = 13;
constexpr int kUp = 38;
constexpr int kF2 = 113;
constexpr int kF3 = 114;
constexpr int kF4 = 115;
constexpr int kF5 = 116;
constexpr int kF6 = 117;
constexpr int kF7 = 118;
constexpr int kF8 = 119;
constexpr int kF9 = 120;
constexpr int kF10 = 121;
constexpr int kF11 = 122;

int virtualKey(const QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return kEnter;
    case Qt::Key_Up:
        return kUp;
    case Qt::Key_F2:
        return kF2;
    case Qt::Key_F3:
        return kF3;
    case Qt::Key_F4:
        return kF4;
    case Qt::Key_F5:
        return kF5;
    case Qt::Key_F6:
        return kF6;
    case Qt::Key_F7:
        return kF7;
    case Qt::Key_F8:
        return kF8;
    case Qt::Key_F9:
        return kF9;
    case Qt::Key_F10:
        return kF10;
    case Qt::Key_F11:
        return kF11;
    default:
        return 0;
    }
}

bool isEnter(const QKeyEvent* e) {
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// Opens a date edit's calendar as a click on its drop-down arrow does: the widget offers no other
// way, and F4 is the key a date picker opens its calendar with.
void openCalendar(QDateEdit* date) {
    QStyleOptionComboBox opt;
    opt.initFrom(date);
    opt.editable = true;
    opt.subControls = QStyle::SC_All;
    const QPoint arrow =
        date->style()
            ->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, date)
            .center();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(arrow), date->mapToGlobal(QPointF(arrow)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(date, &press);
}

} // namespace

void TForm_Main::guard(const std::function<void()>& reaction) {
    mivo::guarded(this, reaction);
}

void TForm_Main::wireFields() {
    using F = TForm_Main;
    m_fields = {
        {Edit_Zip, 16, &F::Edit_ZipEnter, {}},
        {Edit_Add1, 0, &F::Edit_Add1Enter, {}},
        {Edit_Add2, 0, &F::Edit_Add2Enter, {}},
        {Edit_Custo1, 80, &F::Edit_Custo1Enter, {}},
        {Edit_tel, 0, &F::Edit_telEnter, {}},
        {Edit_MyZip, 8, &F::Edit_MyZipEnter, {}},
        {Edit_MyADD1, 0, &F::Edit_MyADD1Enter, {}},
        {Edit_MyADD2, 0, &F::Edit_MyADD2Enter, {}},
        {Edit_My, 80, &F::Edit_MyEnter, {}},
        {Edit_MyTEL, 0, &F::Edit_MyTELEnter, {}},
        {Edit_G1, 24, &F::Edit_G1Enter, {}},
        {Edit_G2, 24, &F::Edit_G1Enter, {}},
        {Edit_G3, 24, &F::Edit_G1Enter, {}},
        {Edit_de_date1, 2, nullptr, {}},
        {Edit_de_date2, 2, nullptr, {}},
    };
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        QLineEdit* e = m_fields[i].edit;
        e->installEventFilter(this);
        connect(e, &QLineEdit::textEdited, this,
                [this, i] { guard([&] { checkUserEdit(m_fields[i]); }); });
        connect(e, &QLineEdit::textChanged, this,
                [this, i] { m_fields[i].before = m_fields[i].edit->text(); });
    }
    connect(Edit_Zip, &QLineEdit::textChanged, this, [this] { guard([&] { Edit_ZipChange(); }); });
    connect(Edit_tel, &QLineEdit::textChanged, this, [this] { guard([&] { Edit_telChange(); }); });

    // Fields of direct half-width input take no input-method composition; the others leave
    // the input method to the user.
    for (QWidget* w :
         std::initializer_list<QWidget*>{Edit_Zip, Edit_tel, Edit_MyZip, Edit_MyTEL, Edit_de_date1,
                                         Edit_de_date2, DateTimePicker_1}) {
        w->setAttribute(Qt::WA_InputMethodEnabled, false);
        w->setInputMethodHints(Qt::ImhPreferLatin | Qt::ImhNoPredictiveText);
    }
    for (QLineEdit* e : DateTimePicker_1->findChildren<QLineEdit*>())
        e->setAttribute(Qt::WA_InputMethodEnabled, false);

    // Key reactions of the controls that have them, Tab for every stop of the focus order.
    for (QWidget* w : std::initializer_list<QWidget*>{DateTimePicker_1, ComboBox_SEL, Memo1,
                                                      CheckBox_My, CheckBox_Date_1, PageControl_My,
                                                      BitBtn_My, BitBtn_SendMail})
        w->installEventFilter(this);
    for (QWidget* w : DateTimePicker_1->findChildren<QWidget*>())
        w->installEventFilter(this);

    connect(BitBtn_CLS, &QToolButton::clicked, this, [this] { guard([&] { BitBtn_CLSClick(); }); });
    connect(BitBtn_SendMail, &QPushButton::clicked, this,
            [this] { guard([&] { BitBtn_SendMailClick(); }); });
    connect(BitBtn_WebHelp, &QToolButton::clicked, this,
            [this] { guard([&] { BitBtn_WebHelpClick(); }); });
    connect(SpeedButton_F2, &QPushButton::clicked, this,
            [this] { guard([&] { SpeedButton_F2Click(); }); });
    connect(SpeedButton_F5, &QPushButton::clicked, this,
            [this] { guard([&] { SpeedButton_F5Click(); }); });
    connect(SpeedButton_F6, &QPushButton::clicked, this,
            [this] { guard([&] { SpeedButton_F6Click(); }); });
    connect(SpeedButton_F7, &QPushButton::clicked, this,
            [this] { guard([&] { SpeedButton_F7Click(); }); });
    connect(SpeedButton_F11, &QPushButton::clicked, this,
            [this] { guard([&] { SpeedButton_F11Click(); }); });

    connect(BitBtn_1, &QToolButton::clicked, this, [this] { guard([&] { BitBtn_1Click(); }); });
    connect(BitBtn_MemoCLS, &QPushButton::clicked, this,
            [this] { guard([&] { BitBtn_MemoCLSClick(); }); });
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { guard([&] { Memo1Change(); }); });

    connect(ComboBox_SEL, &QComboBox::activated, this, [this](int index) {
        if (index != m_slipIndex)
            guard([&] { ComboBox_SELChange(); });
        else if (slipTypeChangeFailed())
            guard([&] { retrySlipTypeRegistration(); });
    });
    connect(BitBtn_PrnSet, &QPushButton::clicked, this,
            [this] { guard([&] { BitBtn_PrnSetClick(); }); });
    connect(BitBtn_PrnSet2, &QPushButton::clicked, this,
            [this] { guard([&] { BitBtn_PrnSet2Click(); }); });

    connect(PageControl_My, &QTabBar::currentChanged, this,
            [this] { guard([&] { PageControl_MyChange(); }); });
    connect(BitBtn_My, &QToolButton::clicked, this, [this] { guard([&] { BitBtn_MyClick(); }); });
    for (QCheckBox* c : {CheckBox_My, CheckBox_Date_1})
        connect(c, &QCheckBox::toggled, this, [this] { guard([&] { CheckBox_MyClick(); }); });
}

void TForm_Main::wireChoices() {
    for (const auto* set : {&m_time6, &m_time7, &m_notice})
        for (QCheckBox* box : *set)
            connect(box, &QCheckBox::toggled, this, [this, box, set](bool ticked) {
                if (ticked)
                    guard([&] { untickOthers(box, *set); });
            });
}

// A ticked box clears the rest of its set; a cleared box changes nothing, so this never
// cascades.
void TForm_Main::untickOthers(QCheckBox* ticked, const std::vector<QCheckBox*>& set) {
    for (QCheckBox* other : set)
        if (other != ticked)
            other->setChecked(false);
}

// ---- guidance ------------------------------------------------------------------------------

void TForm_Main::showGuidance(QLineEdit* edit, const QString& text) {
    Panel_HelpMess->setText(text);
    edit->deselect();
    edit->setCursorPosition(static_cast<int>(edit->text().size()));
}

void TForm_Main::showBesideGuidance(const QString& text) {
    if (m_besideGuidance.isEmpty())
        m_guidanceBefore = Panel_HelpMess->text();
    m_besideGuidance = text;
    Panel_HelpMess->setText(text);
}

void TForm_Main::endBesideGuidance() {
    // Only when nothing has set another guidance meanwhile.
    if (!m_besideGuidance.isEmpty() && Panel_HelpMess->text() == m_besideGuidance)
        Panel_HelpMess->setText(m_guidanceBefore);
    m_besideGuidance.clear();
}

void TForm_Main::Edit_ZipEnter() {
    showGuidance(Edit_Zip, QStringLiteral("お届け先の郵便番号を入力して下さい"));
}
void TForm_Main::Edit_Add1Enter() {
    Edit_Warning();
    showGuidance(Edit_Add1, QStringLiteral("お届け先のおところ①を入力して下さい"));
}
void TForm_Main::Edit_Add2Enter() {
    Edit_Warning();
    showGuidance(Edit_Add2, QStringLiteral("お届け先のおところ②を入力して下さい"));
}
void TForm_Main::Edit_Custo1Enter() {
    showGuidance(Edit_Custo1, QStringLiteral("お届け先のおなまえを入力して下さい"));
}
void TForm_Main::Edit_telEnter() {
    showGuidance(Edit_tel, QStringLiteral("お届け先のでんわを入力して下さい"));
}
void TForm_Main::Edit_G1Enter() {
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (edit != Edit_G2 && edit != Edit_G3)
        edit = Edit_G1;
    showGuidance(edit, QStringLiteral("品名を入力して下さい"));
}
void TForm_Main::Edit_MyZipEnter() {
    showGuidance(Edit_MyZip, QStringLiteral("ご依頼主の郵便番号を入力して下さい"));
}
void TForm_Main::Edit_MyADD1Enter() {
    showGuidance(Edit_MyADD1, QStringLiteral("ご依頼主のおところ①を入力して下さい"));
}
void TForm_Main::Edit_MyADD2Enter() {
    showGuidance(Edit_MyADD2, QStringLiteral("ご依頼主のおところ②を入力して下さい"));
}
void TForm_Main::Edit_MyEnter() {
    showGuidance(Edit_My, QStringLiteral("ご依頼主のおなまえを入力して下さい"));
}
void TForm_Main::Edit_MyTELEnter() {
    showGuidance(Edit_MyTEL, QStringLiteral("ご依頼主のでんわを入力して下さい"));
}

void TForm_Main::Edit_Warning() {
    if (mivo::sjisLength(Edit_Add1->text()) > 40)
        Label_Warning->setText(
            QStringLiteral("警告:おところ①の文字数が多すぎます。　おところ②へ分割してください"));
    else
        Label_Warning->clear();
}

void TForm_Main::Edit_Cls() {
    Label_Warning->clear();
    Edit_Zip->clear();
    Edit_Add1->clear();
    Edit_Add2->clear();
    Edit_Custo1->clear();
    Edit_tel->clear();
}

void TForm_Main::BitBtn_CLSClick() {
    if (mivo::MessageBox::ask(this, QStringLiteral("お届け先をクリアますか?")))
        Edit_Cls();
}

// ---- field rules ---------------------------------------------------------------------------

// A user edit that brings a character code page 932 cannot hold is undone and named in the
// guidance line; one that runs past the byte limit keeps what fits.
void TForm_Main::checkUserEdit(Field& field) {
    QLineEdit* e = field.edit;
    const bool halfWidth = e == Edit_Zip || e == Edit_tel;
    auto measure = [halfWidth](const QString& text) {
        if (!halfWidth)
            return mivo::sjisLength(text);
        try {
            return static_cast<int>(text::ZenToHan(mivo::toSjis(text)).size());
        } catch (const cp932::UnencodableError&) {
            return mivo::sjisLength(text);
        }
    };
    const auto outcome = mivo::applyFieldRules(field.before, e->text(), e->cursorPosition(),
                                               field.limitBytes, measure);
    if (!outcome)
        return;
    e->setText(outcome->text);
    e->setCursorPosition(outcome->cursor);
    if (outcome->refused) {
        const QString ch = QString::fromUcs4(&*outcome->refused, 1);
        Panel_HelpMess->setText(
            QStringLiteral("「%1」(%2) は送り状に使えない文字です")
                .arg(ch, QString::fromStdString(cp932::describe(*outcome->refused))));
    } else {
        QApplication::beep();
    }
}

void TForm_Main::toHalfWidth(QLineEdit* edit) {
    const QString text = edit->text();
    std::string sjis;
    try {
        sjis = mivo::toSjis(text);
    } catch (const cp932::UnencodableError&) {
        return; // refused at entry; only a program-set text can hold one
    }
    const std::string half = text::ZenToHan(sjis);
    if (half == sjis)
        return; // writing back an unchanged text would only raise another change
    const int cursor = edit->cursorPosition();
    const QString converted = mivo::fromSjis(half);
    const QString head = mivo::fromSjis(text::ZenToHan(mivo::toSjis(text.left(cursor))));
    edit->setText(converted);
    edit->setCursorPosition(static_cast<int>(std::min(head.size(), converted.size())));
}

void TForm_Main::SpeedButton_ZIP2Click() {
    toHalfWidth(Edit_Zip);
}
void TForm_Main::SpeedButton_TEL2Click() {
    toHalfWidth(Edit_tel);
}
void TForm_Main::Edit_ZipChange() {
    SpeedButton_ZIP2Click();
}
void TForm_Main::Edit_telChange() {
    SpeedButton_TEL2Click();
}

// ---- key map and focus order ----------------------------------------------------------------

bool TForm_Main::FormKeyDown(int key) {
    switch (key) {
    case kF2:
        SpeedButton_F2Click();
        return true;
    case kUp:
        focusNext(QApplication::focusWidget(), false);
        return true;
    case kF5:
        SpeedButton_F5Click();
        return true;
    case kF6:
        SpeedButton_F6Click();
        return true;
    case kF7:
        SpeedButton_F7Click();
        return true;
    case kF8:
        SpeedButton_F8Click();
        return true;
    case kF9:
        SpeedButton_F9Click();
        return true;
    case kF10:
        SpeedButton_F10Click();
        return true;
    case kF3:
    case kF4:
        // The postal keys, only while the dictionary is there; otherwise left to the control.
        if (!SpeedButton_F3->isEnabled())
            return false;
        key == kF3 ? SpeedButton_F3Click() : SpeedButton_F4Click();
        return true;
    case kF11:
        SpeedButton_F11Click();
        return true;
    case kEnter:
        focusNext(QApplication::focusWidget(), true);
        return true;
    default:
        return false;
    }
}

bool TForm_Main::Edit_ZipKeyDown(int key) {
    if (key == kUp)
        return true; // the first field: Up goes nowhere
    return FormKeyDown(key);
}

bool TForm_Main::Edit_TELKeyDown(int key) {
    if (key == kEnter) {
        // Straight to the goods, over the dates, notice and time slots.
        Edit_G1->setFocus(Qt::TabFocusReason);
        return true;
    }
    return FormKeyDown(key);
}

bool TForm_Main::Edit_G2KeyDown(int key) {
    return FormKeyDown(key);
}

bool TForm_Main::hasEntryReaction(const QWidget* w) const {
    return w == Memo1 || std::any_of(m_fields.begin(), m_fields.end(),
                                     [w](const Field& f) { return f.edit == w && f.enter; });
}

void TForm_Main::runEntryReaction(const QWidget* w) {
    if (w == Memo1) {
        Memo1Enter();
        return;
    }
    for (const Field& f : m_fields)
        if (f.edit == w && f.enter)
            (this->*f.enter)();
}

// After a question answered No the focus goes to a field as an entry into it. A real message
// box has taken the activation: the focus then comes back with the window's activation, which
// must count as the entry this time.
void TForm_Main::enterAfterQuestion(QWidget* field) {
    field->setFocus(Qt::OtherFocusReason);
    if (field->hasFocus()) {
        m_enterOnReturn = nullptr;
        runEntryReaction(field); // the focus may not have moved at all
    } else {
        m_enterOnReturn = field;
    }
}

void TForm_Main::focusNext(QWidget* from, bool forward) {
    const auto indexOf = [this](const QWidget* w) {
        return static_cast<int>(std::find(m_focusOrder.begin(), m_focusOrder.end(), w) -
                                m_focusOrder.begin());
    };
    const int n = static_cast<int>(m_focusOrder.size());
    // A part of a control (the date edit's line) stands for the control. The transfer panel
    // has no stop of its own but its place between the lower panel and the sender panel, so
    // Tab from the memo goes on to the sender tabs.
    while (from && from != Panel3 && indexOf(from) == n)
        from = from->parentWidget();
    int i = from == Panel3 ? indexOf(PageControl_My) - (forward ? 1 : 0)
            : from         ? indexOf(from)
                           : (forward ? -1 : n);
    for (int step = 0; step < n; ++step) {
        i = ((forward ? i + 1 : i - 1) % n + n) % n;
        QWidget* w = m_focusOrder[i];
        if (w->isEnabled() && w->isVisibleTo(this) && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

bool TForm_Main::focusNextPrevChild(bool next) {
    focusNext(QApplication::focusWidget(), next);
    return true;
}

// Which key-down reaction a control has; the window itself and the fields without their own
// take the form's.
bool TForm_Main::dispatchKey(QWidget* target, int key) {
    if (target == DateTimePicker_1 && key == kF4) {
        openCalendar(DateTimePicker_1); // the date picker's own key; 〒検索 has F4 elsewhere
        return true;
    }
    if (target == Edit_Zip)
        return Edit_ZipKeyDown(key);
    if (target == Edit_tel)
        return Edit_TELKeyDown(key);
    if (target == Edit_G2)
        return Edit_G2KeyDown(key);
    return FormKeyDown(key);
}

void TForm_Main::keyPressEvent(QKeyEvent* event) {
    // Keys ignored by a control rise to here; only keys typed with no control focused are ours.
    QWidget* focus = QApplication::focusWidget();
    if ((focus == nullptr || focus == this) && dispatchKey(this, virtualKey(event)))
        return;
    QWidget::keyPressEvent(event);
}

bool TForm_Main::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w)
        return false;

    if (w == ComboBox1 || w == ComboBox2 || w == ComboBox3) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
            return true;
        default:
            return false;
        }
    }

    if (event->type() == QEvent::InputMethodQuery && !w->testAttribute(Qt::WA_InputMethodEnabled)) {
        // A line edit tells the input method it takes composition whatever its attribute says,
        // and an input method in Hiragana would then swallow the keys of a direct field.
        auto* query = static_cast<QInputMethodQueryEvent*>(event);
        if (query->queries() & Qt::ImEnabled) {
            static_cast<QObject*>(w)->event(event);
            query->setValue(Qt::ImEnabled, false);
            return true;
        }
        return false;
    }

    if (event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Coming back from another window or a popup is no entry into the field, unless it is
        // the return from a question that sent the focus there.
        if (reason == Qt::ActiveWindowFocusReason && w == m_enterOnReturn) {
            m_enterOnReturn = nullptr;
        } else if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
            return false;
        }
        if (w == Memo1) {
            guard([&] { Memo1Enter(); });
            return false;
        }
        if (hasEntryReaction(w)) {
            static_cast<QObject*>(w)->event(event); // let the edit settle its own caret first
            guard([&] { runEntryReaction(w); });
            return true;
        }
        return false;
    }

    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);

    if (w == Memo1)
        return false; // the memo has no key reactions
    QWidget* control = w;
    if (w->parentWidget() == DateTimePicker_1)
        control = DateTimePicker_1;

    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        focusNext(control, !back);
        return true;
    }

    const bool hasKeyDown = control != ComboBox_SEL && control != CheckBox_My &&
                            control != CheckBox_Date_1 && control != PageControl_My &&
                            control != BitBtn_My && control != BitBtn_SendMail;
    if (hasKeyDown) {
        // A reaction that failed has used its key all the same: passed on, it would rise to
        // the control around this one and run the reaction again.
        bool used = true;
        guard([&] { used = dispatchKey(control, virtualKey(key)); });
        if (used)
            return true;
    }

    // Character filters.
    if (control == Edit_de_date1 || control == Edit_de_date2) {
        if (key->key() == Qt::Key_Backspace || isEnter(key))
            return isEnter(key);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false; // shortcuts: pasted text is not filtered
        const QString text = key->text();
        // No character: caret movement; Delete, which arrives with the character U+007F.
        if (text.isEmpty() || text.at(0).unicode() < 0x20 || text.at(0).unicode() == 0x7F)
            return false;
        return !(text.size() == 1 && text.at(0) >= u'0' && text.at(0) <= u'9');
    }
    if (control == ComboBox_SEL || hasKeyDown)
        return isEnter(key); // Enter never types into a field nor sounds the error beep
    return false;
}

// ---- links ---------------------------------------------------------------------------------

void TForm_Main::BitBtn_SendMailClick() {
    QDesktopServices::openUrl(QUrl(mivo::maker::mailLink()));
}

void TForm_Main::BitBtn_WebHelpClick() {
    QDesktopServices::openUrl(QUrl(mivo::maker::webAddress()));
}
