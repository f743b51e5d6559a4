// A desk of a shared history: the server's store while it answers, the folder's own file while
// it does not. Slips printed meanwhile wait there with the unique ids made at the desk and are
// sent when the server is back, oldest first, each once (the server keeps one row per id).
#include "local_buffer.h"
#include "records.h"
#include "schema.h"

#include <type_traits>

namespace history {
namespace {

class SharedDeskStore;

// A claim on the server; when the server goes away before the record, the slips wait in the
// folder's file instead (they were printed).
class SharedClaim final : public OrderClaim {
public:
    SharedClaim(SharedDeskStore& desk, std::unique_ptr<OrderClaim> inner)
        : m_desk(desk), m_inner(std::move(inner)) {
        taken = m_inner->taken;
    }
    void record(std::vector<SlipRecord>& records) override;

private:
    SharedDeskStore& m_desk;
    std::unique_ptr<OrderClaim> m_inner;
};

class SharedDeskStore final : public HistoryStore {
public:
    SharedDeskStore(std::filesystem::path folder, OpenOptions options)
        : m_folder(std::move(folder)), m_options(std::move(options)) {
        if (m_options.desk.empty())
            m_options.desk = hostDeskName();
        // A server that refuses the desk (another program's database, a newer version, a bad
        // URL) is said at once; one that does not answer only when it is needed.
        try {
            m_remote = openPostgresHistory(m_options.url, m_options);
        } catch (const HistoryUnreachable&) {
            m_retryAt = nowMs() + m_options.serverRetryMs;
        }
    }

    void record(std::vector<SlipRecord>& records) override {
        // Made here, so that a record whose answer was lost and is kept here arrives once.
        for (SlipRecord& r : records) {
            if (r.uid.empty())
                r.uid = makeUid();
            if (r.desk.empty())
                r.desk = m_options.desk;
            if (r.printedAt == 0)
                r.printedAt = nowMs();
        }
        if (HistoryStore* remote = server()) {
            try {
                sendWaiting();
                if (m_remote) {
                    remote->record(records);
                    return;
                }
            } catch (const HistoryError&) {
                lost();
            }
        }
        keep(records);
    }

    void keep(std::vector<SlipRecord>& records) { local().store().record(records); }

    std::vector<PrintedOrder> printedOrders(const std::string& shop,
                                            const std::vector<std::string>& numbers) override {
        if (HistoryStore* remote = server()) {
            try {
                return remote->printedOrders(shop, numbers);
            } catch (const HistoryUnreachable&) {
                lost();
            }
        }
        // What this desk knows: the orders it printed itself.
        return local().store().printedOrders(shop, numbers);
    }

    // What this desk kept first goes first, so that the server knows every order it printed;
    // without the server nothing is taken (HistoryUnreachable): the other desks cannot be asked.
    std::unique_ptr<OrderClaim> claimOrders(const std::string& shop,
                                            const std::vector<std::string>& numbers) override {
        if (HistoryStore* remote = server()) {
            try {
                sendWaiting();
                if (m_remote && !m_broken)
                    return std::make_unique<SharedClaim>(*this, remote->claimOrders(shop, numbers));
            } catch (const HistoryUnreachable&) {
                lost();
                throw;
            }
        }
        throw HistoryUnreachable("履歴サーバーに接続できません");
    }

    std::vector<SlipRecord> list(const Query& q) override {
        return read([&](HistoryStore& s) { return s.list(q); });
    }
    std::optional<SlipRecord> get(std::int64_t id) override {
        return read([&](HistoryStore& s) { return s.get(id); });
    }
    std::vector<SlipRecord> withTracking(const Query& q) override {
        return read([&](HistoryStore& s) { return s.withTracking(q); });
    }
    std::int64_t count() override {
        return read([&](HistoryStore& s) { return s.count(); });
    }
    bool setTracking(std::int64_t id, const std::string& digits) override {
        return read([&](HistoryStore& s) { return s.setTracking(id, digits); });
    }
    bool setNote(std::int64_t id, const std::string& note) override {
        return read([&](HistoryStore& s) { return s.setNote(id, note); });
    }
    bool remove(std::int64_t id) override {
        return read([&](HistoryStore& s) { return s.remove(id); });
    }
    std::vector<Recipient> recipients(const Query& q) override {
        return read([&](HistoryStore& s) { return s.recipients(q); });
    }
    void markRecipient(const std::string& key, bool pinned, bool hidden) override {
        read([&](HistoryStore& s) { s.markRecipient(key, pinned, hidden); });
    }

    std::int64_t waitingToSend() override {
        // The folder's file is opened only when something was kept there.
        if (!m_local && !std::filesystem::exists(m_folder / kHistoryFileName))
            return 0;
        return local().waitingCount();
    }

    void sendWaiting() override {
        if (waitingToSend() == 0)
            return;
        HistoryStore* remote = server();
        if (!remote)
            return;
        try {
            for (;;) {
                std::vector<SlipRecord> batch = local().waiting(100);
                if (batch.empty())
                    break;
                remote->record(batch);
                std::vector<std::string> uids;
                for (const SlipRecord& r : batch)
                    uids.push_back(r.uid);
                local().sent(uids);
            }
        } catch (const HistoryUnreachable&) {
            lost();
        }
    }

    void lost() {
        m_broken = true;
        m_retryAt = nowMs() + m_options.serverRetryMs;
    }

private:
    // The server's store, connecting again when it is time to; nullptr while it is away.
    HistoryStore* server() {
        if (m_broken) {
            m_remote.reset();
            m_broken = false;
        }
        if (!m_remote && nowMs() >= m_retryAt) {
            try {
                m_remote = openPostgresHistory(m_options.url, m_options);
            } catch (const HistoryUnreachable&) {
                m_retryAt = nowMs() + m_options.serverRetryMs;
            }
        }
        return m_remote.get();
    }

    LocalBuffer& local() {
        if (!m_local) {
            OpenOptions o = m_options;
            o.url.clear();
            m_local = openLocalBuffer(m_folder, o, nullptr);
        }
        return *m_local;
    }

    // Reading and changing what is on the server needs the server.
    template <typename Use> std::invoke_result_t<Use, HistoryStore&> read(Use use) {
        sendWaiting(); // this desk's slips are listed with the others'
        HistoryStore* remote = server();
        if (!remote)
            throw HistoryUnreachable("履歴サーバーに接続できません。しばらくしてからもう一度"
                                     "お試しください");
        try {
            return use(*remote);
        } catch (const HistoryUnreachable&) {
            lost();
            throw;
        }
    }

    std::filesystem::path m_folder;
    OpenOptions m_options;
    std::unique_ptr<HistoryStore> m_remote;
    std::unique_ptr<LocalBuffer> m_local;
    TimeMs m_retryAt = 0;
    bool m_broken = false;
};

void SharedClaim::record(std::vector<SlipRecord>& records) {
    for (SlipRecord& r : records)
        if (r.uid.empty())
            r.uid = makeUid();
    try {
        m_inner->record(records);
    } catch (const HistoryError&) {
        m_desk.lost();
        m_desk.keep(records);
    }
}

} // namespace

std::unique_ptr<HistoryStore> openSharedDesk(const std::filesystem::path& folder,
                                             const OpenOptions& options) {
    return std::make_unique<SharedDeskStore>(folder, options);
}

} // namespace history
