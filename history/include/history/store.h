#pragma once
// The shipping history: every slip as it was printed, where it came from, its tracking number
// and a note; and the address book made of its recipients. One interface, so that another
// back-end can keep the same records with the same schema.
#include "slip/slip_entry.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace history {

// Where a printed slip came from.
enum class Source { Window, CsvImport, Batch };
// "window", "csv", "mivo_batch": the names stored and shown by the tools.
const char* sourceName(Source s);
std::optional<Source> sourceFromName(const std::string& name);

// Milliseconds since 1970-01-01 UTC.
using TimeMs = std::int64_t;
TimeMs nowMs();

// An item of the order that a slip's parcel holds, as the shop's export named it: kept for the
// shop's upload of tracking numbers, which some shop systems want per item.
struct SlipItem {
    int line = 0;       // the export's line the item came from, from 1; 0 when unknown
    std::string itemId; // UTF-8: order-item-id, 明細ID, 商品ID or SKU; empty when none
    std::string name;   // UTF-8
    int quantity = 1;
};

struct SlipRecord {
    std::int64_t id = 0;    // in this store; 0 before it is recorded
    std::string uid;        // made at the desk when recorded; unique across desks
    std::string desk;       // the desk that printed it (the host name unless set)
    TimeMs printedAt = 0;   // when the job was accepted or the PDF written
    std::string printer;    // UTF-8
    int jobId = 0;          // the print server's job, 0 when there is none (a PDF file)
    std::string outputFile; // UTF-8: the PDF written, when there was one
    Source source = Source::Window;
    std::string sourceFile;  // UTF-8: the order export, for CSV取込 and mivo_batch
    std::string orderNumber; // UTF-8, from the order export when it has one
    std::string shop;        // the shop whose export it came from (not stored with the slip:
                             // with orderNumber it claims the order for this desk)
    slip::SlipEntry slip;    // the whole slip as printed (CP932 texts, like the window's)
    std::string tracking;    // digits only, empty until given
    std::string note;        // UTF-8
    // The shop system whose export the slip came from (shopSystemOfHeadings), empty when none
    // is known; and the parcel's items, in the export's order.
    std::string shopSystem;
    std::vector<SlipItem> items;
};

// The recipient of a slip as the address book keys it: same name, postal code and address
// (blanks and hyphens aside) are one entry.
std::string recipientKey(const slip::SlipEntry& slip);

struct Recipient {
    std::string key;
    slip::SlipEntry latest; // the recipient fields of the last slip sent there
    int count = 0;
    TimeMs lastAt = 0;
    bool pinned = false;
    bool hidden = false;
};

struct Query {
    std::string text;           // UTF-8; matched against every text of a record, blanks and
                                // hyphens ignored, full-width letters and digits as half-width
    std::optional<TimeMs> from; // printedAt >= from
    std::optional<TimeMs> to;   // printedAt < to
    int limit = 200;
    int offset = 0;
    bool withHidden = false; // address book: list hidden entries too
};

// An order of a shop that a desk printed, or took for a job that never recorded it.
struct PrintedOrder {
    std::string orderNumber;
    std::string desk;
    TimeMs printedAt = 0; // or when it was taken
    // Taken by a process that is gone (or whose lease ran out) before its slip was recorded:
    // "印刷中に中断". Its slip may or may not have been printed.
    bool interrupted = false;
};

// A failure of the store, in Japanese, ready for the status bar or standard error.
class HistoryError : public std::runtime_error {
public:
    // What kind of failure, for saying why orders cannot be checked.
    enum class Kind { Other, Unreachable, ReadOnly, Full, Newer };
    explicit HistoryError(const std::string& what, Kind kind = Kind::Other)
        : std::runtime_error(what), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};
// Another process holds the database longer than the short wait.
class HistoryBusy : public HistoryError {
public:
    using HistoryError::HistoryError;
};

// The shared server cannot be reached now (the desk goes on with its own file).
class HistoryUnreachable : public HistoryError {
public:
    explicit HistoryUnreachable(const std::string& what) : HistoryError(what, Kind::Unreachable) {}
};

// A shop's orders held for this desk from before their printing until their record: another
// desk that asks for one of them meanwhile waits and then finds it printed, so that two desks
// printing the same export at once print each order once.
class OrderClaim {
public:
    virtual ~OrderClaim() = default; // gives the orders back unless recorded
    // Orders that another desk printed first, or whose printing was interrupted: not to be
    // printed again unless the user asks.
    std::vector<PrintedOrder> taken;
    // Records the slips of the job in the claim's transaction (as HistoryStore::record).
    virtual void record(std::vector<SlipRecord>& records) = 0;
};

