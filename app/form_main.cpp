// Construction of the entry window: every control at its place, with its name, caption, font,
// colour and tooltip. The reactions live in the other form_main_*.cpp files.
#include "app/form_main.h"
#include "app/history_desk.h"

#include "app/maker.h"
#include "printer/form_slip97yprn.h"
#include "printer/mv_printers.h"
#include "slip/slip_types.h"
#include "widgets/message_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTabBar>
#include <QToolButton>

namespace {

// Font family behind nearly every font built below; face() sizes fonts in pixels, so text matches
// the fixed pixel geometry of the controls it sits in.
const QString kGothic = QStringLiteral("ＭＳ Ｐゴシック");
// Grey is used for the sender panel's captions and the text of its fields; navy for the printer
// group's button captions and its two offset labels.
const QColor kGrey(128, 128, 128);
const QColor kNavy(0, 0, 128);

// Builds a font of the given family at an exact pixel size, not a point size, and bold only when
// asked.
QFont face(const QString& family, int pixels, bool bold = false) {
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// Sets the object name and returns the same pointer with its own type W, so it can wrap a
// new-expression and the result can be stored in a typed member without a cast.
template <typename W> W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Every panel spans the full 681-pixel width given to the window by setFixedSize, and panels are
// stacked by their y and height: 0+130, 130+157, 287+141 and 428+147 end at 575, where the
// guidance line starts.
QFrame* panel(QWidget* parent, const char* name, int y, int height) {
    auto* p = named(new QFrame(parent), name);
    p->setGeometry(0, y, 681, height);
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Raised);
    return p;
}

// With no width the label is sized to its text and only moved, so h is used only when w is given;
// caption(p, text, 540, 22), for example, fits the label to its caption.
QLabel* caption(QWidget* parent, const QString& text, int x, int y, int w = -1, int h = -1) {
    auto* l = new QLabel(text, parent);
    if (w < 0) {
        l->adjustSize();
        l->move(x, y);
    } else {
        l->setGeometry(x, y, w, h);
    }
    return l;
}

// The caption boxes in front of the recipient fields.
QLabel* captionBox(QWidget* parent, const QString& text, int y) {
    // A caption box is 74 wide from x 40, so it ends at 114, where the recipient fields built by
    // edit() begin.
    auto* l = caption(parent, text, 40, y, 74, 24);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Raised);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// The default height of 24 equals the row step of the recipient panel (25, 49, 73, 97, 121), so
// those rows touch without a gap.
QLineEdit* edit(QWidget* parent, const char* name, int x, int y, int w, int h = 24) {
    auto* e = named(new QLineEdit(parent), name);
    e->setGeometry(x, y, w, h);
    return e;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text, int x, int y, int w,
                    int h) {
    auto* c = named(new QCheckBox(text, parent), name);
    c->setGeometry(x, y, w, h);
    return c;
}

// 39 x 39 image button with its caption beneath; never a tab stop.
QToolButton* imageButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon,
                         const QString& text, int x, int y) {
    auto* b = named(new QToolButton(parent), name);
    b->setGeometry(x, y, 39, 39);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setIconSize(QSize(28, 28));
    // The text is kept on the button but not drawn, since the style is icon only; callers place a
    // separate caption label beside or beneath the button.
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// A function key's caption is drawn smaller when it is wider than the 55-pixel key, so that a
// caption of five characters ("プレビュー", "次の送り状") stays whole.
class FunctionKey : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    // A 55-pixel key leaves room = 49. A caption that fits is painted the usual way. Otherwise the
    // font shrinks one pixel at a time until the caption fits or the size reaches 9. At 9 pixels a
    // caption may still be wider than the room.
    void paintEvent(QPaintEvent* event) override {
        QStyleOptionButton opt;
        initStyleOption(&opt);
        const int room = width() - 6;
        QFont f = font();
        if (QFontMetrics(f).horizontalAdvance(opt.text) <= room) {
            QPushButton::paintEvent(event);
            return;
        }
        while (f.pixelSize() > 9 && QFontMetrics(f).horizontalAdvance(opt.text) > room)
            f.setPixelSize(f.pixelSize() - 1);
        QStylePainter p(this);
        p.setFont(f);
        // The style lays out the caption from the option's metrics, so they must describe the
        // shrunk font and not the button's own font.
        opt.fontMetrics = QFontMetrics(f);
        p.drawControl(QStyle::CE_PushButton, opt);
    }
};

