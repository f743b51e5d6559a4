/*
 * Keeps the print history of one desk's folder. The store is opened on first need and kept, and a
 * claim on order numbers is taken before a print. After the print, record() writes the slips
 * through that claim or through the store. Slips the history cannot take go to a waiting file,
 * which sendWaiting() later pushes on. Messages for the user come back as strings, and a notice
 * left by store(), printedBefore() or claim() is handed out once by takeNotice(). The expected
 * order is claim() or claimUnchecked(), then the print, then record().
 */
#include "app/history_desk.h"

#include "history/waiting.h"

#include <QFile>

#include <stdexcept>

namespace mivo {

// The reason comes first, then the count: with 3 orders the question reads "…確かめずに 3 件を印刷しますか?".
QString UncheckedOrders::question(std::size_t count) const {
    return QStringLiteral("%1。\n確かめずに %2 件を印刷しますか?\n（印刷した送り状は送信待ちとして"
                          "保存し、履歴が使えるようになったら送ります）")
        .arg(m_why)
        .arg(count);
}

HistoryDesk::HistoryDesk(QString folder) : m_folder(std::move(folder)) {}
HistoryDesk::~HistoryDesk() = default;

// Built afresh at each call, so every open, claim and send of this desk waits by the same limits:
// 30 s before retrying a server, 1.5 s for a claim.
history::OpenOptions HistoryDesk::options() const {
    history::OpenOptions options;
    // The window does not wait for a server that is away at every slip.
    options.serverRetryMs = 30000;
    // Nor for long for orders another desk is printing: the user presses 印刷 again.
    options.claimWaitMs = 1500;
    return options;
}

bool HistoryDesk::shared() const {
    // An error counts as shared, so claim() then skips sending the waiting file itself and
    // sendWaiting() asks the store instead.
    try {
        return history::isSharedDesk(QFile::encodeName(m_folder).toStdString(), options());
    } catch (const std::exception&) {
        return true; // settings that cannot be read name a server, most likely
    }
}

// A failed open leaves m_store null, so the next call tries again. A history file set aside on
// open becomes the notice.
history::HistoryStore* HistoryDesk::store(QString* problem) {
    if (m_store)
        return m_store.get();
    try {
        history::OpenReport report;
        m_store =
            history::openHistory(QFile::encodeName(m_folder).toStdString(), options(), &report);
        if (!report.setAside.empty())
            m_notice =
                QStringLiteral("履歴ファイルを使えないため %1 に退避し、新しく作りました (%2)")
                    .arg(QFile::decodeName(report.setAside.filename().c_str()),
                         QString::fromUtf8(report.problem));
    } catch (const std::exception& e) {
        if (problem)
            *problem = QString::fromUtf8(e.what());
    }
    return m_store.get();
}

// Every record gets the same time and the delivery's printer, job and file. A claim is used once:
// std::exchange empties m_claim before writing, and a failure resets it too.
QString HistoryDesk::record(std::vector<history::SlipRecord> records,
                            const mvprn::Delivery& delivery) {
    const history::TimeMs now = history::nowMs();
    for (history::SlipRecord& r : records) {
        r.printedAt = now;
        r.printer = delivery.printer.toStdString();
        r.jobId = delivery.jobId;
        r.outputFile = delivery.file.toStdString();
    }
    try {
        if (m_claim) {
            std::exchange(m_claim, nullptr)->record(records);
        } else {
            QString problem;
            history::HistoryStore* s = store(&problem);
            if (!s)
                throw history::HistoryError(problem.toStdString());
            s->record(records);
        }
    } catch (const std::exception& e) {
        m_claim.reset();
        return keepWaiting(records, QString::fromUtf8(e.what()));
    }
    // m_waiting is set only by claimUnchecked(), so a success here means the slips went into the
    // waiting file, and the message says so.
    if (std::unique_ptr<history::WaitingFile> waiting = std::exchange(m_waiting, nullptr))
        return QStringLiteral("確かめずに印刷した %1 件を送信待ちとして保存しました")
            .arg(records.size());
    const QString waiting = waitingText();
    return waiting.isEmpty() ? takeNotice() : waiting;
}

// On success the waiting file is closed again by the exchange. If it cannot be opened or written,
// both reasons are joined in the message and nothing else holds the slips.
QString HistoryDesk::keepWaiting(std::vector<history::SlipRecord>& records, const QString& why) {
    // A slip printed is never lost: it waits until the history takes it.
    try {
        if (!m_waiting)
            m_waiting =
                history::WaitingFile::open(QFile::encodeName(m_folder).toStdString(), options());
        std::exchange(m_waiting, nullptr)->keep(records);
        return QStringLiteral("履歴に記録できないため %1 件を送信待ちとして保存しました: %2")
            .arg(records.size())
            .arg(why);
    } catch (const std::exception& e) {
        m_waiting.reset();
        return QStringLiteral("印刷しましたが履歴に記録できませんでした: %1 (%2)")
            .arg(why, QString::fromUtf8(e.what()));
    }
}

// Reads only the settings and opens no store. Unlike shared(), unreadable settings count as not
// shared, with the reason put in problem.
bool HistoryDesk::isShared(const QString& folder, QString* problem) {
    try {
        return !history::readHistorySettings(QFile::encodeName(folder).toStdString()).url.empty();
    } catch (const std::exception& e) {
        if (problem)
            *problem = QString::fromUtf8(e.what());
        return false;
    }
}

// A failed open or query yields an empty list, as if nothing had been printed, and leaves a
// notice.
std::vector<history::PrintedOrder>
HistoryDesk::printedBefore(const std::string& shop, const std::vector<std::string>& numbers) {
    QString problem;
    history::HistoryStore* s = store(&problem);
    try {
        if (s)
            return s->printedOrders(shop, numbers);
    } catch (const std::exception& e) {
        problem = QString::fromUtf8(e.what());
    }
    m_notice = QStringLiteral("印刷済みの注文を履歴で確かめられません: %1").arg(problem);
    return {};
}

// The waiting slips are sent before the claim, so orders printed unchecked are in the history when
// it is asked.
std::vector<history::PrintedOrder> HistoryDesk::claim(const std::string& shop,
                                                      const std::vector<std::string>& numbers) {
    release();
    QString problem;
    history::HistoryStore* s = store(&problem);
    try {
        if (!s)
            throw history::HistoryError(problem.toStdString());
        // What this desk printed unchecked goes first, so that the history knows it.
        if (!shared())
            history::sendWaitingSlips(QFile::encodeName(m_folder).toStdString(), options());
        m_claim = s->claimOrders(shop, numbers);
        return m_claim->taken;
    } catch (const history::HistoryBusy&) {
        // Printing now could print an order twice: nothing is printed.
        throw std::runtime_error("他の端末が同じ注文を印刷中です。その印刷が終わってから、もう"
                                 "一度「印刷」を押してください");
    } catch (const std::exception& e) {
        m_claim.reset();
        // Otherwise the failure is kept as the notice, and the caller gets UncheckedOrders instead
        // of a list.
        if (numbers.empty())
            return {}; // slips without an order number print as they are
        m_notice = QString::fromUtf8(e.what());
        throw UncheckedOrders(QString::fromStdString(history::uncheckedText(e, shared())));
    }
}

// m_waiting stays open after the claim, which makes record() report the slips as kept waiting.
// Errors other than busy propagate unchanged.
std::vector<history::PrintedOrder>
HistoryDesk::claimUnchecked(const std::string& shop, const std::vector<std::string>& numbers) {
    release();
    try {
        m_waiting =
            history::WaitingFile::open(QFile::encodeName(m_folder).toStdString(), options());
        // This desk's own unchecked prints are known here: they are not printed twice.
        m_claim = m_waiting->claimOrders(shop, numbers);
        return m_claim->taken;
    } catch (const history::HistoryBusy&) {
        throw std::runtime_error("他の処理が同じ注文を印刷中です。その印刷が終わってから、もう"
                                 "一度「印刷」を押してください");
    }
}

QString HistoryDesk::sendWaiting() {
    // The claim held between claim() and record() blocks sending, so the waiting file and the
    // history are not written by two paths at once.
    if (m_claim)
        return {}; // a job is printing: later
    if (!shared()) {
        // A desk with its own file sends what it printed unchecked once the file takes it.
        try {
            if (const std::int64_t n =
                    history::sendWaitingSlips(QFile::encodeName(m_folder).toStdString(), options());
                n > 0)
                return QStringLiteral("履歴に書き込めません。送信待ち %1 件（印刷は続けられます）")
                    .arg(n);
        } catch (const std::exception& e) {
            return QStringLiteral("履歴に書き込めません。送信待ちの送り状があります: %1")
                .arg(QString::fromUtf8(e.what()));
        }
        return {};
    }
    history::HistoryStore* s = store();
    if (!s)
        return {};
    try {
        s->sendWaiting();
    } catch (const std::exception&) {
        // Told by the count below; the slips stay kept.
    }
    return waitingText();
}

QString HistoryDesk::waitingText() {
    try {
        // Counts only when a store is already open, and a failing count gives an empty string, not
        // an error.
        if (const std::int64_t n = m_store ? m_store->waitingToSend() : 0; n > 0)
            return QStringLiteral(
                       "履歴サーバーに接続できません。送信待ち %1 件（印刷は続けられます）")
                .arg(n);
    } catch (const std::exception&) {
    }
    return {};
}

QString HistoryDesk::takeNotice() {
    return std::exchange(m_notice, QString());
}

} // namespace mivo
