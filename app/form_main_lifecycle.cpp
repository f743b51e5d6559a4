// Start-up, quit and shutdown of the entry window, with the settings file that carries the last
// slip from one run to the next.
#include "app/form_main.h"

#include "app/history_desk.h"

#include "app/sjis_text.h"
#include "app/user_folders.h"
#include "batch/mapping.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/profile_file.h"
#include "printer/mv_printers.h"
#include "printer/pdf_destination.h"
#include "printer/registration.h"
#include "senders/sender_file.h"
#include "widgets/message_box.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QTimer>

#include <stdexcept>

namespace {

constexpr std::string_view kSection = "mv_DUZIDORprn";

std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString& filesFolder() {
    static QString folder;
    return folder;
}

// The files this program writes into its folder, whose interrupted saves may leave temporaries.
std::vector<std::string> ownFileNames() {
    std::vector<std::string> names = {"mivo_DUZIDOR.ini", std::string(mivo::kRegistrationFileName),
                                      std::string(batch::MappingMemory::kFileName),
                                      mivo::kFoldersFileName};
    for (int tab = 0; tab < senders::kTabCount; ++tab)
        names.push_back(senders::fileName(tab));
    return names;
}

} // namespace

void TForm_Main::setFilesFolder(const QString& folder) {
    filesFolder() = folder;
}

TForm_Main::~TForm_Main() {
    // An input method commits an open composition when the focus leaves its field (Fcitx5
    // does): it must arrive while the window is whole, before the slip is saved, not in the
    // middle of tearing the window down.
    if (QWidget* focus = focusWidget())
        focus->clearFocus();
    SetPrinterLookObserver({});
    FormDestroy();
}

QString TForm_Main::settingsPath() const {
    return Label_CurrentDir + QStringLiteral("/mivo_DUZIDOR.ini");
}

void TForm_Main::rememberSaveFolders() {
    const QString folder = Label_CurrentDir;
    mvprn::PdfDestinationPlatform::setFolderMemory(
        {[folder] { return mivo::startFolder(folder, mivo::FolderUse::PdfSave); },
         [folder](const QString& saved) {
             mivo::rememberFolder(folder, mivo::FolderUse::PdfSave, saved);
         }});
}

void TForm_Main::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // A failing step ends start-up there; the window is shown all the same.
    guard([&] { FormShow(); });
}

void TForm_Main::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // The window is on the screen: the printer group may now ask the print system.
    if (m_printerSetupPending && !m_printerSetupBegun) {
        m_printerSetupBegun = true;
        QTimer::singleShot(0, this, [this] { beginPrinterSetup(); });
    }
}

