#include "app/history_desk.h"

#include <QFile>

#include <stdexcept>

namespace mivo {

history::HistoryStore* HistoryDesk::store(QString* problem) {
    if (m_store)
        return m_store.get();
    try {
        history::OpenReport report;
        history::OpenOptions options;
        // The window does not wait for a server that is away at every slip.
        options.serverRetryMs = 30000;
        // Nor for long for orders another desk is printing: the user presses 印刷 again.
        options.claimWaitMs = 1500;
        m_store = history::openHistory(QFile::encodeName(m_folder).toStdString(), options, &report);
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

QString HistoryDesk::record(std::vector<history::SlipRecord> records,
                            const mvprn::Delivery& delivery) {
    QString problem;
    history::HistoryStore* s = store(&problem);
    if (!s)
        return QStringLiteral("印刷しましたが履歴に記録できませんでした: %1").arg(problem);
    const history::TimeMs now = history::nowMs();
    for (history::SlipRecord& r : records) {
        r.printedAt = now;
        r.printer = delivery.printer.toStdString();
        r.jobId = delivery.jobId;
        r.outputFile = delivery.file.toStdString();
    }
    try {
        if (m_claim)
            std::exchange(m_claim, nullptr)->record(records);
        else
            s->record(records);
    } catch (const std::exception& e) {
        return QStringLiteral("印刷しましたが履歴に記録できませんでした: %1")
            .arg(QString::fromUtf8(e.what()));
    }
    const QString waiting = waitingText();
    return waiting.isEmpty() ? takeNotice() : waiting;
}

bool HistoryDesk::isShared(const QString& folder, QString* problem) {
    try {
        return !history::readHistorySettings(QFile::encodeName(folder).toStdString()).url.empty();
    } catch (const std::exception& e) {
        if (problem)
            *problem = QString::fromUtf8(e.what());
        return false;
    }
}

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

std::vector<history::PrintedOrder> HistoryDesk::claim(const std::string& shop,
                                                      const std::vector<std::string>& numbers) {
    m_claim.reset();
    history::HistoryStore* s = store();
    if (!s)
        return {};
    try {
        m_claim = s->claimOrders(shop, numbers);
        return m_claim->taken;
    } catch (const history::HistoryBusy&) {
        // Printing now could print an order twice: nothing is printed.
        throw std::runtime_error("他の端末が同じ注文を印刷中です。その印刷が終わってから、もう一度"
                                 "「印刷」を押してください");
    } catch (const std::exception& e) {
        m_notice =
            QStringLiteral("注文を履歴で押さえられません: %1").arg(QString::fromUtf8(e.what()));
        return {};
    }
}

QString HistoryDesk::sendWaiting() {
    history::HistoryStore* s = m_claim ? nullptr : store(); // a job is printing: later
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
