// The desk's waiting file and the sending of what it keeps.
#include "history/waiting.h"

#include "local_buffer.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace history {

// Builds the sentence that says why a print could not be checked against the history. An exception
// that is not a HistoryError counts as Other. `shared` picks the server's wording and adds that
// other desks' prints are the ones in question.
std::string uncheckedText(const std::exception& why, bool shared) {
    const auto* e = dynamic_cast<const HistoryError*>(&why);
    const HistoryError::Kind kind = e ? e->kind() : HistoryError::Kind::Other;
    std::string reason;
    switch (kind) {
    case HistoryError::Kind::Unreachable:
        reason = "履歴サーバーに接続できない";
        break;
    case HistoryError::Kind::ReadOnly:
        reason = shared ? "履歴サーバーが書き込みを受け付けない" : "履歴ファイルに書き込めない";
        break;
    case HistoryError::Kind::Full:
        reason = shared ? "履歴サーバーの容量が足りない" : "ディスクがいっぱいで履歴に書き込めない";
        break;
    case HistoryError::Kind::Newer:
        reason = "履歴が新しい版のプログラムのものである";
        break;
    case HistoryError::Kind::Other:
        reason = shared ? "履歴サーバーを使えない" : "履歴を使えない";
        break;
    }
    return reason + "ため、" + (shared ? "他の端末で" : "") + "印刷済みか確かめられません";
}

// A desk is shared when the options give a URL or the folder's settings name one.
bool isSharedDesk(const std::filesystem::path& folder, const OpenOptions& options) {
    return !options.url.empty() || !readHistorySettings(folder).url.empty();
}

// Finds a per-folder place in the user's state directory. XDG_STATE_HOME counts only when it is an
// absolute path; otherwise HOME/.local/state is used, then the temporary directory. The path is
// made absolute and canonical first, so the same folder reached by different relative paths gets
// the same name. Errors are kept in `ec` instead of thrown.
std::filesystem::path ownWaitingFolder(const std::filesystem::path& folder) {
    std::filesystem::path state;
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg == '/')
        state = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        state = std::filesystem::path(home) / ".local" / "state";
    else
        state = std::filesystem::temp_directory_path();
    std::error_code ec;
    std::filesystem::path key =
        std::filesystem::weakly_canonical(std::filesystem::absolute(folder, ec), ec);
    // FNV-1a of the folder's path: one name per folder, whatever characters its path holds.
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : key.string())
        hash = (hash ^ c) * 1099511628211ull;
    char name[24];
    // Always 16 hexadecimal digits with leading zeros, which fits the 24-byte buffer.
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
    return state / "mivo_duzidor" / "waiting" / name;
}

namespace {

// Keeps waiting slips in a local buffer. Clearing the URL makes the buffer open a local file even
// when the desk is shared.
class BufferWaitingFile final : public WaitingFile {
public:
    BufferWaitingFile(std::filesystem::path folder, const OpenOptions& options)
        : m_folder(std::move(folder)) {
        OpenOptions o = options;
        o.url.clear();
        m_buffer = openLocalBuffer(m_folder, o, nullptr);
    }
    std::unique_ptr<OrderClaim> claimOrders(const std::string& shop,
                                            const std::vector<std::string>& numbers) override {
        return m_buffer->store().claimOrders(shop, numbers);
    }
    void keep(std::vector<SlipRecord>& records) override { m_buffer->store().record(records); }
    std::int64_t count() override { return m_buffer->waitingCount(); }
    std::filesystem::path file() const override { return m_folder / kHistoryFileName; }

private:
    std::filesystem::path m_folder;
    std::unique_ptr<LocalBuffer> m_buffer;
};

// A shared desk keeps its waiting slips in the folder itself; any other desk keeps them in its own
// state folder.
std::filesystem::path waitingFolderOf(const std::filesystem::path& folder,
                                      const OpenOptions& options) {
    return isSharedDesk(folder, options) ? folder : ownWaitingFolder(folder);
}

} // namespace

// The state folder is created only when it differs from the given folder. folder.txt is written
// once and kept, recording the folder whose slips are waiting there.
std::unique_ptr<WaitingFile> WaitingFile::open(const std::filesystem::path& folder,
                                               const OpenOptions& options) {
    const std::filesystem::path at = waitingFolderOf(folder, options);
    if (at != folder) {
        std::error_code ec;
        std::filesystem::create_directories(at, ec);
        if (ec)
            throw HistoryError("送信待ちのファイルを作れません (" + at.string() + ": " +
                               ec.message() + ")");
        // Which folder's slips these are, for whoever looks.
        if (!std::filesystem::exists(at / "folder.txt", ec))
            std::ofstream(at / "folder.txt")
                << std::filesystem::absolute(folder, ec).string() << "\n";
    }
    return std::make_unique<BufferWaitingFile>(at, options);
}

// A shared desk sends through the server: the URL comes from the options or else from the
// settings, and so does the desk name when none is given. A local desk with no waiting file
// returns 0 without creating one. The return value is the count still waiting.
std::int64_t sendWaitingSlips(const std::filesystem::path& folder, const OpenOptions& options) {
    if (isSharedDesk(folder, options)) {
        OpenOptions o = options;
        o.serverRetryMs = 0;
        o.url = o.url.empty() ? readHistorySettings(folder).url : o.url;
        if (o.desk.empty())
            o.desk = readHistorySettings(folder).desk;
        auto desk = openSharedDesk(folder, o);
        desk->sendWaiting();
        return desk->waitingToSend();
    }
    const std::filesystem::path at = ownWaitingFolder(folder);
    std::error_code ec;
    if (!std::filesystem::exists(at / kHistoryFileName, ec))
        return 0;
    auto buffer = openLocalBuffer(at, options, nullptr);
    if (buffer->waitingCount() == 0)
        return 0;
    auto store = openSqliteHistory(folder, options);
    // Takes up to 100 waiting records per pass. A batch is marked sent only after it has been
    // recorded, so if record throws, the batch stays waiting. The loop ends when waiting returns
    // none, which depends on sent taking each batch out of the waiting set.
    for (;;) {
        std::vector<SlipRecord> batch = buffer->waiting(100);
        if (batch.empty())
            break;
        store->record(batch);
        std::vector<std::string> uids;
        for (const SlipRecord& r : batch)
            uids.push_back(r.uid);
        buffer->sent(uids);
    }
    return buffer->waitingCount();
}

} // namespace history
