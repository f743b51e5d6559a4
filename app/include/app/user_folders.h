#pragma once
// The folders a person works with beside the program's own: where its file dialogs open, and
// the translations of Qt's standard texts.
#include <QString>

class QCoreApplication;
class QLocale;

namespace mivo {

enum class FolderUse { CsvImport, PdfSave };

// The file in the program's folder that keeps them.
inline constexpr const char* kFoldersFileName = "mivo_folders.ini";

// The folder a file dialog for that use opens in: the one last used for it while it still
// exists, else the user's documents folder (never the hidden folder of the program's files).
QString startFolder(const QString& programFolder, FolderUse use);
// Keeps the folder of a file the user chose for that use, in the folders file of the program's
// folder. A file that cannot be written only costs the memory of the folder.
void rememberFolder(const QString& programFolder, FolderUse use, const QString& chosenFile);

// Qt's own texts (file dialogs, edit menus, standard buttons) in the locale's language, when
// the system holds their translations. Returns whether one was installed.
bool installQtTranslations(QCoreApplication& app, const QLocale& locale);

} // namespace mivo
