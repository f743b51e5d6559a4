#include "test_support/private_cups_server.h"

#include "answering.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cups/cups.h>

#include <sys/stat.h>
#include <unistd.h>

namespace mivo::test {
namespace {

// Creates or truncates the file and writes UTF-8; returns false when opening fails or write
// reports an error (-1).
bool writeText(const QString& path, const QString& text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(text.toUtf8()) >= 0;
}

// One known paper size, with width and length in PostScript points, e.g. A4 is 595 by 842.
struct PageSize {
    const char* keyword;
    int width; // points
    int length;
};

// The only sizes writePpd can emit; any other keyword in PpdOptions::pageSizes is skipped
// silently.
constexpr PageSize kSizes[] = {
    {"A4", 595, 842},     {"A5", 420, 595},       {"B5", 516, 729},
    {"Letter", 612, 792}, {"Postcard", 284, 419},
};

// Exact, case-sensitive match on the keyword; returns a pointer into kSizes, or nullptr for an
// unknown size.
const PageSize* findSize(const QString& keyword) {
    for (const PageSize& s : kSizes)
        if (keyword == QLatin1String(s.keyword))
            return &s;
    return nullptr;
}

// Tries the two usual install paths first, then falls back to the bare name so that QProcess
// searches PATH.
QString cupsdPath() {
    for (const char* p : {"/usr/sbin/cupsd", "/usr/local/sbin/cupsd"})
        if (QFileInfo::exists(QString::fromLatin1(p)))
            return QString::fromLatin1(p);
    return QStringLiteral("cupsd");
}

} // namespace

PrivateCupsServer::PrivateCupsServer() = default;

// Ends the server so that it never outlives the object that owns its folder.
PrivateCupsServer::~PrivateCupsServer() {
    stop();
}

// The same path serves as the Listen address in cupsd.conf and as CUPS_SERVER, which is how the
// server and its clients meet.
QString PrivateCupsServer::socketPath() const {
    return m_dir.filePath(QStringLiteral("cups.sock"));
}

QString PrivateCupsServer::outputPdf(const QString& name) const {
    return m_dir.filePath(QStringLiteral("out/") + name + QStringLiteral(".pdf"));
}

// False before start(), after stop() has reset the pointer, and once the process has exited.
bool PrivateCupsServer::running() const {
    return m_cupsd && m_cupsd->state() == QProcess::Running;
}

// Returns false with m_error set on any failure; the environment changes below apply to the whole
// test process and to every child started after them.
bool PrivateCupsServer::start() {
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString root = m_dir.path();
    // Decides below whether cups-files.conf tells the server to run filters and backends as lp.
    const bool asRoot = geteuid() == 0;
    // mkpath failures are not checked here; they surface later as configuration, log or output
    // errors.
    for (const char* sub : {"spool", "tmp", "cache", "state", "logs", "ppd", "out"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    // As root the server drops to lp for filters and backends: they must reach these folders.
    ::chmod(QFile::encodeName(root).constData(), 0755);
    // Drivers write their temporary files there as lp.
    ::chmod(QFile::encodeName(root + QStringLiteral("/tmp")).constData(), 01777);
    ::chmod(QFile::encodeName(root + QStringLiteral("/out")).constData(), 01777);

    // The server listens on the socket only, asks for no authentication and allows every
    // operation, so tests and lpadmin need no credentials; job history and files are kept so that
    // jobLog() and submittedDocument() still find a job after it completes.
    const QString conf =
        QStringLiteral("Listen %1\n"
                       "LogLevel debug\n"
                       // Tests read the filters' options back from the log: never rotate it.
                       "MaxLogSize 0\n"
                       "WebInterface No\n"
                       "Browsing No\n"
                       "DefaultAuthType None\n"
                       "PreserveJobHistory Yes\n"
                       "PreserveJobFiles Yes\n"
                       "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                       "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                       "    Allow all\n  </Limit>\n</Policy>\n")
            .arg(socketPath());
    QString files = QStringLiteral("FileDevice Yes\n"
                                   "ServerRoot %1\n"
                                   "RequestRoot %1/spool\n"
                                   "TempDir %1/tmp\n"
                                   "CacheDir %1/cache\n"
                                   "StateDir %1/state\n"
                                   "AccessLog %1/logs/access_log\n"
                                   "ErrorLog %1/logs/error_log\n"
                                   "PageLog %1/logs/page_log\n")
                        .arg(root);
    // Added only when running as root, matching the chmod calls above.
    if (asRoot)
        files += QStringLiteral("User lp\nGroup lp\n");
    if (!writeText(root + QStringLiteral("/cupsd.conf"), conf) ||
        !writeText(root + QStringLiteral("/cups-files.conf"), files)) {
        m_error = QStringLiteral("cannot write the server configuration");
        return false;
    }

    // This process and every tool it starts talk to this server only, with no client settings
    // of the machine's (its client.conf and system-wide lpoptions are in the settings folder).
    qputenv("CUPS_SERVER", QFile::encodeName(socketPath()));
    // libcups looks for its client settings under CUPS_SERVERROOT, so they come from this folder.
    qputenv("CUPS_SERVERROOT", QFile::encodeName(root));
    // The environment reaches child tools; cupsSetServer makes this process's own libcups calls,
    // such as cupsServer() below, use the socket as well.
    cupsSetServer(QFile::encodeName(socketPath()).constData());

    m_cupsd = std::make_unique<QProcess>();
    // The server's stderr shows up in the test's own output; its stdout is not read.
    m_cupsd->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // -f keeps cupsd in the foreground, so the QProcess tracks the server itself and stop() can
    // end it; -c and -s name the two files just written.
    m_cupsd->start(cupsdPath(), {QStringLiteral("-f"), QStringLiteral("-c"),
                                 root + QStringLiteral("/cupsd.conf"), QStringLiteral("-s"),
                                 root + QStringLiteral("/cups-files.conf")});
    // Started only means the program launched; whether it serves requests is checked next.
    if (!m_cupsd->waitForStarted(5000)) {
        m_error = QStringLiteral("cupsd did not start: ") + m_cupsd->errorString();
        return false;
    }
    // Blocks up to 15 seconds until the socket accepts a connection, or fails at once if cupsd
    // exits, pointing at its error log.
    return waitUntilAnswering(*m_cupsd, cupsServer(), ippPort(), QStringLiteral("cupsd"),
                              root + QStringLiteral("/logs/error_log"), m_error);
}

// Polls every 50 ms for up to 15 seconds, also for the IPP printer helper. The process check comes
// first so that a crashed server is reported at once with its log path instead of after the full
// wait. Each connection attempt blocks for at most 500 ms and is closed immediately: only that it
// opened matters.
bool waitUntilAnswering(const QProcess& process, const char* host, int port, const QString& what,
                        const QString& log, QString& error) {
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        if (process.state() != QProcess::Running) {
            error = what + QStringLiteral(" ended at start; see ") + log;
            return false;
        }
        if (http_t* h = httpConnect2(host, port, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 500,
                                     nullptr)) {
            httpClose(h);
            return true;
        }
        QThread::msleep(50);
    }
    error = what + QStringLiteral(" did not answer in time");
    return false;
}

// Sends SIGTERM and waits 10 seconds, then kills and waits 5 more; resetting the pointer makes
// running() false and a second stop() a no-op.
void PrivateCupsServer::stop() {
    if (!m_cupsd)
        return;
    if (m_cupsd->state() != QProcess::NotRunning) {
        m_cupsd->terminate(); // SIGTERM to its PID
        if (!m_cupsd->waitForFinished(10000)) {
            m_cupsd->kill();
            m_cupsd->waitForFinished(5000);
        }
    }
    m_cupsd.reset();
}

// Merged channels put lpadmin's stdout and stderr into one message on failure. A run longer than
// 20 seconds is killed; a crash counts as failure just like a nonzero exit code. It reaches the
// private server only after start() has set CUPS_SERVER.
bool PrivateCupsServer::lpadmin(const QStringList& arguments) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("lpadmin"), arguments);
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        m_error = QStringLiteral("lpadmin hung");
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = QStringLiteral("lpadmin ") + arguments.join(QLatin1Char(' ')) +
                  QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll());
        return false;
    }
    return true;
}