class HistoryStore {
public:
    virtual ~HistoryStore() = default;

    // Records the slips of one job in one transaction: all or none. Fills each record's id,
    // and uid, desk and printedAt where they are empty.
    virtual void record(std::vector<SlipRecord>& records) = 0;

    // Of these order numbers of the shop, those printed before at any desk.
    virtual std::vector<PrintedOrder> printedOrders(const std::string& shop,
                                                    const std::vector<std::string>& numbers) = 0;
    // Takes the orders not printed yet; the store is not to be used otherwise until the claim
    // is recorded or dropped.
    virtual std::unique_ptr<OrderClaim> claimOrders(const std::string& shop,
                                                    const std::vector<std::string>& numbers) = 0;

    // Newest first.
    virtual std::vector<SlipRecord> list(const Query& q) = 0;
    virtual std::optional<SlipRecord> get(std::int64_t id) = 0;
    // Records that have a tracking number, oldest first.
    virtual std::vector<SlipRecord> withTracking(const Query& q) = 0;
    virtual std::int64_t count() = 0;

    // false when there is no such record. The number must pass checkTracking; empty clears it.
    virtual bool setTracking(std::int64_t id, const std::string& digits) = 0;
    virtual bool setNote(std::int64_t id, const std::string& note) = 0;
    virtual bool remove(std::int64_t id) = 0;

    // Pinned entries first, then the most recent.
    virtual std::vector<Recipient> recipients(const Query& q) = 0;
    virtual void markRecipient(const std::string& key, bool pinned, bool hidden) = 0;

    // A desk of a shared server: slips recorded while the server could not be reached, kept in
    // the folder's own file until they are sent, and a try to send them now.
    virtual std::int64_t waitingToSend() { return 0; }
    virtual void sendWaiting() {}
};

inline constexpr const char* kHistoryFileName = "mivo_history.sqlite";
inline constexpr int kSchemaVersion = 4;

struct OpenOptions {
    std::string desk;         // empty: the desk of the history settings, else the host name
    int busyWaitMs = 300;     // how long a lock held by another process is waited for
    std::string url;          // empty: the URL of the history settings, else the folder's file
    int serverRetryMs = 5000; // a shared server that did not answer is asked again after this
    // How long claimOrders waits for orders that another desk is printing (HistoryBusy after).
    int claimWaitMs = 120000;
    // How long orders taken for a job stay taken when it is not known whether the process that
    // took them still runs (another computer on a shared folder).
    std::int64_t claimLeaseMs = 30 * 60 * 1000;
};

// <folder>/mivo_history.ini: which history the folder's desk records in. Without the file, the
// folder's own file. Lines "Url=" (a postgresql:// URL) and "Desk=" (the desk's name), keys in
// any case, blanks around "=" and values left out; UTF-8 with or without a BOM, or Shift-JIS.
inline constexpr const char* kHistorySettingsName = "mivo_history.ini";
struct HistorySettings {
    std::string url;
    std::string desk;
};
// Missing file: empty settings. A file that cannot be read, is no text or names no URL throws
// HistoryError naming the file: the desk never falls back to a history of its own unseen.
HistorySettings readHistorySettings(const std::filesystem::path& folder);

// What opening found and did, for the status bar.
struct OpenReport {
    std::filesystem::path setAside; // a damaged or foreign file renamed to this
    std::string problem;            // Japanese: why it was set aside
};

// Opens (creating when missing) <folder>/mivo_history.sqlite. A file that is not a database,
// is damaged or belongs to another program is renamed with the date and time and a fresh one
// made; a file of a newer schema is refused (HistoryError), never changed.
std::unique_ptr<HistoryStore> openSqliteHistory(const std::filesystem::path& folder,
                                                const OpenOptions& options = {},
                                                OpenReport* report = nullptr);

// The shared history on a PostgreSQL server (libpq is loaded on this first use). A URL with a
// password is refused: it belongs in ~/.pgpass or the service file. HistoryUnreachable when the
// server does not answer; a database of another program or of a newer schema is refused.
std::unique_ptr<HistoryStore> openPostgresHistory(const std::string& url,
                                                  const OpenOptions& options = {});

// The folder's history as its settings (or options.url) choose. A desk name that is not UTF-8
// is refused (HistoryError).
std::unique_ptr<HistoryStore> openHistory(const std::filesystem::path& folder,
                                          const OpenOptions& options = {},
                                          OpenReport* report = nullptr);

// The shop of an order export, from its column headings in any order: the same shop's exports
// carry the same order numbers.
std::string shopOfHeadings(const std::vector<std::string>& headings);

// The host name, the default desk name.
std::string hostDeskName();

} // namespace history
