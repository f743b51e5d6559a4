#include "printer/form_slip97yprn.h"

#include "platform/codepage.h"
#include "printer/calibration.h"
#include "printer/mv_printers.h"
#include "printer/registration.h"
#include "text/text_ops.h"
#include "widgets/message_box.h"
#include "widgets/mv_num_edit.h"

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

#include <xcb/xproto.h>

namespace {

// The outer size the boxes above are laid out for, and how much "mm≫" widens it.
constexpr QSize kOuterSize(190, 160);
constexpr int kMillimetresWidth = 206;

QLabel* marginLabel(const QString& caption, int top, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setGeometry(6, top, 72, 13);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = label->font();
    f.setPixelSize(13);
    label->setFont(f);
    return label;
}

TMvNumEdit* offsetBox(int top, QWidget* parent) {
    auto* box = new TMvNumEdit(parent);
    box->setErrorBeep(false);
    box->setDecimalLength(0);
    box->setGeometry(82, top, 50, 20);
    box->setAutoSize(true); // the height follows the font, as the box's own default says
    return box;
}

// A box for millimetres read off the calibration sheet: tenths, either sign.
TMvNumEdit* millimetreBox(int top, QWidget* parent) {
    auto* box = new TMvNumEdit(parent);
    box->setErrorBeep(false);
    box->setIntegerLength(3);
    box->setDecimalLength(1);
    box->setGeometry(48, top, 52, 20);
    box->setAutoSize(true);
    box->setEnterFocusMove(true);
    return box;
}

QLabel* smallLabel(const QString& caption, const QRect& at, QWidget* parent,
                   Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* label = new QLabel(caption, parent);
    label->setGeometry(at);
    label->setAlignment(align);
    return label;
}

// The millimetres of a box, none when it holds no number.
std::optional<double> millimetres(const TMvNumEdit* box) {
    bool ok = false;
    const double v = box->Text().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

std::string sjis(const QString& text) {
    return cp932::fromUtf8(text.toStdString());
}

} // namespace

TForm_SLIP97YPrn::TForm_SLIP97YPrn(const MainFields& main, QWidget* parent)
    : QDialog(parent), m_main(main) {
    setObjectName(QStringLiteral("Form_SLIP97YPrn"));
    setWindowTitle(QStringLiteral("印字位置調整"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
    f.setPixelSize(12);
    setFont(f);

    GroupBox1 = new QGroupBox(QStringLiteral("印字位置調整セット"), this);
    GroupBox1->setGeometry(20, 20, 142, 71);
    Label5 = marginLabel(QStringLiteral("TOPﾏｰｼﾞﾝ"), 17, GroupBox1);
    MvNumEdit_TOP = offsetBox(15, GroupBox1);
    MvNumEdit_TOP->setObjectName(QStringLiteral("MvNumEdit_TOP"));
    Label6 = marginLabel(QStringLiteral("LEFTﾏｰｼﾞﾝ"), 41, GroupBox1);
    MvNumEdit_LEFT = offsetBox(39, GroupBox1);
    MvNumEdit_LEFT->setObjectName(QStringLiteral("MvNumEdit_LEFT"));

    BitBtn_MRGN = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton),
                                  QStringLiteral("印字位置登録"), this);
    BitBtn_MRGN->setObjectName(QStringLiteral("BitBtn_MRGN"));
    BitBtn_MRGN->setGeometry(30, 98, 122, 25);
    // Enter on the focused button registers; Enter in the boxes only moves the focus, which
    // their key handlers see first.
    BitBtn_MRGN->setAutoDefault(true);

    setTabOrder(MvNumEdit_TOP, MvNumEdit_LEFT);
    setTabOrder(MvNumEdit_LEFT, BitBtn_MRGN);

    MvNumEdit_TOP->setOnKeyDown([this](TMvNumEdit&, int& key, Qt::KeyboardModifiers shift) {
        mivo::guarded(this, [&] { MvNumEdit_TOPKeyDown(key, shift); });
    });
    MvNumEdit_LEFT->setOnKeyDown([this](TMvNumEdit&, int& key, Qt::KeyboardModifiers shift) {
        mivo::guarded(this, [&] { MvNumEdit_LEFTKeyDown(key, shift); });
    });
    connect(MvNumEdit_TOP, &TMvNumEdit::OnChange, this, &TForm_SLIP97YPrn::offsetsEdited);
    connect(MvNumEdit_LEFT, &TMvNumEdit::OnChange, this, &TForm_SLIP97YPrn::offsetsEdited);
    connect(BitBtn_MRGN, &QPushButton::clicked, this,
            [this] { mivo::guarded(this, [this] { BitBtn_MRGNClick(); }); });

    buildMillimetres();
}

void TForm_SLIP97YPrn::buildMillimetres() {
    // Beside the register button, the one free place of the narrow window.
    BitBtn_MM = new QToolButton(this);
    BitBtn_MM->setObjectName(QStringLiteral("BitBtn_MM"));
    BitBtn_MM->setText(QStringLiteral("mm≫"));
    BitBtn_MM->setToolTip(QStringLiteral("位置合わせ用紙とmm入力"));
    BitBtn_MM->setGeometry(156, 98, 28, 25);
    QFont small = BitBtn_MM->font();
    small.setPixelSize(10);
    BitBtn_MM->setFont(small);
    BitBtn_MM->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; }"));

