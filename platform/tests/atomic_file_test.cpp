// Whole-file reads and atomic replacements against the odd things a folder can hold.
#include "file_fixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using namespace fixtures;

namespace {

// Gives the FileError message, or "read" when the read succeeds, so each case compares one string.
// The default limit is the 16 << 20 bytes that ProfileContent::load passes.
std::string readFailure(const fs::path& p, std::size_t maxBytes = 16u << 20) {
    std::string content;
    try {
        mivo::readWholeFile(p, content, maxBytes);
    } catch (const mivo::FileError& e) {
        return e.what();
    }
    return "read";
}

// The same for an atomic write: the FileError message, or "written".
std::string writeFailure(const fs::path& p, const std::string& content) {
    try {
        mivo::writeFileAtomically(p, content);
    } catch (const mivo::FileError& e) {
        return e.what();
    }
    return "written";
}

} // namespace

TEST(ReadWholeFile, RefusesWhatIsNoRegularFileWithoutWaiting) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0); // would block a plain open
    fs::create_directory(dir.path() / "folder");
    // 100 bytes against a limit of 99: one byte over is enough to be refused.
    spit(dir.path() / "big", std::string(100, 'a'));
    spit(dir.path() / "huge", "");
    fs::resize_file(dir.path() / "huge", (16u << 20) + 1); // sparse: refused before any read
    // The reason names the limit as given: in bytes for 99, in MB for 16 << 20 (16,777,216 bytes,
    // one less than "huge").
    const struct {
        fs::path path;
        std::size_t maxBytes;
        std::string reason;
    } cases[] = {
        {dir.path() / "fifo", 1000, "通常のファイルではありません"},
        {dir.path() / "folder", 1000, "通常のファイルではありません"},
        {"/dev/zero", 1000, "通常のファイルではありません"}, // would never end
        {dir.path() / "big", 99, "大きすぎます。上限は 99 バイト です"},
        {dir.path() / "huge", 16u << 20, "大きすぎます。上限は 16 MB です"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readFailure(c.path, c.maxBytes),
                  c.path.string() + " を読み込めません (" + c.reason + ")");
    // A missing file is no failure: readWholeFile returns false instead of throwing.
    std::string content = "untouched";
    EXPECT_FALSE(mivo::readWholeFile(dir.path() / "missing", content));
}

TEST(WriteFileAtomically, RefusesTargetsItMustNotReplace) {
    TempDir dir;
    const fs::path fifo = dir.path() / "fifo", folder = dir.path() / "folder",
                   readOnly = dir.path() / "read-only.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(folder);
    spit(readOnly, "old");
    // The folder stays writable, so only the file's own mode can bring this refusal.
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(writeFailure(fifo, "x"),
              fifo.string() + " に書き込めません (通常のファイルではありません)");
    EXPECT_EQ(writeFailure(folder, "x"),
              folder.string() + " に書き込めません (通常のファイルではありません)");
    EXPECT_EQ(writeFailure(readOnly, "new"),
              readOnly.string() + " に書き込めません (読み取り専用のファイルです)");
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(slurp(readOnly), "old");
    // Fifo, folder and read-only file only: no refused write left a temporary behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
}

TEST(WriteFileAtomically, NamesTheReason) {
    TempDir dir;
    const fs::path file = dir.path() / "mivo_DUZIDOR.ini";
    spit(file, "old");
    {
        // Kept in its own block, so the limit no longer holds for the checks below.
        const FileSizeLimit limit(10);
        EXPECT_EQ(writeFailure(file, std::string(100, 'n')),
                  file.string() + " に書き込めません (ファイルの大きさが上限を超えます)");
    }
    EXPECT_EQ(slurp(file), "old");
    // Only the old file remains; the failed write left nothing beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    // A missing folder is not created; the message reports it missing.
    const fs::path inMissing = dir.path() / "gone" / "my0.txt";
    EXPECT_EQ(writeFailure(inMissing, "x"),
              inMissing.string() + " に書き込めません (ファイルまたはフォルダがありません)");
}