void TForm_Main::FormShow() {
    setWindowTitle(QStringLiteral("mivo　送り状印刷　< ゆうパック　> ver1.10"));
    DateTimePicker_1->setDateTime(QDateTime::currentDateTime());
    Label_CurrentDir = filesFolder().isEmpty() ? QDir::currentPath() : filesFolder();
    // Left behind by saves that were cut short, a minute ago or more: a younger one may belong
    // to a second instance started when the instance check could not be made.
    mivo::removeStaleTemporaries(fsPath(Label_CurrentDir), ownFileNames());
    rememberSaveFolders();
    Label_Prn_Top->clear();
    Label_Prn_Left->clear();
    Edit_Cls();
    Edit_Cls_My();
    Memo1->clear();
    m_transfer.Memo2.clear();
    Memo1Change(); // clearing an empty memo signals nothing, and it starts silver

    // Read once; a file that cannot be read costs its values, never the rest of start-up.
    const mivo::ProfileContent settings = readSettings();
    QStringList notShiftJis;
    auto text = [&](std::string_view key) {
        try {
            return mivo::fromSjisStrict(settings.readString(kSection, key, ""));
        } catch (const cp932::DecodeError&) {
            notShiftJis << QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
            return QString(); // the default, so the next save writes a clean value
        }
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
    m_topFrom.clear(); // numbers: they never need naming
    m_leftFrom.clear();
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
    if (!notShiftJis.isEmpty())
        mivo::MessageBox::error(
            this, QStringLiteral("%1 の %2 の値は Shift-JIS ではないため、空にしました")
                      .arg(settingsPath(), notShiftJis.join(QStringLiteral(", "))));

    Edit_de_date1->clear();
    Edit_de_date2->clear();
    if (ComboBox_SEL->currentIndex() < 0)
        ComboBox_SEL->setCurrentIndex(0);
    m_printerSetupPending = m_printerSetupAfterShow;
    if (!m_printerSetupPending)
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
    SpeedButton_F5->setText(QStringLiteral("CSV取込"));
    SpeedButton_F5->setEnabled(true);
    SpeedButton_F6->setText(QStringLiteral("履歴"));
    SpeedButton_F6->setEnabled(true);
    SpeedButton_F7->setText(QStringLiteral("住所録"));
    SpeedButton_F7->setEnabled(true);
    SpeedButton_F8->setText(QStringLiteral("次の候補"));
    SpeedButton_F8->setEnabled(true);
    SpeedButton_F9->setText(QStringLiteral("プレビュー"));
    SpeedButton_F9->setEnabled(true);
    SpeedButton_F10->setText(QStringLiteral("次の送り状"));
    SpeedButton_F10->setEnabled(true);
    startHistorySending();
    showPostalKeys();
    if (m_printerSetupPending)
        applySlipTypeTimeSet(); // its registration follows the print system's answer
    else
        ComboBox_SELChange();
    try {
        SpeedButton_readMyClick();
    } catch (const mivo::FileError& e) {
        // A first start has no sender yet: the same report, and how to make one.
        if (std::filesystem::exists(e.path()))
            throw;
        throw mivo::FileError(
            e.path(), std::string(e.what()) + "\nご依頼主を入力して「ご依頼主登録」を押して下さい",
            e.reason());
    }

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

mivo::ProfileContent TForm_Main::readSettings() {
    m_settingsUnreadable = false;
    try {
        return mivo::ProfileContent::load(fsPath(settingsPath()));
    } catch (const mivo::FileError& e) {
        // The user may want what is in it: start from the defaults and leave it as it is.
        m_settingsUnreadable = true;
        mivo::MessageBox::error(
            this,
            QStringLiteral(
                "%1 を読み込めません (%2)\n既定の値で始めます。このファイルは書き換えません。")
                .arg(settingsPath(), QString::fromStdString(e.reason())));
        return mivo::ProfileContent();
    }
}

void TForm_Main::endOfSession() {
    // No box may hold the end up: an open question or dialog is answered as cancelled, and
    // later messages go to standard error.
    mivo::MessageBox::stopShowing();
    for (int i = 0; i < 16; ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            break;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
    close();
}

void TForm_Main::FormDestroy() {
    // Only a window that started up has a slip to keep, and it keeps it once.
    if (!m_shown || m_destroyed)
        return;
    m_destroyed = true;
    guard([&] { saveSettings(); });
}

void TForm_Main::saveSettings() {
    // Reported at start; overwriting it would lose whatever the user keeps in it.
    if (!m_shown || m_settingsUnreadable)
        return;
    const QString path = settingsPath();
    auto failure = [&](const QString& reason) {
        return std::runtime_error(
            QStringLiteral("%1 に書き込めません (%2)").arg(path, reason).toStdString());
    };
    // All fifteen keys go into the file as one replacement: the old file or the new one,
    // never a half-saved slip. A text that Shift-JIS cannot hold keeps its old value and is
    // reported; the other keys are saved all the same.
    std::vector<std::pair<std::string, std::string>> values;
    QStringList unencodable;
    auto integer = [&](std::string key, int value) {
        values.emplace_back(std::move(key), std::to_string(value));
    };
    auto text = [&](std::string key, const QLineEdit* edit) {
        try {
            values.emplace_back(key, mivo::toSjis(edit->text()));
        } catch (const cp932::UnencodableError& e) {
            unencodable << QStringLiteral("%1 の %2 は Shift-JIS で表せません")
                               .arg(QString::fromStdString(key),
                                    QString::fromStdString(cp932::describe(e.character())));
        }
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
        mivo::ProfileFile(fsPath(path)).writeStrings(kSection, values);
    } catch (const mivo::FileError& e) {
        throw failure(QString::fromStdString(e.reason()));
    } catch (const std::exception& e) {
        throw failure(QString::fromUtf8(e.what()));
    }
    if (!unencodable.isEmpty())
        throw failure(unencodable.join(QStringLiteral("、")));
}
