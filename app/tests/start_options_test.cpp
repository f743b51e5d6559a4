// The command line, and the folder the program keeps its files in: started from the menu, from a
// terminal in a folder that holds its files, or told by --folder.
#include "app/start_options.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Action = mivo::StartOptions::Action;

struct ParseCase {
    const char* name;
    std::vector<const char*> args;
    Action action;
    const char* folder;
};

class Parse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(Parse, Reads) {
    const ParseCase& c = GetParam();
    QStringList args;
    for (const char* a : c.args)
        args << QString::fromUtf8(a);
    const mivo::StartOptions o = mivo::parseStartOptions(args);
    EXPECT_EQ(o.action, c.action);
    EXPECT_EQ(o.folder, QString::fromUtf8(c.folder));
    EXPECT_EQ(o.error.isEmpty(), c.action != Action::Error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Parse,
    ::testing::Values(ParseCase{"nothing", {}, Action::Start, ""},
                      ParseCase{"folder", {"--folder", "/srv/slips"}, Action::Start, "/srv/slips"},
                      ParseCase{"folder_equals", {"--folder=発送"}, Action::Start, "発送"},
                      ParseCase{"help_wins", {"--folder", "x", "--help"}, Action::Help, ""},
                      ParseCase{"short_help", {"-h"}, Action::Help, ""},
                      ParseCase{"version", {"--version", "--bogus"}, Action::Version, ""},
                      // The window system's own options and their values are left to it.
                      ParseCase{"qt_options",
                                {"-platform", "offscreen", "--style", "Fusion", "-reverse",
                                 "--folder", "d"},
                                Action::Start,
                                "d"},
                      ParseCase{"session_restart", {"-session", "1a2b3c"}, Action::Start, ""},
                      ParseCase{"folder_without_value", {"--folder"}, Action::Error, ""},
                      ParseCase{"folder_empty", {"--folder="}, Action::Error, ""},
                      ParseCase{"unknown_option", {"--fodler", "x"}, Action::Error, ""},
                      ParseCase{"stray_argument", {"slip.ini"}, Action::Error, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HelpText, IsJapaneseAndNamesTheOptionsAndTheFolder) {
    const QString help = mivo::helpText();
    for (const char* part :
         {"使い方", "--folder", "--help", "--version", "~/.local/share/mivo_duzidor"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(part))) << part;
    EXPECT_TRUE(help.contains(QStringLiteral("使い方の案内: " MIVO_GUIDE)));
    EXPECT_TRUE(mivo::versionText().contains(QStringLiteral("ver" MIVO_VERSION)));
}

// A home, a start folder and the environment of one start; restored afterwards.
class FolderRule : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        m_home = m_root.filePath(QStringLiteral("home"));
        ASSERT_TRUE(QDir().mkpath(m_home));
        qputenv("HOME", QFile::encodeName(m_home));
        qunsetenv("XDG_DATA_HOME");
        QDir::setCurrent(m_home); // the menu starts programs in the home folder
    }
    void TearDown() override {
        QDir::setCurrent(m_previousDir);
        restore("HOME", m_previousHome);
        restore("XDG_DATA_HOME", m_previousXdg);
    }
    static void restore(const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    QString path(const QString& relative) const { return m_root.filePath(relative); }
    void touch(const QString& relative) {
        QFile f(path(relative));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(f).path()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    QTemporaryDir m_root;
    QString m_home;
    QString m_previousDir = QDir::currentPath();
    QByteArray m_previousHome = qgetenv("HOME");
    QByteArray m_previousXdg =
        qEnvironmentVariableIsSet("XDG_DATA_HOME") ? qgetenv("XDG_DATA_HOME") : QByteArray();
};

struct FolderCase {
    const char* name;
    const char* existing;  // a file made before the start, relative to the root; "" none
    const char* start;     // the start folder, relative to the root
    const char* xdg;       // XDG_DATA_HOME; "@" is the root; "" unset
    const char* requested; // --folder; "" none; "@" at the start is the root
    const char* expected;  // the folder taken, relative to the root
};

class Rule : public FolderRule, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(Rule, ChoosesCreatesAndEnters) {
    const FolderCase& c = GetParam();
    if (*c.existing)
        touch(QString::fromUtf8(c.existing));
    const QString start = path(QString::fromUtf8(c.start));
    ASSERT_TRUE(QDir().mkpath(start));
    ASSERT_TRUE(QDir::setCurrent(start));
    if (*c.xdg)
        qputenv("XDG_DATA_HOME",
                QByteArray(c.xdg) == "@" ? QFile::encodeName(m_root.path()) : QByteArray(c.xdg));

    QString requested = QString::fromUtf8(c.requested);
    if (requested.startsWith(u'@'))
        requested.replace(0, 1, m_root.path());
    EXPECT_EQ(mivo::enterFilesFolder(requested), QString());
    const QString expected = QFileInfo(path(QString::fromUtf8(c.expected))).canonicalFilePath();
    EXPECT_FALSE(expected.isEmpty()) << "the folder was not created";
    EXPECT_EQ(QDir::currentPath(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Rule,
    ::testing::Values(
        // From the menu: an empty home, the data folder made on the first start.
        FolderCase{"menu_first_start", "", "home", "", "", "home/.local/share/mivo_duzidor"},
        FolderCase{"menu_xdg_data_home", "", "home", "@", "", "mivo_duzidor"},
        FolderCase{"relative_xdg_is_ignored", "", "home", "rel", "",
                   "home/.local/share/mivo_duzidor"},
        // From a terminal in a folder with the files of an earlier installation.
        FolderCase{"terminal_settings", "old/mivo_DUZIDOR.ini", "old", "", "", "old"},
        FolderCase{"terminal_registration", "old/mivo_a500.ini", "old", "", "", "old"},
        FolderCase{"terminal_tenth_sender", "old/my9.txt", "old", "", "", "old"},
        FolderCase{"other_files_are_not_ours", "old/my10.txt", "old", "", "",
                   "home/.local/share/mivo_duzidor"},
        // Told explicitly: wins over the files of the start folder; relative to it.
        FolderCase{"folder_absolute_wins", "old/my0.txt", "old", "", "@/shop/slips", "shop/slips"},
        FolderCase{"folder_relative", "", "home", "", "slips", "home/slips"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FolderRule, MadeFoldersArePrivateToTheUser) {
    ASSERT_EQ(mivo::enterFilesFolder({}), QString());
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                        QFile::WriteOther | QFile::ExeOther;
    for (const char* level : {"home/.local", "home/.local/share", "home/.local/share/mivo_duzidor"})
        EXPECT_FALSE(QFileInfo(path(QString::fromUtf8(level))).permissions() & others) << level;
}

TEST_F(FolderRule, UnusableFolderIsRefusedAndTheWorkingFolderKept) {
    touch(QStringLiteral("plain"));
    const struct {
        QString requested;
        QString message;
    } cases[] = {
        {path(QStringLiteral("plain")),
         path(QStringLiteral("plain")) + QStringLiteral(" はフォルダではありません")},
        {path(QStringLiteral("plain/sub")),
         QStringLiteral("フォルダ %1 を作れません").arg(path(QStringLiteral("plain/sub")))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mivo::enterFilesFolder(c.requested), c.message);
        EXPECT_EQ(QDir::currentPath(), QFileInfo(m_home).canonicalFilePath());
    }
}

} // namespace