    GroupBox_MM = new QGroupBox(QStringLiteral("mm入力（位置合わせ）"), this);
    GroupBox_MM->setObjectName(QStringLiteral("GroupBox_MM"));
    GroupBox_MM->setGeometry(kOuterSize.width() - 2, 4, kMillimetresWidth - 6, 119);
    BitBtn_Sheet = new QPushButton(QStringLiteral("位置合わせ用紙を印刷"), GroupBox_MM);
    BitBtn_Sheet->setObjectName(QStringLiteral("BitBtn_Sheet"));
    BitBtn_Sheet->setGeometry(8, 16, 184, 22);
    BitBtn_Sheet->setAutoDefault(false);
    BitBtn_Sheet->setToolTip(QStringLiteral("普通紙に、印字位置調整 0 で印刷します"));

    // A row: caption, millimetres, and the dots they make.
    const auto row = [this](const QString& caption, const QString& tip, const QString& name,
                            int top, TMvNumEdit*& box, QLabel*& dots) {
        smallLabel(caption, QRect(6, top + 2, 38, 13), GroupBox_MM,
                   Qt::AlignRight | Qt::AlignVCenter)
            ->setToolTip(tip);
        box = millimetreBox(top, GroupBox_MM);
        box->setObjectName(name);
        dots = smallLabel(QString(), QRect(104, top + 2, 90, 13), GroupBox_MM);
    };
    row(QStringLiteral("縦 mm"), QStringLiteral("＋で下へ、－で上へ"),
        QStringLiteral("MvNumEdit_MMTop"), 43, MvNumEdit_MMTop, Label_DotsTop);
    row(QStringLiteral("横 mm"), QStringLiteral("＋で右へ、－で左へ"),
        QStringLiteral("MvNumEdit_MMLeft"), 67, MvNumEdit_MMLeft, Label_DotsLeft);

    BitBtn_MMToDots = new QPushButton(QStringLiteral("ドット欄へ"), GroupBox_MM);
    BitBtn_MMToDots->setObjectName(QStringLiteral("BitBtn_MMToDots"));
    BitBtn_MMToDots->setGeometry(8, 91, 92, 22);
    BitBtn_MMToDots->setAutoDefault(false);
    BitBtn_MMToDots->setToolTip(
        QStringLiteral("mmをプリンタのドットに直してTOP/LEFTに入れます（登録は「印字位置登録」）"));
    Label_Dpi = smallLabel(QString(), QRect(104, 95, 90, 13), GroupBox_MM);
    GroupBox_MM->hide();

    setTabOrder(BitBtn_MRGN, BitBtn_MM);
    setTabOrder(BitBtn_MM, BitBtn_Sheet);
    setTabOrder(BitBtn_Sheet, MvNumEdit_MMTop);
    setTabOrder(MvNumEdit_MMTop, MvNumEdit_MMLeft);
    setTabOrder(MvNumEdit_MMLeft, BitBtn_MMToDots);

    connect(BitBtn_MM, &QToolButton::clicked, this,
            [this] { mivo::guarded(this, [this] { setMillimetresShown(!m_millimetres); }); });
    connect(BitBtn_Sheet, &QPushButton::clicked, this,
            &TForm_SLIP97YPrn::calibrationSheetRequested);
    connect(MvNumEdit_MMTop, &TMvNumEdit::OnChange, this, [this] { showDots(); });
    connect(MvNumEdit_MMLeft, &TMvNumEdit::OnChange, this, [this] { showDots(); });
    connect(BitBtn_MMToDots, &QPushButton::clicked, this,
            [this] { mivo::guarded(this, [this] { BitBtn_MMToDotsClick(); }); });
}

void TForm_SLIP97YPrn::setMillimetresShown(bool shown) {
    m_millimetres = shown;
    BitBtn_MM->setText(shown ? QStringLiteral("≪") : QStringLiteral("mm≫"));
    if (shown)
        readResolution();
    GroupBox_MM->setVisible(shown);
    fitOuterSize();
    if (shown)
        MvNumEdit_MMTop->setFocus(Qt::OtherFocusReason);
}

// Read when the part opens: the printer in force does not change while the dialog is modal.
void TForm_SLIP97YPrn::readResolution() {
    try {
        mvprn::Resolution r;
        SharedMvPrinter().GetResolution(r.x, r.y);
        m_dpi = r;
        Label_Dpi->setText(QStringLiteral("%1×%2 dpi").arg(r.x).arg(r.y));
        Label_Dpi->setToolTip(QString());
    } catch (const std::exception& e) {
        m_dpi.reset();
        Label_Dpi->setText(QStringLiteral("dpi不明"));
        Label_Dpi->setToolTip(mivo::errorText(e));
    }
    BitBtn_MMToDots->setEnabled(m_dpi.has_value());
    showDots();
}

