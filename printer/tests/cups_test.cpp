// The CUPS platform against a private cupsd with PDF pass-through queues.
#include "event_loop.h"
#include "printer/cups_platform.h"
#include "printer/mv_printers.h"
#include "printer/pdf_destination.h"
#include "test_support/pdf_words.h"
#include "test_support/private_cups_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace mvprn;
using mivo::test::becomeActiveAgain;
using mivo::test::PpdOptions;
using mivo::test::PrivateCupsServer;
using mivo::test::turnUntil;

namespace {

// The job title every test prints under; the print test checks that its two trailing blanks reach
// the server unchanged.
const QString kTitle = QStringLiteral("mivo_DUZIDOR  ");

// Builds the printer object the tests use; every listing checked here ends with the PDF entry
// after the server's queues.
std::unique_ptr<TMvPrinter> systemPrinter() {
    return std::make_unique<TMvPrinter>(
        std::make_unique<PdfDestinationPlatform>(makeCupsPlatform()));
}

// Gives each test a fresh private server with two PDF queues. Q1 keeps the queue defaults, which
// the listing test expects to be a paper named with 297 and 360 dpi. Q2 has A5, 720 dpi and the
// manual tray, and is the server default.
class CupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp stops the test before its body runs, and the server's error
        // text says why.
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        ASSERT_TRUE(server.addPdfQueue(QStringLiteral("Q1"))) << server.error().toStdString();
        PpdOptions second;
        second.defaultPageSize = QStringLiteral("A5");
        second.defaultResolution = 720;
        // media-source-default=manual is given to the queue apart from its PPD options, so the
        // listing must read Q2's default tray from there; the listing test expects bin index 1 for
        // Q2.
        ASSERT_TRUE(server.addPdfQueue(QStringLiteral("Q2"), second,
                                       {QStringLiteral("media-source-default=manual")}))
            << server.error().toStdString();
        // Making Q2 the default lets SetIndex(-1) be checked against index 1 instead of the first
        // queue.
        ASSERT_TRUE(server.setDefault(QStringLiteral("Q2")));
    }

    // Draws a marker text whose baseline is at (x, y) dots of the printable area.
    static void drawMarker(TMvPrinter& printer, int x, int y) {
        // ASSERT_NE in a helper returns only from the helper: a null canvas fails the test, but
        // the caller still goes on to EndDoc.
        QPainter* canvas = printer.GetCanvas();
        ASSERT_NE(canvas, nullptr);
        QFont font(QStringLiteral("DejaVu Sans"));
        // The size is in printer dots; the print test checks the text box only loosely, within a
        // few points.
        font.setPixelSize(40);
        canvas->setFont(font);
        canvas->drawText(x, y, QStringLiteral("MIVOMARK"));
    }

    // Each test gets its own server and queues.
    PrivateCupsServer server;
};

