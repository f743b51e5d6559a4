#include "app/user_folders.h"

#include "platform/atomic_file.h"
#include "platform/profile_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTranslator>
#include <QUrl>

namespace mivo {
namespace {

// A section of its own, apart from the slip's keys.
constexpr std::string_view kSection = "mivo_Folders";

std::string_view keyOf(FolderUse use) {
    return use == FolderUse::CsvImport ? "CsvImport" : "PdfSave";
}

std::filesystem::path fsPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString documentsFolder() {
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !docs.isEmpty() && QFileInfo(docs).isDir() ? docs : QDir::homePath();
}

} // namespace

QString startFolder(const QString& settingsFile, FolderUse use) {
    try {
        const ProfileContent settings = ProfileContent::load(fsPath(settingsFile));
        // Stored percent-encoded: a folder's name may hold characters Shift-JIS cannot.
        const QString folder = QUrl::fromPercentEncoding(
            QByteArray::fromStdString(settings.readString(kSection, keyOf(use), "")));
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    } catch (const FileError&) {
        // An unreadable settings file is reported where the slip is read; here it only means
        // no folder is remembered.
    }
    return documentsFolder();
}

void rememberFolder(const QString& settingsFile, FolderUse use, const QString& chosenFile) {
    const QString folder = QFileInfo(chosenFile).absolutePath();
    try {
        ProfileFile(fsPath(settingsFile))
            .writeString(kSection, keyOf(use), QUrl::toPercentEncoding(folder, "/").toStdString());
    } catch (const FileError&) {
        // The next dialog opens in the documents folder: nothing else depends on it.
    }
}

bool installQtTranslations(QCoreApplication& app, const QLocale& locale) {
    auto* translator = new QTranslator(&app);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace mivo