void TForm_SLIP97YPrn::showDots() {
    const auto dots = [this](const TMvNumEdit* box, bool vertical) {
        const std::optional<double> v = millimetres(box);
        if (!v || !m_dpi)
            return QString();
        const auto d = mvprn::millimetresToDots(*v, vertical ? m_dpi->y : m_dpi->x);
        return d ? QStringLiteral("＝ %1 ドット").arg(*d) : QString();
    };
    Label_DotsTop->setText(dots(MvNumEdit_MMTop, true));
    Label_DotsLeft->setText(dots(MvNumEdit_MMLeft, false));
}

void TForm_SLIP97YPrn::BitBtn_MMToDotsClick() {
    if (!m_dpi)
        return;
    const std::optional<double> top = millimetres(MvNumEdit_MMTop);
    const std::optional<double> left = millimetres(MvNumEdit_MMLeft);
    const auto dots = mvprn::offsetsToDots(top.value_or(0), left.value_or(0), m_dpi->x, m_dpi->y);
    if (!dots)
        return;
    if (top)
        MvNumEdit_TOP->setText(QString::number(dots->top));
    if (left)
        MvNumEdit_LEFT->setText(QString::number(dots->left));
}

void TForm_SLIP97YPrn::showEvent(QShowEvent* e) {
    mivo::guarded(this, [this] { FormShow(); });
    QDialog::showEvent(e);
}

bool TForm_SLIP97YPrn::event(QEvent* e) {
    // The window manager's frame is known only once it has framed the window, which on the
    // first show is after showing (by the activation at the latest): fit again then.
    switch (e->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
        fitOuterSize();
        break;
    default:
        break;
    }
    return QDialog::event(e);
}

bool TForm_SLIP97YPrn::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    // An X11 window manager announces the frame in a property of the window (_NET_FRAME_EXTENTS)
    // which Qt reads without telling the widget; when that comes after the last move, resize
    // and activation (a loaded machine reorders them), only this sees it. Fit once Qt has
    // taken the property in.
    if (eventType == "xcb_generic_event_t" &&
        (static_cast<const xcb_generic_event_t*>(message)->response_type & 0x7F) ==
            XCB_PROPERTY_NOTIFY)
        QMetaObject::invokeMethod(
            this, [this] { fitOuterSize(); }, Qt::QueuedConnection);
    return QDialog::nativeEvent(eventType, message, result);
}

// 190 x 160 is the outer size; the frame the window system adds comes off the client.
void TForm_SLIP97YPrn::fitOuterSize() {
    // The window's own margins: the widget's frame geometry is a copy Qt refreshes only when
    // the window moves or resizes, so a frame announced after that is missing from it.
    const QMargins m = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QSize frame(m.left() + m.right(), m.top() + m.bottom());
    const QSize outer = kOuterSize + QSize(m_millimetres ? kMillimetresWidth : 0, 0);
    const QSize client = outer - frame;
    if (size() != client || minimumSize() != client || maximumSize() != client)
        setFixedSize(client);
}

void TForm_SLIP97YPrn::FormShow() {
    setMillimetresShown(false);
    MvNumEdit_MMTop->setText(QString());
    MvNumEdit_MMLeft->setText(QString());
    MvNumEdit_TOP->setText(m_main.Label_Prn_Top->text());
    MvNumEdit_LEFT->setText(m_main.Label_Prn_Left->text());
    MvNumEdit_TOP->setFocus(Qt::OtherFocusReason);
    MvNumEdit_TOP->SelectAll();
}

void TForm_SLIP97YPrn::BitBtn_MRGNClick() {
    const std::string section = sjis(m_main.ComboBox_SEL->currentText());
    if (!mivo::MessageBox::ask(this, QStringLiteral("印字位置調整の余白を登録しますか?")))
        return;

    // The name is only a note beside the index, as when the printer is registered: a character
    // code page 932 cannot hold is left out of it.
    const std::string name =
        text::Trim(cp932::fromUtf8Lossy(m_main.ComboBox1->currentText().toStdString(), nullptr));
    mivo::PrinterRegistration r;
    r.prnNoIndex = sjis(*m_main.Label_PrinterIndex);
    r.top = sjis(MvNumEdit_TOP->Text());
    r.left = sjis(MvNumEdit_LEFT->Text());
    mivo::saveRegistration(QFile::encodeName(*m_main.Label_CurrentDir).toStdString(), section, name,
                           r);

    m_main.Label_Prn_Top->setText(MvNumEdit_TOP->Text());
    m_main.Label_Prn_Left->setText(MvNumEdit_LEFT->Text());
    accept();
}

void TForm_SLIP97YPrn::MvNumEdit_TOPKeyDown(int& key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        focusNextPrevChild(true);
        key = 0;
    }
}

void TForm_SLIP97YPrn::MvNumEdit_LEFTKeyDown(int& key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        focusNextPrevChild(true);
        key = 0;
    } else if (key == Qt::Key_Up) {
        focusNextPrevChild(false);
        key = 0;
    }
}
