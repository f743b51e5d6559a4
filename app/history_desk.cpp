#include "app/history_desk.h"

#include <QFile>

namespace mivo {

history::HistoryStore* HistoryDesk::store(QString* problem) {
    if (m_store)
        return m_store.get();
    try {
        history::OpenReport report;
        m_store =
            history::openSqliteHistory(QFile::encodeName(m_folder).toStdString(), {}, &report);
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
        s->record(records);
    } catch (const std::exception& e) {
        return QStringLiteral("印刷しましたが履歴に記録できませんでした: %1")
            .arg(QString::fromUtf8(e.what()));
    }
    return takeNotice();
}

QString HistoryDesk::takeNotice() {
    return std::exchange(m_notice, QString());
}

} // namespace mivo