// A print server socket that takes connections and leaves them unanswered until it is opened,
// then passes them on to the real server: a server that hangs for a while, then answers.
class HeldServer {
public:
    // Binds and listens at path, then starts the relay thread at once; a failed bind or listen
    // shows only through ok().
    HeldServer(const QByteArray& path, const QByteArray& upstream) : m_upstream(upstream) {
        m_listen = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un addr = address(path);
        m_ok = ::bind(m_listen, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) == 0 &&
               ::listen(m_listen, 8) == 0;
        m_thread = std::thread([this] { run(); });
    }
    // The thread checks m_stop at least every 20 ms, so join returns quickly; the listening socket
    // is closed only once the thread no longer polls it.
    ~HeldServer() {
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }
    bool ok() const { return m_ok; }
    // Until this is called, connections wait in the listen backlog, up to 8 queued, without being
    // accepted, so a client's requests get no answer.
    void open() { m_open = true; }

private:
    // The struct is value-initialised and strncpy copies at most one byte less than sun_path, so
    // the last byte stays zero and a path that is too long is cut, not left unterminated.
    static sockaddr_un address(const QByteArray& path) {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.constData(), sizeof(addr.sun_path) - 1);
        return addr;
    }

    // Copies what one side sent to the other; false when that side is done.
    static bool pass(int from, int to) {
        // At most 8192 bytes move per call; anything more is copied in later poll rounds.
        char buffer[8192];
        const ssize_t n = ::read(from, buffer, sizeof(buffer));
        // Loops because write may take less than asked; a write of 0 or less ends the link.
        for (ssize_t sent = 0; sent < n;) {
            const ssize_t k = ::write(to, buffer + sent, static_cast<size_t>(n - sent));
            if (k <= 0)
                return false;
            sent += k;
        }
        // A read of 0 (peer closed) or -1 reports the side as done, which also covers wakeups by
        // POLLHUP and POLLERR.
        return n > 0;
    }

    // Each round polls both ends of every link, copies whatever is ready and drops links where
    // either side ended. Once the server is open, it also accepts one new connection and dials the
    // real server for it.
    void run() {
        std::vector<std::pair<int, int>> links; // client, server
        while (!m_stop) {
            // The client end of link i sits at 2*i and its server end at 2*i+1; the listening
            // socket, when polled, is last.
            std::vector<pollfd> fds;
            for (const auto& [client, upstream] : links) {
                fds.push_back({client, POLLIN, 0});
                fds.push_back({upstream, POLLIN, 0});
            }
            // Read once per round, so fds.back() is the listening socket exactly when it was
            // added, even if open() is called during the poll.
            const bool accepting = m_open;
            if (accepting)
                fds.push_back({m_listen, POLLIN, 0});
            ::poll(fds.data(), fds.size(), 20);
            std::vector<std::pair<int, int>> alive;
            for (std::size_t i = 0; i < links.size(); ++i) {
                const auto [client, upstream] = links[i];
                // The || short-circuits: when the client side has ended, the server side is not
                // read this round, and both ends are closed together.
                const bool closed = ((fds[2 * i].revents & (POLLIN | POLLHUP | POLLERR)) &&
                                     !pass(client, upstream)) ||
                                    ((fds[2 * i + 1].revents & (POLLIN | POLLHUP | POLLERR)) &&
                                     !pass(upstream, client));
                if (closed) {
                    ::close(client);
                    ::close(upstream);
                } else {
                    alive.push_back(links[i]);
                }
            }
            links = std::move(alive);
            // Only one connection is accepted per round; others stay in the backlog for the next
            // round.
            if (accepting && (fds.back().revents & POLLIN)) {
                const int client = ::accept(m_listen, nullptr, nullptr);
                const int upstream = ::socket(AF_UNIX, SOCK_STREAM, 0);
                const sockaddr_un addr = address(m_upstream);
                ::connect(upstream, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr));
                links.emplace_back(client, upstream);
            }
        }
        // Links still open when the thread stops are closed here; the destructor closes only the
        // listening socket.
        for (const auto& [client, upstream] : links) {
            ::close(client);
            ::close(upstream);
        }
    }

    QByteArray m_upstream;
    int m_listen = -1;
    bool m_ok = false;
    // Set from the test thread and read by the relay thread, hence atomic, as m_stop is.
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Points this process at a print server socket.
void useServer(const QByteArray& path) {
    // The environment variable reaches processes started from this one, and cupsSetServer sets the
    // server for the library calls made here.
    qputenv("CUPS_SERVER", path);
    cupsSetServer(path.constData());
}

// Gives the index of the first entry containing part, or -1 when none does. Paper names are found
// by a fragment of their size, such as 297 or 148.
int indexOf(const QStringList& list, const QString& part) {
    for (int i = 0; i < list.size(); ++i)
        if (list[i].contains(part))
            return i;
    return -1;
}

} // namespace