TEST(WriteFileAtomically, ReplacesTheTargetOfASymbolicLinkAndKeepsTheLink) {
    TempDir dir;
    fs::create_directory(dir.path() / "real");
    spit(dir.path() / "real" / "settings.ini", "old");
    ::chmod((dir.path() / "real" / "settings.ini").c_str(), 0640);
    // A relative link, reached through a second link; and a link to a file not made yet.
    fs::create_symlink("real/settings.ini", dir.path() / "hop");
    fs::create_symlink(dir.path() / "hop", dir.path() / "mivo_DUZIDOR.ini");
    fs::create_symlink("real/new.txt", dir.path() / "my0.txt");

    // Written through two links in a row. The file at the chain's end is replaced, and each link
    // stays a link.
    mivo::writeFileAtomically(dir.path() / "mivo_DUZIDOR.ini", "new");
    mivo::writeFileAtomically(dir.path() / "my0.txt", "sender");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "mivo_DUZIDOR.ini"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "hop"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "my0.txt"));
    EXPECT_EQ(slurp(dir.path() / "real" / "settings.ini"), "new");
    EXPECT_EQ(slurp(dir.path() / "real" / "new.txt"), "sender");
    // The target had mode 0640 before, and the replacement carries that mode over.
    EXPECT_EQ(fs::status(dir.path() / "real" / "settings.ini").permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Only settings.ini and the new new.txt: no temporary left in the target's folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "real"), fs::directory_iterator()),
              2);

    // A link to itself can never be resolved; only the start of the write message is checked.
    fs::create_symlink("loop", dir.path() / "loop");
    EXPECT_NE(writeFailure(dir.path() / "loop", "x").find("に書き込めません"), std::string::npos);
}

// Another user's link in a sticky world-writable folder (as /tmp) is not followed: it could
// point at any file of the user writing. Owned by the writer or by the folder's owner, or in a
// folder without both bits, it is followed as the kernel follows it on opening.
TEST(WriteFileAtomically, RefusesAnotherUsersLinkInAStickyWorldWritableFolder) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a link to another user needs root";
    // Any uid other than the writer's 0 serves.
    constexpr uid_t kOther = 65534;
    // Only the first case is sticky and world-writable (01777) with a link owned by neither the
    // writer nor the folder's owner. 0777 lacks the sticky bit, and 01775 lacks write for others.
    struct Case {
        const char* what;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t linkOwner;
        bool refused;
    } cases[] = {
        {"another user's link in /tmp's kind", 01777, 0, kOther, true},
        {"own link there", 01777, 0, 0, false},
        {"the folder owner's link", 01777, kOther, kOther, false},
        {"world-writable but not sticky", 0777, 0, kOther, false},
        {"sticky but not world-writable", 01775, 0, kOther, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path victim = dir.path() / "victim.ini";
        spit(victim, "precious");
        const fs::path shared = dir.path() / "shared";
        fs::create_directory(shared);
        // chmod sets the sticky and world-write bits exactly as the case gives them.
        ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
        ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, 0), 0);
        const fs::path link = shared / "out.pdf";
        fs::create_symlink(victim, link);
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, 0), 0);
        // Reached through a link of the writer's own elsewhere, too.
        const fs::path own = dir.path() / "mine.pdf";
        fs::create_symlink(link, own);

        // Naming the link itself or reaching it through the writer's own link gives the same
        // outcome in every case.
        for (const fs::path& named : {link, own}) {
            const std::string result = writeFailure(named, "pdf");
            if (c.refused) {
                EXPECT_EQ(result, named.string() +
                                      " に書き込めません (誰でも書き込めるフォルダにある、他の"
                                      "ユーザーのシンボリックリンクです。リンク先のファイルを"
                                      "置き換えてしまうため、たどりません)");
                EXPECT_EQ(slurp(victim), "precious");
            } else {
                EXPECT_EQ(result, "written");
                EXPECT_EQ(slurp(victim), "pdf");
            }
            // Refused or followed, the link is never replaced by a regular file.
            EXPECT_TRUE(fs::is_symlink(link));
        }
        // victim.ini, shared and mine.pdf, with shared holding only the link: no temporary in
        // either folder.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
        EXPECT_EQ(std::distance(fs::directory_iterator(shared), fs::directory_iterator()), 1);
    }
}

