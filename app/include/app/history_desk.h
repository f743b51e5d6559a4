#pragma once
// The window's link to the shipping history of its folder: opened on first use and kept open;
// a store that cannot be opened is tried again at the next use. Nothing here ever stops a
// print: failures come back as texts for the status bar.
#include "history/store.h"
#include "history/waiting.h"
#include "printer/printer_platform.h"

#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

namespace mivo {

// The history cannot check or take the orders of a job now: printing them is the user's call.
class UncheckedOrders : public std::runtime_error {
public:
    explicit UncheckedOrders(QString why)
        : std::runtime_error(why.toStdString()), m_why(std::move(why)) {}
    // The question for a job of count slips, naming why.
    QString question(std::size_t count) const;

private:
    QString m_why;
};

class HistoryDesk {
public:
    explicit HistoryDesk(QString folder);
    ~HistoryDesk();

    // nullptr, with the reason in problem, when the history cannot be used now.
    history::HistoryStore* store(QString* problem = nullptr);

    // Records the slips of one job the printer or the PDF file took. Returns what the status
    // bar should say: empty when all went well and there is nothing to tell.
    QString record(std::vector<history::SlipRecord> records, const mvprn::Delivery& delivery);

    // Once: what opening found (a damaged or foreign file set aside).
    QString takeNotice();

    // Whether the folder's desk records in a shared history on a server (its settings name
    // one): read without loading anything of the server's. Settings that cannot be used give
    // false and their reason in problem.
    static bool isShared(const QString& folder, QString* problem = nullptr);

    // Orders of the shop printed before at any desk; none when the history cannot tell.
    std::vector<history::PrintedOrder> printedBefore(const std::string& shop,
                                                     const std::vector<std::string>& numbers);
    // Takes the orders for the job about to print, until record() or release(). Returns those
    // another desk printed (or was interrupted printing) meanwhile. A history that cannot check
    // them throws UncheckedOrders; claimUnchecked then takes them in the desk's waiting file,
    // where record() keeps the job's slips until the history takes them.
    std::vector<history::PrintedOrder> claim(const std::string& shop,
                                             const std::vector<std::string>& numbers);
    std::vector<history::PrintedOrder> claimUnchecked(const std::string& shop,
                                                      const std::vector<std::string>& numbers);
    void release() {
        m_claim.reset();
        m_waiting.reset();
    }

    // Sends the slips kept while the shared server was away; returns what the status bar
    // should say about those still waiting (empty: none).
    QString sendWaiting();

private:
    QString waitingText();
    QString keepWaiting(std::vector<history::SlipRecord>& records, const QString& why);
    history::OpenOptions options() const;
    bool shared() const;
    QString m_folder;
    std::unique_ptr<history::HistoryStore> m_store;
    std::unique_ptr<history::WaitingFile> m_waiting; // the job prints unchecked
    std::unique_ptr<history::OrderClaim> m_claim;
    QString m_notice;
};

} // namespace mivo