// Runs the same checks twice: first asking directly, then after startCupsLookAhead has begun the
// first listing on another thread.
TEST_F(CupsTest, ListsQueuesWithTheirMediaSourcesAndResolution) {
    // The same answers whether the first look was taken ahead on another thread or not.
    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "look ahead" : "asked directly");
        if (ahead)
            startCupsLookAhead();
        auto printer = systemPrinter();
        // The queue names, then the PDF entry last.
        EXPECT_EQ(printer->GetPrinterNames(),
                  (QStringList{QStringLiteral("Q1"), QStringLiteral("Q2"),
                               QStringLiteral("PDFファイルに保存")}));
        // -1 asks for the system default, which SetUp made Q2.
        printer->SetIndex(-1);
        EXPECT_EQ(printer->GetIndex(), 1) << "the server's default";

        struct Expect {
            int index;
            QString defaultPaper; // part of the paper's name
            int defaultBin;
            int dpi;
        };
        // Q1 keeps the queue defaults: a paper named with 297, the first bin and 360 dpi. Q2 has
        // A5 (148), the manual bin at index 1 and 720 dpi from SetUp.
        for (const Expect& e :
             {Expect{0, QStringLiteral("297"), 0, 360}, Expect{1, QStringLiteral("148"), 1, 720}}) {
            printer->SetIndex(e.index);
            const QStringList papers = printer->GetPaperSizeNames();
            EXPECT_EQ(papers.size(), 3);
            EXPECT_EQ(printer->GetPaperSizeIndex(), indexOf(papers, e.defaultPaper)) << e.index;
            EXPECT_EQ(printer->GetBinNames().size(), 2);
            EXPECT_EQ(printer->GetBinIndex(), e.defaultBin) << e.index;
            int x = 0, y = 0;
            printer->GetResolution(x, y);
            EXPECT_EQ(x, e.dpi);
            EXPECT_EQ(y, e.dpi);
            EXPECT_EQ(printer->GetScale(), 100);
        }
        const QStringList ports = printer->GetPorts();
        EXPECT_TRUE(
            ports.contains(QStringLiteral("file://") + server.outputPdf(QStringLiteral("Q1"))));
    }
}

// Chooses paper and tray through the device mode, then prints one marker. It checks the job title,
// queue, media and driver options, and where the marker lands in the PDF the server produced.
TEST_F(CupsTest, PrintsOnePageWithTitleAndWhatWasChosenInTheFormTheDriverReceives) {
    auto printer = systemPrinter();
    printer->SetIndex(0);
    // Choose A5 from the manual feed, as the setup dialog would.
    DeviceMode mode = printer->CurrentDeviceMode();
    const QStringList papers = printer->GetPaperSizeNames();
    // The paper number is the list index of the A5 entry plus one; if no entry matched, indexOf's
    // -1 would give 0.
    mode.paperSize = static_cast<std::int16_t>(indexOf(papers, QStringLiteral("148")) + 1);
    // Source 2 is the one that reaches the driver as InputSlot=Manual, as checked below.
    mode.defaultSource = 2;
    // The mode is applied before BeginDoc, so the job carries the chosen paper and tray.
    printer->SetDevice(printer->PlatformIndex(), mode);
    printer->Refresh();

    printer->BeginDoc(kTitle);
    drawMarker(*printer, 360, 720); // one inch right, two inches down at 360 dpi
    printer->EndDoc();

    // Waits until the server has written Q1's PDF before the job list is read.
    ASSERT_TRUE(server.waitForOutput(QStringLiteral("Q1"))) << server.error().toStdString();
    const auto jobs = server.jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].title, kTitle) << "two trailing blanks kept";
    EXPECT_EQ(jobs[0].printer, QStringLiteral("Q1"));
    // The chosen A5 reaches the server as its IPP media keyword.
    EXPECT_EQ(jobs[0].media, QStringLiteral("iso_a5_148x210mm"));
    // A PPD driver reads its source as InputSlot; the page is never scaled.
    const QString options = server.filterOptions(jobs[0].id);
    EXPECT_TRUE(options.contains(QStringLiteral("InputSlot=Manual"))) << options.toStdString();
    EXPECT_TRUE(options.contains(QStringLiteral("print-scaling=none"))) << options.toStdString();

    const auto page = mivo::test::pdfWords(server.outputPdf(QStringLiteral("Q1")));
    // A5 is 148 mm wide: 148 / 25.4 × 72 ≈ 419.5 points.
    EXPECT_NEAR(page.pageWidth, 420, 2) << "an A5 page";
    const auto marks = std::find_if(page.words.begin(), page.words.end(), [](const auto& w) {
        return w.text == QStringLiteral("MIVOMARK");
    });
    ASSERT_NE(marks, page.words.end());
    const mivo::test::PdfWord& box = *marks;
    // The printable area starts 18 points in; 360 dots are 72 points, 720 dots 144.
    EXPECT_NEAR(box.xMin, 18 + 72, 2);
    // Here y grows downward. The baseline sits at 18 + 144 = 162 points, so the word's top lies
    // above it and its bottom within a few points of it.
    EXPECT_LT(box.yMin, 18 + 144);
    EXPECT_GT(box.yMax, 18 + 144 - 2);
    EXPECT_NEAR(box.yMax, 18 + 144, 8);
}