// Builds a minimal PPD for a monochrome PDF printer: the cupsFilter line, with cost 0 and program
// "-", passes PDF straight to the device with no printer-specific filter. Returns the file's path,
// or an empty string when writing fails.
QString PrivateCupsServer::writePpd(const QString& name, const PpdOptions& o) {
    QString t =
        QStringLiteral("*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
                       "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
                       "*PCFileName: \"MIVOTEST.PPD\"\n*Manufacturer: \"Mivo\"\n"
                       "*Product: \"(Mivo Test)\"\n*ModelName: \"Mivo Test\"\n"
                       "*ShortNickName: \"Mivo Test\"\n*NickName: \"Mivo Test PDF\"\n"
                       "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
                       "*ColorDevice: False\n*DefaultColorSpace: Gray\n"
                       "*FileSystem: False\n*Throughput: \"1\"\n"
                       "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
                       "*cupsFilter: \"application/vnd.cups-pdf 0 -\"\n");
    // The margin in points, applied to all four sides of every imageable area.
    const QString m = QString::number(o.margin);
    // PageSize and PageRegion get identical choice lists; the default keyword is written as given,
    // even if kSizes lacks it.
    for (const char* option : {"PageSize", "PageRegion"}) {
        const QString opt = QString::fromLatin1(option);
        t += QStringLiteral("*OpenUI *%1: PickOne\n*OrderDependency: 10 AnySetup *%1\n"
                            "*Default%1: %2\n")
                 .arg(opt, o.defaultPageSize);
        for (const QString& k : o.pageSizes) {
            const PageSize* s = findSize(k);
            if (!s)
                continue;
            // For "A4": *PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice".
            t += QStringLiteral("*%1 %2/%2: \"<</PageSize[%3 %4]>>setpagedevice\"\n")
                     .arg(opt, k)
                     .arg(s->width)
                     .arg(s->length);
        }
        t += QStringLiteral("*CloseUI: *%1\n").arg(opt);
    }
    t += QStringLiteral("*DefaultImageableArea: %1\n*DefaultPaperDimension: %1\n")
             .arg(o.defaultPageSize);
    for (const QString& k : o.pageSizes) {
        const PageSize* s = findSize(k);
        if (!s)
            continue;
        // With A4 and margin 10: *ImageableArea A4/A4: "10 10 585 832", i.e. left, bottom, right
        // and top.
        t += QStringLiteral("*ImageableArea %1/%1: \"%2 %2 %3 %4\"\n")
                 .arg(k, m)
                 .arg(s->width - o.margin)
                 .arg(s->length - o.margin);
        t += QStringLiteral("*PaperDimension %1/%1: \"%2 %3\"\n")
                 .arg(k)
                 .arg(s->width)
                 .arg(s->length);
    }
    // InputSlot appears only when slots are given; each choice carries empty code, and the default
    // is written as given.
    if (!o.inputSlots.isEmpty()) {
        t += QStringLiteral("*OpenUI *InputSlot/Media Source: PickOne\n"
                            "*OrderDependency: 10 AnySetup *InputSlot\n*DefaultInputSlot: %1\n")
                 .arg(o.defaultInputSlot);
        for (const QString& k : o.inputSlots)
            t += QStringLiteral("*InputSlot %1/%1: \"\"\n").arg(k);
        t += QStringLiteral("*CloseUI: *InputSlot\n");
    }
    // For 300: *Resolution 300dpi/300 DPI: "<</HWResolution[300 300]>>setpagedevice".
    if (!o.resolutions.isEmpty()) {
        t +=
            QStringLiteral("*OpenUI *Resolution/Resolution: PickOne\n"
                           "*OrderDependency: 10 AnySetup *Resolution\n*DefaultResolution: %1dpi\n")
                .arg(o.defaultResolution);
        for (int r : o.resolutions)
            t += QStringLiteral(
                     "*Resolution %1dpi/%1 DPI: \"<</HWResolution[%1 %1]>>setpagedevice\"\n")
                     .arg(r);
        t += QStringLiteral("*CloseUI: *Resolution\n");
    }
    t += QStringLiteral(
        "*DefaultFont: Courier\n*Font Courier: Standard \"(002.004S)\" Standard ROM\n");
    // Stored in ppd/ under the server root; a later call with the same name overwrites the file.
    const QString path = m_dir.filePath(QStringLiteral("ppd/") + name + QStringLiteral(".ppd"));
    return writeText(path, t) ? path : QString();
}