// The guidance line: a text wider than the line is drawn smaller, and on two lines when even
// the smallest size does not hold it, so that no part of a message is cut off.
class GuidanceLine : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override {
        // The room is the contents rectangle less the label's indent on both sides; Panel_HelpMess
        // sets an indent of 6, so 12 pixels are taken from its width.
        const QRect room = contentsRect().adjusted(indent(), 0, -indent(), 0);
        QFont f = font();
        if (QFontMetrics(f).horizontalAdvance(text()) <= room.width()) {
            QLabel::paintEvent(event);
            return;
        }
        // The floor here is 11 pixels, and the check after the loop finds whether the text still
        // overflows at that size; only then is word wrap added, so a text that fits on one line is
        // never wrapped.
        while (f.pixelSize() > 11 && QFontMetrics(f).horizontalAdvance(text()) > room.width())
            f.setPixelSize(f.pixelSize() - 1);
        int flags = Qt::AlignLeft | Qt::AlignVCenter;
        if (QFontMetrics(f).horizontalAdvance(text()) > room.width())
            flags |= Qt::TextWordWrap;
        QPainter p(this);
        // This path does its own painting instead of calling QLabel's, so the frame must be drawn
        // here; the background is already filled because buildBottom turns on autoFillBackground.
        drawFrame(&p);
        p.setFont(f);
        // The pen comes from the palette's WindowText, which buildBottom sets to the tooltip text
        // colour, so shrunk and normal texts look the same.
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(room, flags, text());
    }
};

// Only the ButtonText role is changed; the button keeps the rest of its palette.
void navyCaption(QPushButton* b) {
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, kNavy);
    b->setPalette(p);
}

} // namespace

