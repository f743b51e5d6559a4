#pragma once
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace mivo {

// A file that could not be read or written. path() names it; what() is a Japanese sentence
// naming the file and the reason; reason() is the reason alone.
class FileError : public std::runtime_error {
public:
    FileError(const std::filesystem::path& path, const std::string& what,
              const std::string& reason = {})
        : std::runtime_error(what), m_path(path), m_reason(reason.empty() ? what : reason) {}
    const std::filesystem::path& path() const { return m_path; }
    const std::string& reason() const { return m_reason; }

private:
    std::filesystem::path m_path;
    std::string m_reason;
};

// "<path> を読み込めません (<reason>)" and "<path> に書き込めません (<reason>)".
FileError readError(const std::filesystem::path& path, const std::string& reason);
FileError writeError(const std::filesystem::path& path, const std::string& reason);

// "大きすぎます。上限は 16 MB です": the reason for an input over its limit, naming the limit.
std::string tooLargeReason(std::size_t maxBytes);

// The reason of a system error number, in Japanese.
std::string describeSystemError(int err);

// Writes all of data to fd, going on after short writes and interruptions; false with errno
// set when a write fails.
bool writeAll(int fd, std::string_view data);

// A file whose content is replaced as one step: the new content goes into a temporary file in
// the same folder (".<name>.mivo-tmp.XXXXXX"), which commit() flushes to disk and renames over
// the target, so a crash or a full disk leaves either the old file or the new one. A symbolic
// link is followed and its target replaced, the link staying; but not another user's link in a
// sticky world-writable folder (/tmp), which the kernel would not follow either. A target that is
// no regular file (a device, a FIFO, a socket, a folder) or that is read-only is refused. Opening
// one also removes that file's temporaries left by writers killed more than a minute ago. Every
// failure throws FileError naming the path; the old file then stays, and a file never committed
// leaves no temporary behind.
class AtomicFile {
public:
    explicit AtomicFile(const std::filesystem::path& path);
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();

    void write(std::string_view data);
    // Puts what was written on disk now, so that commit() only renames.
    void sync();
    void commit();

    // The temporary file, for a writer whose work another thread may abandon and clean up at
    // once (the program ending while a worker writes).
    const std::string& temporaryPath() const { return m_temporary; }

private:
    void fail(int err);

    std::filesystem::path m_path;   // as named, for messages
    std::filesystem::path m_target; // the file replaced, links followed
    std::string m_temporary;
    int m_fd = -1;
};

// The same for content at hand.
void writeFileAtomically(const std::filesystem::path& path, std::string_view content);

// Whether a folder entry is a temporary file of an AtomicFile of fileName.
bool isTemporaryOf(std::string_view entry, std::string_view fileName);

// Reads a whole file. Returns false when it does not exist; throws FileError when it exists
// but cannot be read, is no regular file (a FIFO, a device, a folder: never waited on) or is
// larger than maxBytes.
bool readWholeFile(const std::filesystem::path& path, std::string& content,
                   std::size_t maxBytes = 16u << 20);

// The whole of standard input, for the headless tools. Reading stops as soon as more than
// maxBytes arrived: FileError naming 標準入力 and the limit, as for an unreadable input.
std::string readStandardInput(std::size_t maxBytes);

// Writes all of data to standard output, unbuffered. A closed or full output throws FileError
// naming 標準出力 and the reason, so a tool never reports success for output that was lost.
void writeStandardOutput(std::string_view data);

// Removes the temporary files that AtomicFile writers of the named files left in folder when
// they were killed: those untouched for at least minAge, so that a save still running in
// another process keeps its own. Returns how many were removed.
int removeStaleTemporaries(const std::filesystem::path& folder,
                           const std::vector<std::string>& fileNames,
                           std::chrono::seconds minAge = std::chrono::minutes(1));

// A write past the process's file-size limit then fails with an error (reported like a full
// disk) instead of ending the process with SIGXFSZ. Process-wide; call once at start.
void failWritesPastFileSizeLimit();

} // namespace mivo