// -E enables the queue and lets it accept jobs, and -v sends its output to outputPdf(name); each
// entry of lpadminOptions becomes its own -o argument.
bool PrivateCupsServer::addPdfQueue(const QString& name, const PpdOptions& ppd,
                                    const QStringList& lpadminOptions) {
    const QString ppdPath = writePpd(name, ppd);
    if (ppdPath.isEmpty()) {
        m_error = QStringLiteral("cannot write the PPD");
        return false;
    }
    QStringList args = {QStringLiteral("-p"),
                        name,
                        QStringLiteral("-E"),
                        QStringLiteral("-v"),
                        QStringLiteral("file://") + outputPdf(name),
                        QStringLiteral("-P"),
                        ppdPath};
    for (const QString& o : lpadminOptions)
        args << QStringLiteral("-o") << o;
    return lpadmin(args);
}

// Makes the queue the server's default, through lpadmin -d.
bool PrivateCupsServer::setDefault(const QString& name) {
    return lpadmin({QStringLiteral("-d"), name});
}

// Deletes the queue, through lpadmin -x.
bool PrivateCupsServer::removeQueue(const QString& name) {
    return lpadmin({QStringLiteral("-x"), name});
}

// Stops the queue from accepting jobs; unlike lpadmin() it leaves m_error unchanged, and it
// returns false after 20 seconds without an exit.
bool PrivateCupsServer::rejectJobs(const QString& name) {
    QProcess p;
    p.start(QStringLiteral("cupsreject"), {name});
    return p.waitForFinished(20000) && p.exitCode() == 0;
}