// A job on a stopped (paused) queue is taken and waits: the delivery says so, and the server's
// job states follow it from waiting to printed, or cancelled.
TEST_F(CupsTest, AJobOnAStoppedQueueWaitsAndItsStateFollowsTheServer) {
    // Runs a command-line CUPS tool; it succeeds only if the tool finished within 20 s with exit
    // code 0.
    const auto run = [](const QString& program, const QStringList& arguments) {
        QProcess p;
        p.start(program, arguments);
        return p.waitForFinished(20000) && p.exitCode() == 0;
    };
    // cupsdisable stops Q1, so jobs are taken but held.
    ASSERT_TRUE(run(QStringLiteral("cupsdisable"), {QStringLiteral("Q1")}));
    auto printer = systemPrinter();
    printer->SetIndex(0);
    std::vector<int> ids;
    for (int i = 0; i < 2; ++i) {
        printer->BeginDoc(kTitle);
        drawMarker(*printer, 10, 10);
        printer->EndDoc();
        // Each delivery reports the stopped queue and the job id the server gave.
        const std::optional<Delivery> delivery = printer->LastDelivery();
        ASSERT_TRUE(delivery.has_value());
        EXPECT_TRUE(delivery->queueStopped);
        ids.push_back(delivery->jobId);
    }
    auto states = printer->JobStates();
    EXPECT_EQ(states[ids[0]], JobState::Waiting);
    EXPECT_EQ(states[ids[1]], JobState::Waiting);

    // Cancelling the second job before enabling the queue lets one job print while the other ends
    // cancelled.
    ASSERT_TRUE(run(QStringLiteral("cancel"), {QString::number(ids[1])}));
    ASSERT_TRUE(run(QStringLiteral("cupsenable"), {QStringLiteral("Q1")}));
    // Waits for the first job to finish before asking JobStates again, so the states are compared
    // against the server's settled states.
    EXPECT_EQ(server.waitForJob(ids[0]), 9);
    states = printer->JobStates();
    EXPECT_EQ(states[ids[0]], JobState::Printed);
    EXPECT_EQ(states[ids[1]], JobState::Cancelled);

    // With the queue enabled again, a new delivery no longer reports it stopped.
    printer->BeginDoc(kTitle);
    drawMarker(*printer, 10, 10);
    printer->EndDoc();
    EXPECT_FALSE(printer->LastDelivery()->queueStopped);
}

// Also on Q2, whose default tray the administrator set as an IPP keyword.
TEST_F(CupsTest, AJobAtTheQueuesDefaultsNamesNoSource) {
    // Prints once on each queue without choosing a paper or tray, so no job carries InputSlot, Q2
    // included, whose default tray comes from the queue attribute.
    auto printer = systemPrinter();
    for (const int index : {0, 1}) {
        const QString queue = printer->GetPrinterNames().at(index);
        printer->SetIndex(index);
        printer->BeginDoc(kTitle);
        drawMarker(*printer, 10, 10);
        printer->EndDoc();
        // Jobs add up over both rounds, hence index + 1 jobs, with the newest one checked.
        ASSERT_TRUE(server.waitForOutput(queue)) << server.error().toStdString();
        const auto jobs = server.jobs();
        ASSERT_EQ(jobs.size(), std::size_t(index + 1));
        const QString options = server.filterOptions(jobs.back().id);
        EXPECT_TRUE(options.contains(QStringLiteral("print-scaling=none")))
            << options.toStdString();
        EXPECT_FALSE(options.contains(QStringLiteral("InputSlot"))) << options.toStdString();
        if (index == 0) { // Q2's default the server gives its jobs itself
            EXPECT_TRUE(jobs.back().mediaSource.isEmpty());
        }
    }
}

