// Start-up, quit and shutdown of the entry window, with the settings file that carries the last
// slip from one run to the next.
#include "app/form_main.h"

#include "app/sjis_text.h"
#include "platform/atomic_file.h"
#include "platform/profile_file.h"
#include "widgets/message_box.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>

#include <stdexcept>

namespace {

constexpr std::string_view kSection = "mv_DUZIDORprn";

std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

} // namespace

TForm_Main::~TForm_Main() {
    FormDestroy();
}

QString TForm_Main::settingsPath() const {
    return Label_CurrentDir + QStringLiteral("/mivo_DUZIDOR.ini");
}

void TForm_Main::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // A failing step ends start-up there; the window is shown all the same.
    guard([&] { FormShow(); });
}

void TForm_Main::FormShow() {
    setWindowTitle(QStringLiteral("mivo　送り状印刷　< ゆうパック　> ver1.10"));
    DateTimePicker_1->setDateTime(QDateTime::currentDateTime());
    Label_CurrentDir = QDir::currentPath();
    Label_Prn_Top->clear();
    Label_Prn_Left->clear();
    Edit_Cls();
    Edit_Cls_My();
    Memo1->clear();
    m_transfer.Memo2.clear();
    Memo1Change(); // clearing an empty memo signals nothing, and it starts silver

    const mivo::ProfileFile settings(fsPath(settingsPath()));
    auto text = [&](std::string_view key) {
        return mivo::fromSjis(settings.readString(kSection, key, ""));
    };
    Label_PrinterIndex = QString::number(settings.readInteger(kSection, "DUZIDORprnno", -1));
    const int top = settings.readInteger(kSection, "mv_DUZIDORprn_Top", 0);
    const int left = settings.readInteger(kSection, "mv_DUZIDORprn_Left", 0);
    // An index outside the list leaves it without a selection.
    auto select = [](QComboBox* box, int index) {
        box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
    };
    select(ComboBox_FontSize, settings.readInteger(kSection, "Addr_Font", 1));
    select(ComboBox_SEL, settings.readInteger(kSection, "ComboBox_SEL", 0));
    Label_Prn_Top->setText(QString::number(top));
    Label_Prn_Left->setText(QString::number(left));
    Edit_My->setText(text("OP023My"));
    Edit_MyZip->setText(text("OP023MyZip"));
    Edit_MyADD1->setText(text("OP023MyADD1"));
    Edit_MyADD2->setText(text("OP023MyADD2"));
    Edit_MyTEL->setText(text("OP023MyTEL"));
    Edit_Zip->setText(text("E_ZIP"));
    Edit_Add1->setText(text("E_AD1"));
    Edit_Add2->setText(text("E_AD2"));
    Edit_Custo1->setText(text("E_CUS"));
    Edit_tel->setText(text("E_TEL"));
    Edit_G1->setText(text("E_G1"));
    Edit_G2->setText(text("E_G2"));
    Edit_G3->setText(text("E_G3"));

    Edit_de_date1->clear();
    Edit_de_date2->clear();
    if (ComboBox_SEL->currentIndex() < 0)
        ComboBox_SEL->setCurrentIndex(0);
    SpeedButton_PRNSETClick();
    StatusBar1->showMessage(QStringLiteral("  "));
    for (int i = 0; i < 12; ++i) {
        m_fnKeys[i]->setEnabled(false);
        m_fnKeys[i]->setText(QStringLiteral("F%1").arg(i + 1));
    }
    SpeedButton_F2->setText(QStringLiteral("中止"));
    SpeedButton_F2->setEnabled(true);
    SpeedButton_F11->setText(QStringLiteral("印刷"));
    SpeedButton_F11->setEnabled(true);
    ComboBox_SELChange();
    SpeedButton_readMyClick();

    Edit_Zip->setFocus(Qt::OtherFocusReason);
    // Before the window is active the focus arrives later, as a window activation, which is no
    // entry into the field: give the guidance now.
    if (!Edit_Zip->hasFocus())
        Edit_ZipEnter();
}

void TForm_Main::SpeedButton_F2Click() {
    if (mivo::MessageBox::ask(this, QStringLiteral("終了しますか?")))
        close();
    else
        enterAfterQuestion(Edit_Zip);
}

void TForm_Main::FormDestroy() {
    // Only a window that started up has a slip to keep, and it keeps it once.
    if (!m_shown || m_destroyed)
        return;
    m_destroyed = true;
    guard([&] {
        // All fifteen keys go into the file as one replacement: the old file or the new one,
        // never a half-saved slip.
        std::vector<std::pair<std::string, std::string>> values;
        auto integer = [&](std::string key, int value) {
            values.emplace_back(std::move(key), std::to_string(value));
        };
        auto text = [&](std::string key, const QLineEdit* edit) {
            values.emplace_back(std::move(key), mivo::toSjis(edit->text()));
        };
        integer("Addr_Font", ComboBox_FontSize->currentIndex());
        text("E_ZIP", Edit_Zip);
        text("E_AD1", Edit_Add1);
        text("E_AD2", Edit_Add2);
        text("E_CUS", Edit_Custo1);
        text("E_TEL", Edit_tel);
        text("E_G1", Edit_G1);
        text("E_G2", Edit_G2);
        text("E_G3", Edit_G3);
        text("OP023My", Edit_My);
        text("OP023MyZip", Edit_MyZip);
        text("OP023MyADD1", Edit_MyADD1);
        text("OP023MyADD2", Edit_MyADD2);
        text("OP023MyTEL", Edit_MyTEL);
        integer("ComboBox_SEL", ComboBox_SEL->currentIndex());
        try {
            // An unreadable file is reported, not overwritten.
            mivo::ProfileFile(fsPath(settingsPath())).writeStrings(kSection, values);
        } catch (const mivo::FileError&) {
            throw std::runtime_error(
                QStringLiteral("%1 に書き込めません").arg(settingsPath()).toStdString());
        }
    });
}
