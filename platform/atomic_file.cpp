#include "platform/atomic_file.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mivo {
namespace {

constexpr std::string_view kNotRegular = "通常のファイルではありません";
constexpr std::string_view kReadOnly = "読み取り専用のファイルです";
// A temporary file is "." + the file's name + this marker + six characters of mkstemp: hidden,
// beside its file, and told apart from anyone else's files by the marker.
constexpr std::string_view kTempMarker = ".mivo-tmp.";
constexpr std::size_t kTempRandom = 6;
// What the messages call the standard streams in place of a file name.
constexpr std::string_view kStandardInput = "標準入力";
constexpr std::string_view kStandardOutput = "標準出力";

constexpr std::string_view kForeignLink =
    "誰でも書き込めるフォルダにある、他のユーザーのシンボリックリンクです。リンク先のファイルを"
    "置き換えてしまうため、たどりません";

// The rule the kernel applies when it opens a path (fs.protected_symlinks): a link in a sticky
// world-writable folder such as /tmp is followed only by its owner, or when the folder's owner
// owns it too. The rename below never opens the link, so it is applied here.
void refuseForeignLink(const std::filesystem::path& named, const std::filesystem::path& link,
                       const struct stat& linkStat) {
    if (linkStat.st_uid == ::geteuid())
        return;
    const std::filesystem::path dir = link.has_parent_path() ? link.parent_path() : ".";
    struct stat folder {};
    if (::stat(dir.c_str(), &folder) != 0)
        throw writeError(named, describeSystemError(errno));
    if ((folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH) &&
        folder.st_uid != linkStat.st_uid)
        throw writeError(named, std::string(kForeignLink));
}

// The file a path finally names: symbolic links of its last part are followed, so that the
// link stays and its target is replaced. A link to a missing file names that file.
std::filesystem::path followLinks(std::filesystem::path path) {
    const std::filesystem::path named = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        refuseForeignLink(named, path, st);
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 256) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0)
            throw writeError(path, describeSystemError(errno));
        target.resize(static_cast<std::size_t>(n));
        const std::filesystem::path next(target);
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    throw writeError(path, describeSystemError(ELOOP));
}

// Appends what fd gives until its end; more than maxBytes in all is refused as soon as it is
// seen, so an endless stream is never held.
void readUpTo(int fd, const std::filesystem::path& path, std::string& content,
              std::size_t maxBytes) {
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw readError(path, describeSystemError(errno));
        }
        if (n == 0)
            return;
        if (content.size() + static_cast<std::size_t>(n) > maxBytes)
            throw readError(path, tooLargeReason(maxBytes));
        content.append(buf, static_cast<std::size_t>(n));
    }
}

} // namespace

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

FileError readError(const std::filesystem::path& path, const std::string& reason) {
    return FileError(path, path.string() + " を読み込めません (" + reason + ")", reason);
}

FileError writeError(const std::filesystem::path& path, const std::string& reason) {
    return FileError(path, path.string() + " に書き込めません (" + reason + ")", reason);
}

std::string tooLargeReason(std::size_t maxBytes) {
    std::string limit;
    if (maxBytes >= (1u << 20) && maxBytes % (1u << 20) == 0)
        limit = std::to_string(maxBytes >> 20) + " MB";
    else if (maxBytes >= 1024 && maxBytes % 1024 == 0)
        limit = std::to_string(maxBytes >> 10) + " KB";
    else
        limit = std::to_string(maxBytes) + " バイト";
    return "大きすぎます。上限は " + limit + " です";
}

std::string describeSystemError(int err) {
    switch (err) {
    case ENOSPC:
        return "ディスクの空きがありません";
    case EDQUOT:
        return "ディスクの使用量が上限に達しました";
    case EFBIG:
        return "ファイルの大きさが上限を超えます";
    case EACCES:
    case EPERM:
        return "アクセスが許可されていません";
    case EROFS:
        return "読み取り専用のファイルシステムです";
    case ENOENT:
        return "ファイルまたはフォルダがありません";
    case ENOTDIR:
        return "途中のフォルダがフォルダではありません";
    case EISDIR:
        return "フォルダです";
    case EIO:
        return "入出力エラーです";
    case ELOOP:
        return "シンボリックリンクが循環しています";
    case ENAMETOOLONG:
        return "名前が長すぎます";
    case EMFILE:
    case ENFILE:
        return "開いているファイルが多すぎます";
    case ETXTBSY:
    case EBUSY:
        return "ファイルが使用中です";
    default:
        return "システムエラー " + std::to_string(err) + ": " + std::strerror(err);
    }
}

