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

// A file of its own: the slip's settings file is read once at start and written once at the
// end, and a dialog may be used at any time between.
constexpr std::string_view kSection = "Folders";
// Where an earlier version kept them, inside the slip's settings file.
constexpr std::string_view kOldFile = "mivo_DUZIDOR.ini";
constexpr std::string_view kOldSection = "mivo_Folders";

std::string_view keyOf(FolderUse use) {
    return use == FolderUse::CsvImport ? "CsvImport" : "PdfSave";
}

std::filesystem::path fsPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

std::filesystem::path fileIn(const QString& folder, std::string_view name) {
    return fsPath(folder) / std::string(name);
}

QString documentsFolder() {
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !docs.isEmpty() && QFileInfo(docs).isDir() ? docs : QDir::homePath();
}

// The folders remembered, percent-encoded, by key. Until the folders file exists, the section
// an earlier version wrote into the settings file is what is remembered; the first folder
// remembered carries it over, and from then on that section is only left where it is (the
// settings file is written with the slip's keys alone).
std::vector<std::pair<std::string, std::string>> remembered(const QString& folder) {
    std::vector<std::pair<std::string, std::string>> values;
    const std::filesystem::path own = fileIn(folder, kFoldersFileName);
    std::error_code ec;
    const bool ownExists = std::filesystem::exists(own, ec);
    const ProfileContent content = ProfileContent::load(ownExists ? own : fileIn(folder, kOldFile));
    for (const FolderUse use : {FolderUse::CsvImport, FolderUse::PdfSave})
        if (auto value = content.lookup(ownExists ? kSection : kOldSection, keyOf(use)))
            values.emplace_back(keyOf(use), std::move(*value));
    return values;
}

} // namespace

QString startFolder(const QString& programFolder, FolderUse use) {
    try {
        for (const auto& [key, value] : remembered(programFolder)) {
            if (key != keyOf(use))
                continue;
            // Stored percent-encoded: a folder's name may hold characters Shift-JIS cannot.
            const QString folder = QUrl::fromPercentEncoding(QByteArray::fromStdString(value));
            if (!folder.isEmpty() && QFileInfo(folder).isDir())
                return folder;
        }
    } catch (const FileError&) {
        // An unreadable file only means no folder is remembered; the settings file's own
        // trouble is reported where the slip is read.
    }
    return documentsFolder();
}

void rememberFolder(const QString& programFolder, FolderUse use, const QString& chosenFile) {
    const QString folder = QFileInfo(chosenFile).absolutePath();
    try {
        std::vector<std::pair<std::string, std::string>> values;
        try {
            values = remembered(programFolder);
        } catch (const FileError&) {
        }
        std::erase_if(values, [&](const auto& v) { return v.first == keyOf(use); });
        values.emplace_back(keyOf(use), QUrl::toPercentEncoding(folder, "/").toStdString());
        ProfileFile(fileIn(programFolder, kFoldersFileName)).writeStrings(kSection, values);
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