// Returns every job the server keeps, finished ones included, since PreserveJobHistory keeps them;
// an empty list if no connection opens. cups_job_t lacks media and media source, so each job costs
// one extra Get-Job-Attributes request on the same connection.
std::vector<CupsJobInfo> PrivateCupsServer::jobs() {
    std::vector<CupsJobInfo> list;
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER,
                                1, 5000, nullptr);
    if (!http)
        return list;
    // Each request on this connection may wait up to 10 seconds.
    httpSetTimeout(http, 10.0, nullptr, nullptr);
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(http, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < n; ++i) {
        CupsJobInfo info;
        info.id = jobs[i].id;
        info.printer = QString::fromUtf8(jobs[i].dest);
        info.title = QString::fromUtf8(jobs[i].title);
        info.state = jobs[i].state;
        // The job's own settings are not in cups_job_t: ask for them.
        ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                     "ipp://localhost/");
        ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", info.id);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                     cupsUser());
        // A failed request or a missing attribute leaves that field empty; the job is listed
        // either way.
        if (ipp_t* response = cupsDoRequest(http, request, "/jobs/")) {
            if (ipp_attribute_t* a = ippFindAttribute(response, "media", IPP_TAG_ZERO))
                info.media = QString::fromUtf8(ippGetString(a, 0, nullptr));
            if (ipp_attribute_t* a = ippFindAttribute(response, "media-source", IPP_TAG_ZERO))
                info.mediaSource = QString::fromUtf8(ippGetString(a, 0, nullptr));
            ippDelete(response);
        }
        list.push_back(info);
    }
    // Frees the array that cupsGetJobs2 allocated.
    cupsFreeJobs(n, jobs);
    httpClose(http);
    return list;
}

// Titles in the order jobs() returns them.
QStringList PrivateCupsServer::jobTitles() {
    QStringList titles;
    for (const CupsJobInfo& j : jobs())
        titles << j.title;
    return titles;
}

