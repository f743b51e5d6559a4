#include "printer/form_slip97yprn.h"

#include "platform/codepage.h"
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

namespace {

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

// 190 x 160 is the outer size; the frame the window system adds comes off the client.
void TForm_SLIP97YPrn::fitOuterSize() {
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize client = QSize(190, 160) - frame;
    if (size() != client || minimumSize() != client || maximumSize() != client)
        setFixedSize(client);
}

void TForm_SLIP97YPrn::FormShow() {
    fitOuterSize();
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