TEST(RemoveStaleTemporaries, RemovesOnlyTheOldLeftoversOfTheNamedFiles) {
    TempDir dir;
    // A leftover is "." + file name + ".mivo-tmp." + exactly six letters or digits. Each of the
    // others breaks one part: five or seven characters, no marker, a hyphen, a name not passed, or
    // the file itself.
    const char* ours[] = {".mivo_DUZIDOR.ini.mivo-tmp.a1B2c3", ".my0.txt.mivo-tmp.ZZZZZZ"};
    const char* others[] = {"mivo_DUZIDOR.ini",
                            ".mivo_DUZIDOR.ini.mivo-tmp.a1B2c",
                            ".mivo_DUZIDOR.ini.mivo-tmp.a1B2c3d",
                            ".mivo_DUZIDOR.ini.a1B2c3",
                            ".my1.txt.mivo-tmp.ZZZZZZ",
                            ".my0.txt.mivo-tmp.ZZ-ZZZ",
                            ".other.ini.mivo-tmp.a1B2c3"};
    for (const char* n : ours)
        spit(dir.path() / n, "x");
    for (const char* n : others)
        spit(dir.path() / n, "x");
    // A folder with a leftover's name is no leftover and stays.
    fs::create_directory(dir.path() / ".my0.txt.mivo-tmp.folder");
    // A save running in another process right now keeps its temporary.
    EXPECT_EQ(mivo::removeStaleTemporaries(dir.path(), {"mivo_DUZIDOR.ini", "my0.txt"}), 0);
    for (const auto& e : fs::directory_iterator(dir.path()))
        age(e.path());
    // Once every entry is aged, the two leftovers count as stale; the result is how many were
    // removed.
    EXPECT_EQ(mivo::removeStaleTemporaries(dir.path(), {"mivo_DUZIDOR.ini", "my0.txt"}), 2);
    for (const char* n : ours)
        EXPECT_FALSE(fs::exists(dir.path() / n)) << n;
    for (const char* n : others)
        EXPECT_TRUE(fs::exists(dir.path() / n)) << n;
    EXPECT_TRUE(fs::exists(dir.path() / ".my0.txt.mivo-tmp.folder"));
}

TEST(AtomicFile, AWriterKilledMidWayLeavesTheOldFileAndTheNextWriteClearsItsTemporary) {
    TempDir dir;
    const fs::path file = dir.path() / "out.pdf";
    spit(file, "old");
    // The writer is killed partway through 65536 bytes; the old content must survive.
    ASSERT_TRUE(
        killedWhileWriting([&] { mivo::writeFileAtomically(file, std::string(65536, 'n')); }));
    EXPECT_EQ(slurp(file), "old");
    const std::vector<std::string> left = temporariesIn(dir.path());
    ASSERT_EQ(left.size(), 1u);
    // The one leftover carries out.pdf's temporary name.
    EXPECT_TRUE(mivo::isTemporaryOf(left[0], "out.pdf")) << left[0];

    // Written a moment ago it may be another run's: kept. A minute later it goes.
    mivo::writeFileAtomically(file, "new");
    // Still there after the next write: too young to be taken.
    EXPECT_EQ(temporariesIn(dir.path()), left);
    age(dir.path() / left[0]);
    mivo::writeFileAtomically(file, "newer");
    EXPECT_TRUE(temporariesIn(dir.path()).empty());
    EXPECT_EQ(slurp(file), "newer");
}

TEST(AtomicFile, AWriteThatFailsOrIsNeverCommittedLeavesNoTemporary) {
    TempDir dir;
    const fs::path file = dir.path() / "out.pdf";
    {
        // Destroyed without a commit, the AtomicFile discards what it was given and never creates
        // out.pdf.
        mivo::AtomicFile f(file);
        f.write("abandoned");
    }
    {
        FileSizeLimit limit(100);
        EXPECT_NE(
            writeFailure(file, std::string(1000, 'x')).find("ファイルの大きさが上限を超えます"),
            std::string::npos);
    }
    // Neither the abandoned write nor the one refused by the limit left a temporary.
    EXPECT_TRUE(temporariesIn(dir.path()).empty());
    EXPECT_FALSE(fs::exists(file));
}

// A program started from another thread while a file is being written (a print command) must
// not hold the temporary file open.
TEST(AtomicFile, TheTemporaryIsNotInheritedByProgramsStartedMeanwhile) {
    TempDir dir;
    // Left open on purpose, so that the temporary is among this process's open descriptors.
    mivo::AtomicFile f(dir.path() / "out.pdf");
    f.write("half");
    int flags = -1;
    // Each entry of /proc/self/fd is a link to what that descriptor has open; the one pointing at
    // the temporary gives its flags.
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (fs::read_symlink(e.path(), ec) == fs::path(f.temporaryPath()))
            flags = ::fcntl(std::stoi(e.path().filename().string()), F_GETFD);
    }
    ASSERT_NE(flags, -1) << "the temporary file is open";
    // With FD_CLOEXEC the descriptor is closed in any program started by exec.
    EXPECT_TRUE(flags & FD_CLOEXEC);
}