// Reads the whole error log on each call and returns every line tagged with the job, prefix
// stripped. With jobId 7 the key is "[Job 7] ", which does not match "[Job 70] ", and "... [Job 7]
// PID 12 ..." yields "PID 12 ...". An empty list if the log cannot be opened.
QList<QByteArray> PrivateCupsServer::jobLog(int jobId) const {
    QFile log(m_dir.filePath(QStringLiteral("logs/error_log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    const QByteArray key = "[Job " + QByteArray::number(jobId) + "] ";
    QList<QByteArray> lines;
    for (const QByteArray& line : log.readAll().split('\n')) {
        const qsizetype at = line.indexOf(key);
        if (at >= 0)
            lines.push_back(line.mid(at + key.size()));
    }
    return lines;
}

// Empty when no such line was logged; chopped(1) drops the closing quote.
QString PrivateCupsServer::filterOptions(int jobId) const {
    // The first filter's command line: argv[5] holds the job's options.
    const QByteArray key = "argv[5]=\"";
    for (const QByteArray& line : jobLog(jobId))
        if (line.startsWith(key))
            return QString::fromUtf8(line.mid(key.size()).chopped(1));
    return {};
}

// Looks for a line such as PID 123 (/some/dir/program) exited with no errors.; program must be the
// last path component.
bool PrivateCupsServer::ranWithoutErrors(int jobId, const QString& program) const {
    const QByteArray ending = "/" + program.toUtf8() + ") exited with no errors.";
    for (const QByteArray& line : jobLog(jobId))
        if (line.startsWith("PID ") && line.endsWith(ending))
            return true;
    return false;
}

// The job's first spooled document, kept by PreserveJobFiles; the id is padded to five digits, so
// 42 gives spool/d00042-001.
QString PrivateCupsServer::submittedDocument(int jobId) const {
    return m_dir.filePath(QStringLiteral("spool/d%1-001").arg(jobId, 5, 10, QLatin1Char('0')));
}

// Polls every 100 ms and returns the job's state once it is stopped, canceled, aborted or
// completed (IPP values 6 to 9); returns 0 on timeout, including when the job never appears.
int PrivateCupsServer::waitForJob(int jobId, int msec) {
    const QDeadlineTimer deadline(msec);
    while (!deadline.hasExpired()) {
        for (const CupsJobInfo& j : jobs())
            if (j.id == jobId && j.state >= IPP_JSTATE_STOPPED)
                return j.state;
        QThread::msleep(100);
    }
    return 0;
}

// Sets m_error and returns false when no connection opens or the server answers with an error
// status.
bool PrivateCupsServer::createTemporaryQueue(const QString& name, const QString& deviceUri) {
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER,
                                1, 5000, nullptr);
    if (!http) {
        m_error = QStringLiteral("no connection to the server");
        return false;
    }
    // 30 seconds, longer than the other requests, since the server may contact the device while
    // creating the queue.
    httpSetTimeout(http, 30.0, nullptr, nullptr);
    // What libcups asks for when a program prints on a printer it found on the network.
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_CREATE_LOCAL_PRINTER);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 "ipp://localhost/");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr,
                 name.toUtf8().constData());
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr,
                 deviceUri.toUtf8().constData());
    ippDelete(cupsDoRequest(http, request, "/"));
    // Any successful IPP status counts, up to successful-ok-events-complete; the response itself
    // is deleted unread.
    const bool ok = cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE;
    if (!ok)
        m_error = QStringLiteral("CUPS-Create-Local-Printer: ") +
                  QString::fromUtf8(cupsLastErrorString());
    httpClose(http);
    return ok;
}

// Done needs every job on the server, in all queues, to be canceled, aborted or completed, and the
// output file to end in %%EOF after trimming whitespace, so a half-written PDF is not accepted. A
// stopped job (6, below canceled at 7) keeps it waiting until the deadline, which sets m_error.
bool PrivateCupsServer::waitForOutput(const QString& name, int msec) {
    const QDeadlineTimer deadline(msec);
    while (!deadline.hasExpired()) {
        bool allDone = true;
        for (const CupsJobInfo& j : jobs())
            if (j.state < IPP_JSTATE_CANCELED)
                allDone = false;
        QFile out(outputPdf(name));
        if (allDone && out.open(QIODevice::ReadOnly) && out.readAll().trimmed().endsWith("%%EOF"))
            return true;
        QThread::msleep(100);
    }
    m_error = QStringLiteral("no complete output for ") + name;
    return false;
}

} // namespace mivo::test
