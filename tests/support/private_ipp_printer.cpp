/*
 * Runs ippeveprinter on a free loopback port as a network IPP printer for tests, alongside a
 * private dbus-daemon whose address it receives as the system bus. start() launches the bus, reads
 * its address, then launches the printer and waits until the port answers. uri() names the
 * printer; lastJobMediaSource() asks it over IPP which media source its highest-numbered job used.
 * stop(), also run by the destructor, ends the printer before the bus.
 */
#include "test_support/private_ipp_printer.h"

#include "answering.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <cups/cups.h>

#include <cstring>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mivo::test {
namespace {

// A loopback port nobody listens on now.
int freePort() {
    // Binding to port 0 lets the kernel choose a port, which getsockname reads back; returns 0 if
    // any step fails.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(addr);
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

// Same shutdown as the server's stop(), but with only 5 seconds' grace before kill.
void end(std::unique_ptr<QProcess>& p) {
    if (!p)
        return;
    if (p->state() != QProcess::NotRunning) {
        p->terminate();
        if (!p->waitForFinished(5000)) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
    p.reset();
}

} // namespace

PrivateIppPrinter::PrivateIppPrinter() = default;

PrivateIppPrinter::~PrivateIppPrinter() {
    stop();
}

// True only when both programs are on PATH; start() needs both.
bool PrivateIppPrinter::available() {
    return !QStandardPaths::findExecutable(QStringLiteral("ippeveprinter")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty();
}

QString PrivateIppPrinter::uri() const {
    return QStringLiteral("ipp://localhost:%1/ipp/print").arg(m_port);
}

bool PrivateIppPrinter::start(const QString& name) {
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    // The DNS-SD client library needs a system bus to talk to, even when nothing is announced.
    m_bus = std::make_unique<QProcess>();
    m_bus->start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"),
                  QStringLiteral("--print-address=1"),
                  QStringLiteral("--address=unix:path=") + m_dir.filePath(QStringLiteral("bus"))});
    // --print-address=1 writes the bus address as one line on stdout, which waitForReadyRead waits
    // for.
    if (!m_bus->waitForStarted(5000) || !m_bus->waitForReadyRead(10000)) {
        m_error = QStringLiteral("dbus-daemon did not start: ") + m_bus->errorString();
        return false;
    }
    const QString bus = QString::fromLocal8Bit(m_bus->readLine()).trimmed();

    // The port freePort chose is passed to ippeveprinter below, and uri() and the IPP calls use
    // it.
    m_port = freePort();
    QDir(m_dir.path()).mkpath(QStringLiteral("spool"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus);
    m_printer = std::make_unique<QProcess>();
    m_printer->setProcessEnvironment(env);
    // Both streams go to one file, the log that the startup error message points to.
    m_printer->setStandardOutputFile(m_dir.filePath(QStringLiteral("printer.log")));
    m_printer->setStandardErrorFile(m_dir.filePath(QStringLiteral("printer.log")));
    // "-r off" registers no service; each document is "printed" by a command that accepts it.
    m_printer->start(QStringLiteral("ippeveprinter"),
                     {QStringLiteral("-r"), QStringLiteral("off"), QStringLiteral("-p"),
                      QString::number(m_port), QStringLiteral("-n"), QStringLiteral("localhost"),
                      QStringLiteral("-d"), m_dir.filePath(QStringLiteral("spool")),
                      QStringLiteral("-f"), QStringLiteral("application/pdf,image/pwg-raster"),
                      QStringLiteral("-c"), QStringLiteral("/bin/true"), name});
    if (!m_printer->waitForStarted(5000)) {
        m_error = QStringLiteral("ippeveprinter did not start: ") + m_printer->errorString();
        return false;
    }
    return waitUntilAnswering(*m_printer, "127.0.0.1", m_port, QStringLiteral("ippeveprinter"),
                              m_dir.filePath(QStringLiteral("printer.log")), m_error);
}

// Sends Get-Jobs for all jobs, asking only for job-id and media-col, and returns the media-source
// of the job with the largest id. E.g. job 1 from source X and job 2 from Y give Y. Empty when no
// connection opens, there are no jobs, or that job has no media-source.
QString PrivateIppPrinter::lastJobMediaSource() {
    http_t* http = httpConnect2("127.0.0.1", m_port, nullptr, AF_INET, HTTP_ENCRYPTION_NEVER, 1,
                                5000, nullptr);
    if (!http)
        return {};
    httpSetTimeout(http, 10.0, nullptr, nullptr);
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
    const QByteArray printerUri = uri().toUtf8();
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 printerUri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
    static const char* const wanted[] = {"job-id", "media-col"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr,
                  wanted);
    ipp_t* response = cupsDoRequest(http, request, "/ipp/print");
    QString source;
    int lastJob = 0;
    // One group of attributes per job, in no fixed order; a nameless attribute separates them.
    int job = 0;
    QString jobSource;
    // Ends one group: its source is kept if its id beats the largest so far. The leading
    // operation-attributes group has no job-id, so job stays 0, never beats lastJob, and is simply
    // reset.
    auto endOfJob = [&] {
        if (job > lastJob) {
            lastJob = job;
            source = jobSource;
        }
        job = 0;
        jobSource.clear();
    };
    for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
        const char* name = ippGetName(a);
        if (!name) {
            endOfJob();
        } else if (!std::strcmp(name, "job-id")) {
            job = ippGetInteger(a, 0);
        } else if (!std::strcmp(name, "media-col")) {
            if (ipp_attribute_t* s =
                    ippFindAttribute(ippGetCollection(a, 0), "media-source", IPP_TAG_ZERO))
                jobSource = QString::fromUtf8(ippGetString(s, 0, nullptr));
        }
    }
    // The last group has no separator after it, so it is closed here.
    endOfJob();
    ippDelete(response);
    httpClose(http);
    return source;
}

// The printer goes first, since it uses the bus.
void PrivateIppPrinter::stop() {
    end(m_printer);
    end(m_bus);
}

} // namespace mivo::test