// Letter is the default but not the first size, so taking the first entry would give A4 and fail
// the width check.
TEST_F(CupsTest, TheDefaultPaperOfABorderlessQueueIsFoundByItsSize) {
    // Without borders the server names every size "..._borderless", the default's keyword not.
    PpdOptions borderless;
    borderless.margin = 0;
    borderless.pageSizes = {QStringLiteral("A4"), QStringLiteral("B5"), QStringLiteral("Letter")};
    borderless.defaultPageSize = QStringLiteral("Letter");
    ASSERT_TRUE(server.addPdfQueue(QStringLiteral("Q3"), borderless))
        << server.error().toStdString();
    auto printer = systemPrinter();
    // Q3 is listed after Q1 and Q2, at index 2, ahead of the PDF entry.
    printer->SetIndex(2);
    const QStringList papers = printer->GetPaperSizeNames();
    ASSERT_EQ(papers.size(), 3) << papers.join(u'|').toStdString();
    // The default is matched by its dimensions, since its keyword lacks the _borderless suffix
    // that the listed sizes carry.
    EXPECT_EQ(papers[printer->GetPaperSizeIndex()],
              QStringLiteral("レター (215.9 x 279.4 mm) フチなし"));
    EXPECT_TRUE(papers.contains(QStringLiteral("JIS B5 (182 x 257 mm) フチなし")))
        << papers.join(u'|').toStdString();

    printer->BeginDoc(kTitle);
    drawMarker(*printer, 10, 100);
    printer->EndDoc();
    ASSERT_TRUE(server.waitForOutput(QStringLiteral("Q3"))) << server.error().toStdString();
    const auto page = mivo::test::pdfWords(server.outputPdf(QStringLiteral("Q3")));
    // Letter is 8.5 inches wide: 8.5 × 72 = 612 points.
    EXPECT_NEAR(page.pageWidth, 612, 0.5) << "letter, not the first size of the list";
}

// The first listing is taken against the answering server. The process is then pointed at a relay
// that holds connections, so the look started by reactivation must not block the event loop. It
// finishes only once the relay opens, and its result adds Q0.
TEST_F(CupsTest, ALookAtAServerThatHangsLeavesTheWindowTurningAndIsAppliedWhenItAnswers) {
    auto printer = systemPrinter();
    ASSERT_EQ(printer->GetPrinterNames().size(), 3);
    // Q0 is added after the first listing, so its appearance later proves that the held look's
    // result was applied.
    ASSERT_TRUE(server.addPdfQueue(QStringLiteral("Q0"))) << server.error().toStdString();
    QTemporaryDir dir;
    HeldServer held(QFile::encodeName(dir.filePath(QStringLiteral("held.sock"))),
                    QFile::encodeName(server.socketPath()));
    ASSERT_TRUE(held.ok());
    useServer(QFile::encodeName(dir.filePath(QStringLiteral("held.sock"))));
    setCupsTimeouts({5000, 120.0}); // the worker waits for the server as long as it takes

    QElapsedTimer clock;
    clock.start();
    becomeActiveAgain();
    // Measures only the activation call itself, which must return long before the server answers
    // (under 2000 ms, checked below).
    const qint64 activationMs = clock.elapsed();
    EXPECT_TRUE(printer->Looking());
    // The window's loop goes on while the server says nothing.
    ASSERT_TRUE(mivo::test::Ticks().turn(20));
    EXPECT_TRUE(printer->Looking()) << "the look still waits for the server";
    // While the look waits, the listing stays the one taken before.
    EXPECT_EQ(printer->GetPrinterNames().size(), 3);

    // From here the relay accepts and forwards, so the look's requests reach the server.
    held.open();
    ASSERT_TRUE(turnUntil([&] { return !printer->Looking(); }));
    // Q0 is listed first and the PDF entry stays last.
    EXPECT_EQ(printer->GetPrinterNames().join(u'|').toStdString(), "Q0|Q1|Q2|PDFファイルに保存");
    EXPECT_TRUE(printer->TakeSystemProblem().isEmpty());
    EXPECT_LT(activationMs, 2000) << "the activation waited for the server";
    // Restores the default bounds and the real server for the tests that follow.
    setCupsTimeouts({});
    useServer(QFile::encodeName(server.socketPath()));
}