// The builders run in a set order. wireFields installs filters and connections on controls that
// the build steps create. wireChoices and buildFocusOrder read m_time6, m_time7 and m_notice,
// which buildTimeGroups fills. The printer dialog takes the offset labels and combo boxes, so it
// is created only after they exist.
TForm_Main::TForm_Main(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form_Main"));
    setWindowTitle(QStringLiteral("mivo　送り状印刷　< ゆうパック　> ver1.10"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(681, 649);
    setFont(face(kGothic, 16));

    buildTransferPanel();
    buildSmartTransferButton();
    buildRecipientPanel();
    buildSenderPanel();
    buildLowerPanel();
    buildBottom();
    buildNextButtons();
    wireFields();
    wireChoices();
    buildFocusOrder();
    // Label_PrinterIndex and Label_CurrentDir are passed by address, while the other four controls
    // are passed as pointers.
    Form_SLIP97YPrn = new TForm_SLIP97YPrn({Label_Prn_Top, Label_Prn_Left, ComboBox_SEL, ComboBox1,
                                            &Label_PrinterIndex, &Label_CurrentDir},
                                           this);
    connect(Form_SLIP97YPrn, &TForm_SLIP97YPrn::calibrationSheetRequested, this,
            [this] { mivo::guarded(Form_SLIP97YPrn, [this] { printCalibrationSheet(); }); });
    wirePreview();

    // The printers are looked at anew when the program becomes active again; the print server
    // notice follows each look when it ends.
    SetPrinterLookObserver([this] {
        // The notice is shown only while m_shown is set, so a printer look that ends before that
        // flag is set shows no notice.
        if (m_shown)
            showPrintServerNotice();
    });

    // If there is no primary screen the window keeps its default place. Otherwise it is centred on
    // the available area: for an area of 1920 by 1040 at the origin, the centre (959, 519) minus
    // the window's own centre (340, 324) moves it to (619, 195).
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
}

void TForm_Main::buildTransferPanel() {
    Panel3 = panel(this, "Panel3", 0, 130);
    Memo1 = named(new QPlainTextEdit(Panel3), "Memo1");
    Memo1->setGeometry(6, 2, 474, 108);
    Memo1->setFont(face(kGothic, 13));
    // With no wrapping, each pasted line stays on a line of its own in the memo.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The memo is never a stop of m_focusOrder. Tab inside it changes focus, and
    // focusNextPrevChild then climbs from the memo to Panel3, and focusNext continues from the
    // sender tabs.
    Memo1->setFocusPolicy(Qt::ClickFocus);
    Memo1->setTabChangesFocus(true);
    Memo1->setToolTip(
        QStringLiteral("ここにお届け先の住所、お名前等のテキストを貼り付けると、"
                       "お届け先欄に転送が可能です　(15行以内に収まるようにして下さい)"));
    // The caption beneath the memo has the memo's x and width of 474, so the two line up.
    auto* below = caption(
        Panel3,
        QStringLiteral(
            "↑↑ここクリップボードから貼り付けが、可能です　(　15行以内に収めてください　)↑↑"),
        6, 112, 474, 15);
    below->setFont(face(kGothic, 12));

    BitBtn_1 = imageButton(Panel3, "BitBtn_1", QStyle::SP_ArrowDown, QStringLiteral("テキスト転送"),
                           496, 12);
    BitBtn_1->setToolTip(QStringLiteral("お届け先にテキストデータを転送します"));
    // The visible caption starts at 540, five pixels past the button's right edge at 496 + 39 =
    // 535.
    caption(Panel3, QStringLiteral("テキスト転送"), 540, 22);

    // A small image button; its caption stands beside it.
    BitBtn_MemoCLS = named(new QPushButton(Panel3), "BitBtn_MemoCLS");
    // This is half the height of the other image buttons, so the caption label at y 76 sits level
    // with it.
    BitBtn_MemoCLS->setGeometry(496, 74, 39, 21);
    BitBtn_MemoCLS->setIcon(Panel3->style()->standardIcon(QStyle::SP_DialogDiscardButton));
    BitBtn_MemoCLS->setIconSize(QSize(16, 16));
    BitBtn_MemoCLS->setFocusPolicy(Qt::NoFocus);
    caption(Panel3, QStringLiteral("Memoｸﾘｱ"), 540, 76);
    BitBtn_MemoCLS->setToolTip(QStringLiteral("メモをクリアします"));
}

void TForm_Main::buildRecipientPanel() {
    Panel1 = panel(this, "Panel1", 130, 157);
    caption(Panel1, QStringLiteral("お届け先"), 6, 4)->setFont(face(kGothic, 16, true));

    captionBox(Panel1, QStringLiteral("郵便番号"), 25);
    captionBox(Panel1, QStringLiteral("おところ①"), 49);
    captionBox(Panel1, QStringLiteral("おところ②"), 73);
    captionBox(Panel1, QStringLiteral("おなまえ"), 97);
    captionBox(Panel1, QStringLiteral("でんわ"), 121);
    // The zip field ends at 114 + 103 = 217, and Label_Warning starts just after it at 220 on the
    // same row.
    Edit_Zip = edit(Panel1, "Edit_Zip", 114, 25, 103);
    Edit_Add1 = edit(Panel1, "Edit_Add1", 114, 49, 440);
    Edit_Add2 = edit(Panel1, "Edit_Add2", 114, 73, 440);
    Edit_Custo1 = edit(Panel1, "Edit_Custo1", 114, 97, 360);
    Edit_tel = edit(Panel1, "Edit_tel", 114, 121, 140);

    // Red text on this label comes from Edit_Warning, which fills it when おところ① measures over 40
    // Shift-JIS bytes and clears it otherwise.
    Label_Warning = named(new QLabel(Panel1), "Label_Warning");
    Label_Warning->setGeometry(220, 31, 455, 15);
    Label_Warning->setFont(face(kGothic, 13));
    QPalette red = Label_Warning->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label_Warning->setPalette(red);

    // The button spans y 60 to 99, and its caption label is placed beneath it at 101.
    BitBtn_CLS = imageButton(Panel1, "BitBtn_CLS", QStyle::SP_DialogResetButton,
                             QStringLiteral("お届け先ｸﾘｱ"), 600, 60);
    caption(Panel1, QStringLiteral("お届け先ｸﾘｱ"), 580, 101, 90, 14)->setFont(face(kGothic, 12));
}

void TForm_Main::buildSenderPanel() {
    Panel_My = panel(this, "Panel_My", 287, 141);
    CheckBox_My = checkBox(Panel_My, "CheckBox_My", QStringLiteral("ご依頼主"), 6, 2, 100, 19);
    // The sender box starts ticked; each toggle of it runs CheckBox_MyClick through wireFields.
    CheckBox_My->setChecked(true);
    CheckBox_My->setToolTip(QStringLiteral("チェックをはずすとご依頼主を印字しません"));

    PageControl_My = named(new QTabBar(Panel_My), "PageControl_My");
    PageControl_My->setFont(face(kGothic, 10));
    // Ten tabs share the strip's width: narrow padding keeps them all in view.
    PageControl_My->setStyleSheet(QStringLiteral(
        "QTabBar::tab { padding: 1px 4px; border: 1px solid #a0a0a0; border-bottom: none;"
        " background: #e4e4e4; } QTabBar::tab:selected { background: white; }"));
    PageControl_My->setDrawBase(false);
    // Tabs keep their own width instead of stretching. If all ten still do not fit in the
    // 560-pixel strip, scroll buttons appear.
    PageControl_My->setExpanding(false);
    PageControl_My->setUsesScrollButtons(true);
    for (int i = 1; i <= 10; ++i)
        PageControl_My->addTab(QStringLiteral("依頼主%1").arg(i));
    PageControl_My->setGeometry(114, 1, 560, 19);
    PageControl_My->setToolTip(
        QStringLiteral("依頼主番号ごとに登録してください。　登録後切り替えが可能になります。"));

    const QFont small = face(kGothic, 15);
    // Grey captions span x 40 to 112, two pixels before the sender fields at 114.
    auto greyCaption = [&](const QString& text, int y) {
        QLabel* l = caption(Panel_My, text, 40, y, 72, 22);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, kGrey);
        l->setPalette(p);
        l->setFont(small);
    };
    greyCaption(QStringLiteral("郵便番号"), 24);
    greyCaption(QStringLiteral("おところ"), 46);
    // The second address row at y 68 has no caption of its own; the caption at 46 stands for both
    // address rows.
    greyCaption(QStringLiteral("おなまえ"), 90);
    greyCaption(QStringLiteral("でんわ"), 112);
    // Sender rows are 22 pixels apart, against 24 in the recipient panel, so five rows fit in the
    // shorter panel.
    Edit_MyZip = edit(Panel_My, "Edit_MyZip", 114, 24, 78, 22);
    Edit_MyADD1 = edit(Panel_My, "Edit_MyADD1", 114, 46, 440, 22);
    Edit_MyADD2 = edit(Panel_My, "Edit_MyADD2", 114, 68, 440, 22);
    Edit_My = edit(Panel_My, "Edit_My", 114, 90, 360, 22);
    Edit_MyTEL = edit(Panel_My, "Edit_MyTEL", 114, 112, 140, 22);
    for (QLineEdit* e : {Edit_MyZip, Edit_MyADD1, Edit_MyADD2, Edit_My, Edit_MyTEL}) {
        e->setFont(small);
        QPalette p = e->palette();
        p.setColor(QPalette::Text, kGrey);
        e->setPalette(p);
    }

    BitBtn_My = imageButton(Panel_My, "BitBtn_My", QStyle::SP_DialogSaveButton,
                            QStringLiteral("ご依頼主登録"), 600, 50);
    BitBtn_My->setFocusPolicy(Qt::StrongFocus); // the last stop of the focus order
    BitBtn_My->setToolTip(QStringLiteral("ご依頼主を保存します"));
    caption(Panel_My, QStringLiteral("ご依頼主登録"), 580, 91, 90, 14)->setFont(face(kGothic, 12));
}

void TForm_Main::buildLowerPanel() {
    Panel4 = panel(this, "Panel4", 428, 147);

    CheckBox_Date_1 = checkBox(Panel4, "CheckBox_Date_1", QStringLiteral("日付"), 315, 5, 49, 17);
    CheckBox_Date_1->setFont(face(kGothic, 13));
    // The date box starts ticked, and the date picker beside it shows dates as yyyy/MM/dd.
    CheckBox_Date_1->setChecked(true);
    CheckBox_Date_1->setToolTip(QStringLiteral("チェックをはずすと日付を印字しません"));

    DateTimePicker_1 = named(new QDateEdit(Panel4), "DateTimePicker_1");
    DateTimePicker_1->setGeometry(364, 2, 105, 22);
    DateTimePicker_1->setFont(face(kGothic, 13));
    DateTimePicker_1->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    // F4 on this picker opens the calendar by a simulated click on its arrow, through openCalendar
    // in dispatchKey.
    DateTimePicker_1->setCalendarPopup(true);

    GroupBox_Notice = named(new QGroupBox(QStringLiteral("お届け通知"), Panel4), "GroupBox_Notice");
    GroupBox_Notice->setGeometry(469, 0, 94, 25);
    GroupBox_Notice->setFont(face(kGothic, 10));
    CheckBox_n1 = checkBox(GroupBox_Notice, "CheckBox_n1", QStringLiteral("必要"), 4, 11, 44, 13);
    // These two boxes form m_notice; wireChoices unticks the other when one is ticked, and both
    // may be unticked.
    CheckBox_n2 = checkBox(GroupBox_Notice, "CheckBox_n2", QStringLiteral("不要"), 48, 11, 44, 13);
    for (QCheckBox* c : {CheckBox_n1, CheckBox_n2})
        c->setFont(face(kGothic, 11));
    CheckBox_n1->setToolTip(QStringLiteral("ﾁｪｯｸをつけると、○を印字します"));

    caption(Panel4, QStringLiteral("配達希望日"), 570, 8, 56, 14)->setFont(face(kGothic, 11));
    // Each of the two delivery-date edits has a two-byte limit in wireFields, and the event filter
    // lets only single digits be typed into them.
    Edit_de_date1 = edit(Panel4, "Edit_de_date1", 626, 1, 23, 22);
    Edit_de_date2 = edit(Panel4, "Edit_de_date2", 651, 1, 23, 22);

    caption(Panel4, QStringLiteral("品名"), 330, 28)->setFont(face(kGothic, 16, true));
    // The three goods lines each have a 24-byte limit in wireFields, and all three share
    // Edit_G1Enter for their entry reaction.
    Edit_G1 = edit(Panel4, "Edit_G1", 364, 25, 230, 22);
    Edit_G2 = edit(Panel4, "Edit_G2", 364, 48, 230, 22);
    Edit_G3 = edit(Panel4, "Edit_G3", 364, 72, 230, 22);
    Edit_G1->setToolTip(QStringLiteral("30文字入力可"));

    buildPrinterGroup();

    BitBtn_WebHelp = imageButton(Panel4, "BitBtn_WebHelp", QStyle::SP_MessageBoxQuestion,
                                 QStringLiteral("Web"), 610, 25);
    BitBtn_SendMail = named(new QPushButton(QStringLiteral("E-Mail"), Panel4), "BitBtn_SendMail");
    BitBtn_SendMail->setGeometry(601, 93, 60, 20);
    BitBtn_SendMail->setFont(face(kGothic, 12));
    BitBtn_SendMail->setFocusPolicy(Qt::StrongFocus);
    BitBtn_SendMail->setToolTip(mivo::maker::supportAddress());

    // Created last so that the shown time-slot group lies above the link buttons it covers.
    buildTimeGroups();

    ComboBox_FontSize = named(new QComboBox(Panel4), "ComboBox_FontSize");
    ComboBox_FontSize->addItems({QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12")});
    // Index 1 selects "11", the middle of the three sizes.
    ComboBox_FontSize->setCurrentIndex(1);
    ComboBox_FontSize->hide();
}

void TForm_Main::buildPrinterGroup() {
    GroupBox1 = named(new QGroupBox(QStringLiteral("プリンタセット"), Panel4), "GroupBox1");
    GroupBox1->setGeometry(12, 7, 285, 130);
    GroupBox1->setFont(face(kGothic, 12));

    // The three printer lines are 20 pixels apart (14, 34, 54). The form's event filter drops
    // presses, double clicks, wheel turns and key presses on them, so only code changes what they
    // show.
    auto line = [&](const char* name, int y) {
        auto* c = named(new QComboBox(GroupBox1), name);
        c->setGeometry(6, y, 271, 21);
        c->setFocusPolicy(Qt::NoFocus);
        c->setFont(face(kGothic, 12));
        QPalette p = c->palette();
        // The edit area takes the button colour to set these lines apart from ComboBox_SEL, which
        // stays editable.
        p.setColor(QPalette::Base, p.color(QPalette::Button));
        c->setPalette(p);
        c->installEventFilter(this); // read-only: no popup, no wheel
        return c;
    };
    ComboBox1 = line("ComboBox1", 14);
    ComboBox2 = line("ComboBox2", 34);
    ComboBox3 = line("ComboBox3", 54);

    // caption() gives no object name, so it is wrapped in named() here.
    Label13 = named(caption(GroupBox1, QStringLiteral("用紙選択"), 5, 82), "Label13");
    ComboBox_SEL = named(new QComboBox(GroupBox1), "ComboBox_SEL");
    ComboBox_SEL->setGeometry(66, 76, 210, 23);
    ComboBox_SEL->setFocusPolicy(Qt::StrongFocus);
    // Each slip type's UTF-8 bytes become one item, in the order slipTypes() returns them.
    // Choosing a different index runs ComboBox_SELChange; choosing the current one again retries
    // registration only after a failed change.
    for (const auto& t : slip::slipTypes())
        ComboBox_SEL->addItem(QString::fromUtf8(t.utf8.data(), qsizetype(t.utf8.size())));

    BitBtn_PrnSet2 =
        named(new QPushButton(QStringLiteral("余白調整"), GroupBox1), "BitBtn_PrnSet2");
    BitBtn_PrnSet2->setGeometry(6, 104, 74, 22);
    BitBtn_PrnSet2->setToolTip(QStringLiteral("印刷する用紙の上余白、左余白を調整します"));
    BitBtn_PrnSet = named(new QPushButton(QStringLiteral("セットするプリンタを登録"), GroupBox1),
                          "BitBtn_PrnSet");
    BitBtn_PrnSet->setGeometry(115, 104, 161, 22);
    BitBtn_PrnSet->setToolTip(QStringLiteral("送り状ごとに使用にするプリンタをセットします"));
    for (QPushButton* b : {BitBtn_PrnSet2, BitBtn_PrnSet}) {
        b->setFocusPolicy(Qt::NoFocus);
        navyCaption(b);
    }

    // Offset labels sit at x 82, in the gap between 余白調整, which ends at 80, and the register
    // button, which starts at 115; the two rows at 103 and 114 are each 11 pixels high.
    auto offset = [&](const char* name, int y) {
        auto* l = named(new QLabel(GroupBox1), name);
        l->setGeometry(82, y, 32, 11);
        l->setFont(face(QStringLiteral("Verdana"), 11));
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, kNavy);
        l->setPalette(p);
        return l;
    };
    Label_Prn_Top = offset("Label_Prn_Top", 103);
    Label_Prn_Left = offset("Label_Prn_Left", 114);
}

void TForm_Main::buildTimeGroups() {
    // Both groups start hidden at the same x, overlapping the link buttons.
    auto group = [&](const char* name, int top, int height) {
        auto* g = named(new QGroupBox(QStringLiteral("ご希望時間帯"), Panel4), name);
        g->setGeometry(596, top, 80, height);
        g->setFont(face(kGothic, 10));
        g->setAutoFillBackground(true); // it covers the link buttons beneath
        g->hide();
        return g;
    };
    // Captions, names and tops are read by the same index, and the loop runs over the captions.
    // Names and tops must hold at least that many entries, and there must be at least one caption
    // for front() to work.
    auto boxes = [&](QGroupBox* g, const auto& captions, const auto& names, const auto& tops) {
        std::vector<QCheckBox*> set;
        for (std::size_t i = 0; i < captions.size(); ++i) {
            const QString text =
                QString::fromUtf8(captions[i].data(), qsizetype(captions[i].size()));
            QCheckBox* c = checkBox(g, names[i], text, 6, tops[i], 72, 13);
            c->setFont(face(kGothic, 11));
            set.push_back(c);
        }
        set.front()->setToolTip(QStringLiteral("ﾁｪｯｸをつけると、○を印字します"));
        return set;
    };

    // The first box goes below the caption, which takes more height here than the boxes' 10
    // and 12 leave it; the seven-slot group grows into the room the panel has below it.
    GroupBox_Time6 = group("GroupBox_Time6", 24, 97);
    static constexpr std::array<const char*, 6> names6 = {
        "CheckBox_t1", "CheckBox_t2", "CheckBox_t3", "CheckBox_t4", "CheckBox_t5", "CheckBox_t6"};
    // Boxes of 13 pixels stacked every 13 in the six-slot group and every 12 in the seven-slot
    // group; the last box of seven ends at 88 + 13 = 101, inside the group's 105.
    static constexpr std::array<int, 6> tops6 = {16, 29, 42, 55, 68, 81};
    m_time6 = boxes(GroupBox_Time6, slip::kTimeSlots6, names6, tops6);
    // Commas join the assignments; the named members and the vector point to the same boxes.
    CheckBox_t1 = m_time6[0], CheckBox_t2 = m_time6[1], CheckBox_t3 = m_time6[2];
    CheckBox_t4 = m_time6[3], CheckBox_t5 = m_time6[4], CheckBox_t6 = m_time6[5];

    GroupBox_Time7 = group("GroupBox_Time7", 23, 105);
    static constexpr std::array<const char*, 7> names7 = {
        "CheckBox_t71", "CheckBox_t72", "CheckBox_t73", "CheckBox_t74",
        "CheckBox_t75", "CheckBox_t76", "CheckBox_t77"};
    static constexpr std::array<int, 7> tops7 = {16, 28, 40, 52, 64, 76, 88};
    m_time7 = boxes(GroupBox_Time7, slip::kTimeSlots7, names7, tops7);
    CheckBox_t71 = m_time7[0], CheckBox_t72 = m_time7[1], CheckBox_t73 = m_time7[2];
    CheckBox_t74 = m_time7[3], CheckBox_t75 = m_time7[4], CheckBox_t76 = m_time7[5];
    CheckBox_t77 = m_time7[6];

    // The third exclusive set of wireChoices; it is filled here with the time sets so that all
    // three exist before wireChoices runs.
    m_notice = {CheckBox_n1, CheckBox_n2};
}

void TForm_Main::buildBottom() {
    Panel_HelpMess = named(new GuidanceLine(this), "Panel_HelpMess");
    Panel_HelpMess->setGeometry(0, 575, 681, 30);
    Panel_HelpMess->setFrameShape(QFrame::Box);
    Panel_HelpMess->setFrameShadow(QFrame::Plain);
    Panel_HelpMess->setAutoFillBackground(true);
    Panel_HelpMess->setIndent(6);
    QPalette p = Panel_HelpMess->palette();
    // Background and text take the palette's tooltip colours, which GuidanceLine's own painting
    // also uses through WindowText.
    p.setColor(QPalette::Window, p.color(QPalette::ToolTipBase));
    p.setColor(QPalette::WindowText, p.color(QPalette::ToolTipText));
    Panel_HelpMess->setPalette(p);

    Panel_Fnc = panel(this, "Panel_Fnc", 605, 28);
    Panel_Fnc->setFrameShape(QFrame::NoFrame);
    // Keys are 55 wide in three groups of four, with a 10-pixel gap between groups: 165 + 55 =
    // 220, and the next group starts at 230. The last key ends at 625 + 55 = 680.
    static constexpr std::array<int, 12> xs = {0,   55,  110, 165, 230, 285,
                                               340, 395, 460, 515, 570, 625};
    for (int i = 0; i < 12; ++i) {
        // Keys are numbered from 1 in their caption and object name but stored from 0 in m_fnKeys.
        auto* b = new FunctionKey(QStringLiteral("F%1").arg(i + 1), Panel_Fnc);
        b->setObjectName(QStringLiteral("SpeedButton_F%1").arg(i + 1));
        b->setGeometry(xs[i], 1, 55, 26);
        // Function keys never take focus, so a click leaves the caret in the field the user was
        // editing.
        b->setFocusPolicy(Qt::NoFocus);
        b->setFont(face(kGothic, 13));
        m_fnKeys[i] = b;
    }
    SpeedButton_F1 = m_fnKeys[0], SpeedButton_F2 = m_fnKeys[1], SpeedButton_F3 = m_fnKeys[2];
    SpeedButton_F4 = m_fnKeys[3], SpeedButton_F5 = m_fnKeys[4], SpeedButton_F6 = m_fnKeys[5];
    SpeedButton_F7 = m_fnKeys[6], SpeedButton_F8 = m_fnKeys[7], SpeedButton_F9 = m_fnKeys[8];
    SpeedButton_F10 = m_fnKeys[9], SpeedButton_F11 = m_fnKeys[10], SpeedButton_F12 = m_fnKeys[11];

    StatusBar1 = named(new QStatusBar(this), "StatusBar1");
    StatusBar1->setGeometry(0, 633, 681, 16);
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setFont(face(kGothic, 12));
    // Beside the status bar's own text, which stays two blanks.
    Label_PrintServer = named(new QLabel(StatusBar1), "Label_PrintServer");
    Label_PrintServer->setStyleSheet(QStringLiteral("color: #a00000;"));
    Label_PrintServer->hide();
    // A stretch of 1 lets the hidden label take the room beside the bar's own text once it is
    // shown.
    StatusBar1->addPermanentWidget(Label_PrintServer, 1);
}

void TForm_Main::buildFocusOrder() {
    // Recipient fields come first, then the date box, the notice boxes, the six time slots, the
    // date fields, the goods lines, the seven time slots, the slip type, E-Mail, the sender tabs
    // and the sender fields. The memo is not a stop; focusNext gives Panel3 its place before the
    // sender tabs.
    m_focusOrder = {Edit_Zip, Edit_Add1,       Edit_Add2,   Edit_Custo1,
                    Edit_tel, CheckBox_Date_1, CheckBox_n1, CheckBox_n2};
    // Both time sets are listed even though at most one group is visible at a time; focusNext
    // skips stops that are hidden, disabled or without tab focus.
    m_focusOrder.insert(m_focusOrder.end(), m_time6.begin(), m_time6.end());
    for (QWidget* w : std::initializer_list<QWidget*>{DateTimePicker_1, Edit_de_date1,
                                                      Edit_de_date2, Edit_G1, Edit_G2, Edit_G3})
        m_focusOrder.push_back(w);
    m_focusOrder.insert(m_focusOrder.end(), m_time7.begin(), m_time7.end());
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBox_SEL, BitBtn_SendMail, PageControl_My,
                                                      CheckBox_My, Edit_MyZip, Edit_MyADD1,
                                                      Edit_MyADD2, Edit_My, Edit_MyTEL, BitBtn_My})
        m_focusOrder.push_back(w);
    // The check i + 1 < size keeps an empty list from wrapping the unsigned index. For n stops it
    // chains n - 1 pairs, and focusNext adds the wrap-around from the last stop to the first.
    for (std::size_t i = 0; i + 1 < m_focusOrder.size(); ++i)
        setTabOrder(m_focusOrder[i], m_focusOrder[i + 1]);
}
