// Command line and the folder rule.
#include "app/start_options.h"

#include <QDir>
#include <QFileInfo>

#include <array>

namespace mivo {

namespace {

// The window system's own options that take a value; Qt also accepts them with "--".
constexpr std::array kQtOptionsWithValue = {"platform",
                                            "platformpluginpath",
                                            "platformtheme",
                                            "plugin",
                                            "qwindowgeometry",
                                            "qwindowicon",
                                            "qwindowtitle",
                                            "session",
                                            "display",
                                            "geometry",
                                            "name",
                                            "title",
                                            "visual",
                                            "style",
                                            "stylesheet"};

// The argument is taken by copy, so stripping one or two dashes leaves the caller's string alone;
// "-platform" and "--platform" both match "platform". A word without a dash also loses its first
// character, so "xstyle" would match; parseStartOptions pairs this call with a dash check.
bool isQtOptionWithValue(QString arg) {
    arg.remove(0, arg.startsWith(QStringLiteral("--")) ? 2 : 1);
    for (const char* name : kQtOptionsWithValue)
        if (arg == QLatin1String(name))
            return true;
    return false;
}

// An Error result carrying the message for the user.
StartOptions failure(const QString& text) {
    StartOptions o;
    o.action = StartOptions::Action::Error;
    o.error = text;
    return o;
}

} // namespace

// Reads the arguments left to right, and the first help, version or error returns at once. Each
// --folder replaces the one before, so `--folder a --folder=b` gives b, and an empty value such as
// `--folder=` is an error. The window system's own options are skipped, a bare word is an extra
// argument, and an unknown `--` option is an error.
StartOptions parseStartOptions(const QStringList& args) {
    StartOptions out;
    const QString folderEq = QStringLiteral("--folder=");
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Answered at once, whatever else the line holds.
        if (a == QStringLiteral("--help") || a == QStringLiteral("-h"))
            return {StartOptions::Action::Help, {}, {}};
        if (a == QStringLiteral("--version"))
            return {StartOptions::Action::Version, {}, {}};
        QString folder;
        if (a == QStringLiteral("--folder")) {
            if (i + 1 >= args.size())
                return failure(QStringLiteral("--folder の後にフォルダを指定してください"));
            // The next argument is taken as it stands, even if it begins with a dash.
            folder = args[++i];
        } else if (a.startsWith(folderEq)) {
            folder = a.mid(folderEq.size());
        } else if (isQtOptionWithValue(a) && a.startsWith(u'-')) {
            // If the option is last, ++i ends the loop and there is no error.
            ++i; // the window system reads it and its value
            continue;
        } else if (a.startsWith(u'-') && !a.startsWith(QStringLiteral("--"))) {
            // A lone "-" also lands here, since no option name is left after stripping.
            continue; // a flag of the window system (-reverse, -sync …)
        } else if (a.startsWith(QStringLiteral("--"))) {
            return failure(QStringLiteral("知らないオプションです: %1").arg(a));
        } else {
            return failure(QStringLiteral("余分な引数です: %1").arg(a));
        }
        if (folder.isEmpty())
            return failure(QStringLiteral("--folder の後にフォルダを指定してください"));
        out.folder = folder;
    }
    return out;
}

QString helpText() {
    return QStringLiteral(
        "使い方: mivo_duzidor [--folder フォルダ]\n"
        "ゆうパックの送り状を、プリンタにセットした送り状の用紙に印刷します。\n"
        "\n"
        "  --folder フォルダ  設定ファイルとご依頼主のファイルをこのフォルダに置きます\n"
        "                     (なければ作ります)\n"
        "  --help             この説明を表示して終わります\n"
        "  --version          バージョンを表示して終わります\n"
        "\n"
        "ファイルを置くフォルダ:\n"
        "  --folder がなければ、起動したフォルダに mivo_DUZIDOR.ini、mivo_a500.ini、\n"
        "  my0.txt～my9.txt のどれかがあれば、そのフォルダを使い続けます。\n"
        "  どれもなければ $XDG_DATA_HOME/mivo_duzidor (ふつうは ~/.local/share/mivo_duzidor)\n"
        "  を使い、初めての起動で作ります。\n"
        "\n"
        "使い方の案内: " MIVO_GUIDE "\n");
}

QString versionText() {
    return QStringLiteral("mivo 送り状印刷 < ゆうパック > ver%1\n")
        .arg(QStringLiteral(MIVO_VERSION));
}

namespace {

// XDG_DATA_HOME counts only when it is absolute; an unset, empty or relative value falls back to
// ~/.local/share.
QString dataFolder() {
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    const QString base =
        QDir::isAbsolutePath(xdg) ? xdg : QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + u'/' + QLatin1String(kProgramName));
}

// True if any one of the two ini files or my0.txt–my9.txt exists; twelve names are checked.
bool holdsProgramFiles(const QString& folder) {
    const QDir dir(folder);
    QStringList names = {QStringLiteral("mivo_DUZIDOR.ini"), QStringLiteral("mivo_a500.ini")};
    for (int i = 0; i < 10; ++i)
        names << QStringLiteral("my%1.txt").arg(i);
    for (const QString& name : names)
        if (QFileInfo::exists(dir.filePath(name)))
            return true;
    return false;
}

// A requested folder is resolved against the start directory. Otherwise the start directory is
// kept if it holds program files, and failing that the data folder is used.
QString chooseFolder(const QString& requested) {
    const QString start = QDir::currentPath();
    if (!requested.isEmpty())
        return QDir::cleanPath(QDir(start).absoluteFilePath(requested));
    if (holdsProgramFiles(start))
        return start;
    return dataFolder();
}

QString prepareFolder(const QString& folder) {
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return QStringLiteral("%1 はフォルダではありません").arg(folder);
    if (info.exists())
        return {};
    // Missing levels are made private to the user, as the XDG rules ask: the sender files
    // hold names and addresses.
    QStringList missing;
    // Climbs parent paths until one exists or the root is reached. Prepending makes the list run
    // outermost first, so each mkdir has its parent. Example: with …/share existing, …/share/x/y
    // gives [x, x/y].
    for (QString level = QDir::cleanPath(QDir().absoluteFilePath(folder));
         !QFileInfo::exists(level) && level != QStringLiteral("/"); level = QFileInfo(level).path())
        missing.prepend(level);
    const auto privateToUser = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    for (const QString& level : missing)
        if (!QDir().mkdir(level, privateToUser) && !QFileInfo(level).isDir())
            return QStringLiteral("フォルダ %1 を作れません").arg(folder);
    return {};
}

} // namespace

// An empty string means success. Once the current directory is set, relative file names the
// program opens resolve into this folder.
QString enterFilesFolder(const QString& requested) {
    const QString folder = chooseFolder(requested);
    if (QString problem = prepareFolder(folder); !problem.isEmpty())
        return problem;
    if (!QDir::setCurrent(folder))
        return QStringLiteral("フォルダ %1 に移れません").arg(folder);
    return {};
}

} // namespace mivo
