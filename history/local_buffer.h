#pragma once
// A shared desk's own file: the slips it printed while the shared server could not be reached,
// kept with their unique ids until they are sent (not part of the interface).
#include "history/store.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace history {

class LocalBuffer {
public:
    virtual ~LocalBuffer() = default;
    // Records here also wait in the outbox, in the same transaction.
    virtual HistoryStore& store() = 0;
    // The oldest waiting slips first, with the shop of their order.
    virtual std::vector<SlipRecord> waiting(std::size_t limit) = 0;
    virtual std::int64_t waitingCount() = 0;
    // The server has them: they wait no more.
    virtual void sent(const std::vector<std::string>& uids) = 0;
};

// <folder>/mivo_history.sqlite, as openSqliteHistory opens it.
std::unique_ptr<LocalBuffer> openLocalBuffer(const std::filesystem::path& folder,
                                             const OpenOptions& options, OpenReport* report);

// A desk of the shared server options.url that keeps what it prints in the folder's file while
// the server is away.
std::unique_ptr<HistoryStore> openSharedDesk(const std::filesystem::path& folder,
                                             const OpenOptions& options);

} // namespace history
