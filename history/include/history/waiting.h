#pragma once
// Orders printed although the history could not check them, because the user chose to: the
// desk's waiting file keeps their slips until the history takes them. A desk of a shared
// server keeps them in its folder's own file (as it keeps what it prints while the server is
// away); a desk with its own file keeps them in the user's state folder, one file per folder.
#include "history/store.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace history {

// Why the orders cannot be checked, ready for a question or a refusal: "履歴サーバーに接続でき
// ないため、他の端末で印刷済みか確かめられません". shared: the desk records on a server.
std::string uncheckedText(const std::exception& why, bool shared);

// Whether the folder's desk records in a shared history (options.url or its settings).
bool isSharedDesk(const std::filesystem::path& folder, const OpenOptions& options);

class WaitingFile {
public:
    virtual ~WaitingFile() = default;
    // Opens (making) the waiting file of the folder's desk; HistoryError when it cannot.
    static std::unique_ptr<WaitingFile> open(const std::filesystem::path& folder,
                                             const OpenOptions& options);
    // Takes the orders in this file, as the history does, so that this desk does not print
    // twice what it printed unchecked: taken lists those it printed (or was printing) here.
    virtual std::unique_ptr<OrderClaim> claimOrders(const std::string& shop,
                                                    const std::vector<std::string>& numbers) = 0;
    // Keeps slips without a claim (typed by hand, or whose history failed after printing).
    virtual void keep(std::vector<SlipRecord>& records) = 0;
    virtual std::int64_t count() = 0;
    virtual std::filesystem::path file() const = 0;
};

// The waiting file of a desk with its own file: <state>/mivo_duzidor/waiting/<folder's key>/.
std::filesystem::path ownWaitingFolder(const std::filesystem::path& folder);

// Sends the folder's waiting slips to its history, oldest first, each once. Returns how many
// still wait; HistoryError when the history does not take them now.
std::int64_t sendWaitingSlips(const std::filesystem::path& folder, const OpenOptions& options);

} // namespace history