bool isTemporaryOf(std::string_view entry, std::string_view fileName) {
    if (entry.size() != 1 + fileName.size() + kTempMarker.size() + kTempRandom ||
        entry.front() != '.' || entry.substr(1, fileName.size()) != fileName ||
        entry.substr(1 + fileName.size(), kTempMarker.size()) != kTempMarker)
        return false;
    for (char c : entry.substr(entry.size() - kTempRandom))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

AtomicFile::AtomicFile(const std::filesystem::path& path) : m_path(path) {
    m_target = followLinks(path);
    const std::filesystem::path dir = m_target.has_parent_path() ? m_target.parent_path() : ".";

    // The file being replaced decides the mode and owner of the new one; a new file gets the
    // usual 0666 & ~umask.
    struct stat st {};
    mode_t mode;
    const bool existed = ::stat(m_target.c_str(), &st) == 0;
    if (existed) {
        if (!S_ISREG(st.st_mode))
            throw writeError(path, std::string(kNotRegular));
        // Renaming over it would succeed; a read-only file is meant to stay as it is.
        if ((st.st_mode & 0222) == 0 || (::access(m_target.c_str(), W_OK) != 0 && errno == EACCES))
            throw writeError(path, std::string(kReadOnly));
        if (::access(m_target.c_str(), W_OK) != 0)
            throw writeError(path, describeSystemError(errno));
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        throw writeError(path, describeSystemError(errno));
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    removeStaleTemporaries(dir, {m_target.filename().string()});
    m_temporary = (dir / ("." + m_target.filename().string() + std::string(kTempMarker) +
                          std::string(kTempRandom, 'X')))
                      .string();
    // Not inherited by a program started meanwhile (a print command) from another thread.
    m_fd = ::mkostemp(m_temporary.data(), O_CLOEXEC);
    if (m_fd < 0)
        throw writeError(path, describeSystemError(errno));
    if (existed && ::fchown(m_fd, st.st_uid, st.st_gid) != 0) {
        // Only root can give a file away; anyone else keeps their own.
    }
    ::fchmod(m_fd, mode);
}

AtomicFile::~AtomicFile() {
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_temporary.c_str());
    }
}

void AtomicFile::fail(int err) {
    ::close(m_fd);
    m_fd = -1;
    ::unlink(m_temporary.c_str());
    throw writeError(m_path, describeSystemError(err));
}

void AtomicFile::write(std::string_view data) {
    if (m_fd < 0)
        throw writeError(m_path, describeSystemError(EBADF));
    if (!writeAll(m_fd, data))
        fail(errno);
}

void AtomicFile::sync() {
    if (m_fd < 0)
        throw writeError(m_path, describeSystemError(EBADF));
    if (::fsync(m_fd) != 0)
        fail(errno);
}

void AtomicFile::commit() {
    sync();
    const int fd = m_fd;
    m_fd = -1;
    int err = 0;
    if (::close(fd) != 0)
        err = errno;
    if (err == 0 && ::rename(m_temporary.c_str(), m_target.c_str()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(m_temporary.c_str());
        throw writeError(m_path, describeSystemError(err));
    }
    // Make the rename itself durable.
    const std::filesystem::path dir = m_target.has_parent_path() ? m_target.parent_path() : ".";
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

void writeFileAtomically(const std::filesystem::path& path, std::string_view content) {
    AtomicFile file(path);
    file.write(content);
    file.commit();
}

bool readWholeFile(const std::filesystem::path& path, std::string& content, std::size_t maxBytes) {
    // Without O_NONBLOCK a FIFO in the file's place would wait for a writer forever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT)
            return false;
        throw readError(path, describeSystemError(errno));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        throw readError(path, describeSystemError(e));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw readError(path, std::string(kNotRegular));
    }
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        ::close(fd);
        throw readError(path, tooLargeReason(maxBytes));
    }
    content.clear();
    content.reserve(static_cast<std::size_t>(st.st_size));
    try {
        readUpTo(fd, path, content, maxBytes);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return true;
}

std::string readStandardInput(std::size_t maxBytes) {
    std::string content;
    readUpTo(STDIN_FILENO, std::string(kStandardInput), content, maxBytes);
    return content;
}

void writeStandardOutput(std::string_view data) {
    if (!writeAll(STDOUT_FILENO, data))
        throw writeError(std::string(kStandardOutput), describeSystemError(errno));
}

int removeStaleTemporaries(const std::filesystem::path& folder,
                           const std::vector<std::string>& fileNames, std::chrono::seconds minAge) {
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d)
        return 0;
    const std::time_t before = std::time(nullptr) - static_cast<std::time_t>(minAge.count());
    int removed = 0;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        bool ours = false;
        for (const std::string& f : fileNames)
            ours = ours || isTemporaryOf(name, f);
        if (!ours)
            continue;
        const std::filesystem::path p = folder / std::string(name);
        struct stat st {};
        // Only regular files this user owns: nothing else was made by mkstemp for us.
        if (::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            st.st_mtime <= before && ::unlink(p.c_str()) == 0)
            ++removed;
    }
    ::closedir(d);
    return removed;
}

void failWritesPastFileSizeLimit() {
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace mivo
