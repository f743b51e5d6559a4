#pragma once
// A cupsd of the test's own, listening on a socket in a temporary folder. start() points this
// process (and the tools it runs) at it; stop() ends it by its PID.
#include "test_support/shared_temp.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class QProcess;

namespace mivo::test {

// What the generated PDF pass-through driver declares. Page sizes and input slots are PPD
// keywords of the lists below; the first of each is what a queue offers first.
struct PpdOptions {
    QStringList pageSizes = {QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("Letter")};
    QString defaultPageSize = QStringLiteral("A4");
    QStringList inputSlots = {QStringLiteral("Upper"), QStringLiteral("Manual")};
    QString defaultInputSlot = QStringLiteral("Upper");
    QList<int> resolutions = {360, 720};
    int defaultResolution = 360;
    // Points of unprintable border on every side.
    int margin = 18;
};

struct CupsJobInfo {
    int id = 0;
    QString printer;
    QString title;
    QString media;       // the job's "media" keyword
    QString mediaSource; // its "media-source" keyword
    int state = 0;       // IPP job state: 9 = completed
};

class PrivateCupsServer {
public:
    PrivateCupsServer();
    ~PrivateCupsServer();
    PrivateCupsServer(const PrivateCupsServer&) = delete;
    PrivateCupsServer& operator=(const PrivateCupsServer&) = delete;

    // Starts cupsd and waits (bounded) until it answers. False with the reason in error().
    bool start();
    // Ends the server by its PID and waits for it; the socket stays pointed at, so clients
    // then find no server.
    void stop();
    bool running() const;
    QString error() const { return m_error; }
    QString socketPath() const;
    QString folder() const { return m_dir.path(); }

    // A queue whose device writes each job's PDF to outputPdf(name). lpadminOptions are
    // extra "-o" settings such as "media-source-default=manual". False on failure (error()).
    bool addPdfQueue(const QString& name, const PpdOptions& ppd = {},
                     const QStringList& lpadminOptions = {});
    QString outputPdf(const QString& name) const;
    bool setDefault(const QString& name);
    bool removeQueue(const QString& name);
    bool rejectJobs(const QString& name);
    // Runs lpadmin with these arguments against this server.
    bool lpadmin(const QStringList& arguments);

    // Every job the server knows, finished or not (titles read with cupsGetJobs2).
    std::vector<CupsJobInfo> jobs();
    QStringList jobTitles();
    // The options the job's first filter was started with (from the server's log), as the
    // driver receives them; empty when the job ran no filter yet.
    QString filterOptions(int jobId) const;
    // Whether the job ran this filter or backend (its file name) and it ended without errors.
    bool ranWithoutErrors(int jobId, const QString& program) const;
    // The server's log lines about the job, without their time and job prefix.
    QList<QByteArray> jobLog(int jobId) const;
    // The document the program submitted for the job, as the server keeps it.
    QString submittedDocument(int jobId) const;
    // Waits (bounded) until the job has ended and returns its IPP state (9 = completed, 7 =
    // canceled, 8 = aborted, 6 = stopped); 0 when it had not ended in time.
    int waitForJob(int jobId, int msec = 60000);
    // A temporary queue for a device, made as the server makes one for a printer a program
    // found on the network; the server deletes it a while after its last use.
    bool createTemporaryQueue(const QString& name, const QString& deviceUri);
    // Waits (bounded) until every job is finished and the queue's output file is complete.
    bool waitForOutput(const QString& name, int msec = 20000);

private:
    QString writePpd(const QString& name, const PpdOptions& ppd);
    QTemporaryDir m_dir{sharedTemporaryTemplate(QStringLiteral("mivo-cupsd"))};
    std::unique_ptr<QProcess> m_cupsd;
    QString m_error;
};

} // namespace mivo::test
