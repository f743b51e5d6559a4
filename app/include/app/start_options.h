#pragma once
// What the command line asks for, and which folder the program keeps its files in.
// Decided before the window system is touched, so that --help and --version need no display.
#include <QString>
#include <QStringList>

namespace mivo {

// The command's name: also the name of the program's folder under the user's data folder.
inline constexpr char kProgramName[] = "mivo_duzidor";

struct StartOptions {
    enum class Action { Start, Help, Version, Error };
    Action action = Action::Start;
    QString folder; // from --folder, as given; empty: by the folder rule
    QString error;  // for Action::Error, in Japanese
};

// args without the program name. Options of the window system (-platform X, -style X …)
// are left to it; anything else that is not ours is an error.
StartOptions parseStartOptions(const QStringList& args);

QString helpText();
QString versionText();

// The folder rule, for this process: --folder (relative to the working folder) wins; then the
// working folder when it already holds any of the program's files (so that a folder used
// before, or files of the same format made elsewhere, keep working); otherwise
// $XDG_DATA_HOME/mivo_duzidor, ~/.local/share/mivo_duzidor when XDG_DATA_HOME is unset or not
// absolute. The folder is created when missing and becomes the working folder, where start-up
// finds the files.
// Returns an error text in Japanese, empty on success.
QString enterFilesFolder(const QString& requested);

} // namespace mivo