// AbortDoc after drawing must submit no job to the server.
TEST_F(CupsTest, AbortSubmitsNothing) {
    auto printer = systemPrinter();
    printer->SetIndex(0);
    printer->BeginDoc(kTitle);
    drawMarker(*printer, 10, 10);
    printer->AbortDoc();
    EXPECT_TRUE(server.jobs().empty());
}

// Each fault is caused after BeginDoc and drawing, so EndDoc is the step that meets it. EndDoc
// must throw PrinterSystemError with a message containing the expected part, drop the canvas and
// leave no job.
TEST_F(CupsTest, FaultsEndInAClearMessageAndLeaveNoJob) {
    struct Fault {
        const char* what;
        std::function<void()> cause;
        QString message; // part of the message
    };
    // Stopping the server comes last: the other cases need it running, and the loop fails once it
    // is not.
    const std::vector<Fault> faults = {
        {"refused", [&] { ASSERT_TRUE(server.rejectJobs(QStringLiteral("Q1"))); },
         QStringLiteral("受け付けませんでした")},
        {"deleted", [&] { ASSERT_TRUE(server.removeQueue(QStringLiteral("Q1"))); },
         QStringLiteral("見つかりません")},
        {"server down", [&] { server.stop(); }, QStringLiteral("印刷サーバーが応答しません")},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.what);
        if (!server.running()) {
            FAIL() << "the server stops last";
        }
        auto printer = systemPrinter();
        printer->SetIndex(0);
        printer->BeginDoc(kTitle);
        drawMarker(*printer, 10, 10);
        f.cause();
        try {
            printer->EndDoc();
            // Reached only if EndDoc returned normally.
            ADD_FAILURE() << "delivered";
        } catch (const PrinterSystemError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(f.message)) << e.what();
        }
        // After the failed EndDoc the printer has no canvas left to draw on.
        EXPECT_EQ(printer->GetCanvas(), nullptr);
        if (server.running()) {
            EXPECT_TRUE(server.jobs().empty());
            // The next fault starts from a working queue.
            server.removeQueue(QStringLiteral("Q1"));
            ASSERT_TRUE(server.addPdfQueue(QStringLiteral("Q1")));
        }
    }
}

// Builds a destination list in memory with the CUPS API, with no server needed, and checks which
// entries listedPrinters keeps.
TEST(CupsDestinations, OnlyPermanentQueuesAndTheDefaultAreListed) {
    struct Destination {
        const char* name;
        const char* instance;
        bool isDefault;
        const char* temporary; // printer-is-temporary, absent when null
    };
    // A temporary queue is one the server made for a printer found on the network.
    const Destination table[] = {
        {"Office", nullptr, false, nullptr},        {"Office", "duplex", false, nullptr},
        {"Laser", nullptr, false, "false"},         {"FoundOnTheNetwork", nullptr, false, "true"},
        {"FoundAndDefault", nullptr, true, "true"},
    };
    cups_dest_t* dests = nullptr;
    int count = 0;
    for (const Destination& t : table) {
        // cupsAddDest may move the array, so the entry is fetched with cupsGetDest after each add
        // instead of being kept from before.
        count = cupsAddDest(t.name, t.instance, count, &dests);
        cups_dest_t* d = cupsGetDest(t.name, t.instance, count, dests);
        ASSERT_NE(d, nullptr);
        d->is_default = t.isDefault;
        // The option is added only when the table gives a value, so a null entry means no
        // printer-is-temporary at all, which is not the same as false.
        if (t.temporary)
            d->num_options =
                cupsAddOption("printer-is-temporary", t.temporary, d->num_options, &d->options);
    }
    const std::vector<PrinterEntry> listed = listedPrinters(dests, count);
    // Freed only after listedPrinters has built its result.
    cupsFreeDests(count, dests);
    // Office appears once and its duplex instance is not listed. Laser, marked not temporary,
    // stays; the temporary FoundOnTheNetwork is dropped, while FoundAndDefault is kept and flagged
    // as default.
    EXPECT_EQ(listed,
              (std::vector<PrinterEntry>{{QStringLiteral("FoundAndDefault"), kAttributeDefault},
                                         {QStringLiteral("Laser"), 0},
                                         {QStringLiteral("Office"), 0}}));
}

// The socket path in an empty temp dir names nothing, so every connection fails at once. Both the
// direct path and the look-ahead path must list only the PDF entry and report the problem.
TEST(CupsServerMissing, AtStartOnlyThePdfDestinationIsListedAndTheUserIsTold) {
    QTemporaryDir dir;
    const QByteArray socket = QFile::encodeName(dir.filePath(QStringLiteral("none.sock")));
    qputenv("CUPS_SERVER", socket);
    cupsSetServer(socket.constData());
    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "look ahead" : "asked directly");
        if (ahead)
            startCupsLookAhead(); // its failure is the first listing's
        auto printer = systemPrinter();
        EXPECT_EQ(printer->GetPrinterNames(), QStringList{QStringLiteral("PDFファイルに保存")});
        // What to do first; where the program looked only as the detail.
        const QString problem = printer->TakeSystemProblem();
        EXPECT_TRUE(problem.startsWith(QStringLiteral("印刷サーバーが応答しません。")))
            << problem.toStdString();
        // The socket path comes after the detail marker, so the advice is read first.
        EXPECT_GT(problem.indexOf(QString::fromLocal8Bit(socket)),
                  problem.indexOf(QStringLiteral("(詳細: ")))
            << problem.toStdString();
        // With no server, -1 resolves to the PDF entry at index 0.
        printer->SetIndex(-1);
        EXPECT_EQ(printer->GetIndex(), 0) << "the system default is the PDF destination";
    }
}

// The socket listens but never accepts, so connects succeed while no answer ever comes; only the
// timeouts end each request.
TEST(CupsServerMissing, AServerThatNeverAnswersIsGivenUpOnInTime) {
    // A socket that accepts connections into its backlog and never answers.
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("mute.sock")));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.constData(), sizeof(addr.sun_path) - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ASSERT_EQ(::listen(fd, 8), 0);
    qputenv("CUPS_SERVER", path);
    cupsSetServer(path.constData());
    // Shortened bounds for the first listing, which must give up in under 10 s.
    setCupsTimeouts({1000, 1.0});

    QElapsedTimer clock;
    clock.start();
    auto printer = systemPrinter();
    EXPECT_EQ(printer->GetPrinterNames(), QStringList{QStringLiteral("PDFファイルに保存")});
    EXPECT_FALSE(printer->TakeSystemProblem().isEmpty());
    EXPECT_LT(clock.elapsed(), 10000);
    // The default bounds are back before the re-look, so its quick return below does not come from
    // these short settings.
    setCupsTimeouts({});

    // Looking again and waiting for it waits a few seconds, not the usual bounds.
    clock.restart();
    printer->SystemSettingsChanged();
    EXPECT_LT(clock.elapsed(), 4000);
    // The listing is still the PDF entry alone.
    EXPECT_EQ(printer->GetPrinterNames(), QStringList{QStringLiteral("PDFファイルに保存")});

    // The program ends while a look started by its return still waits for the server.
    becomeActiveAgain();
    ASSERT_TRUE(mivo::test::Ticks().turn(20));
    // The look started by reactivation is still waiting when the printer is destroyed.
    ASSERT_TRUE(printer->Looking()) << "the look waits for the server";
    clock.restart();
    // Destroying the printer must not wait for the hanging look.
    printer.reset();
    EXPECT_LT(clock.elapsed(), 4000);
    ::close(fd);
}

int main(int argc, char** argv) {
    // Media and source names as the server gives them without a translation.
    qputenv("LANG", "C.UTF-8");
    // Created before any test runs, so painters, fonts and the event loop helpers have an
    // application.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
