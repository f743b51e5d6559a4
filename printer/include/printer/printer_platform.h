#pragma once
// The small platform interface under TMvPrinter: what a print system can tell about its printers
// and how one page reaches it. Implementations: CUPS, the built-in PDF destination, a scripted
// fake for tests.
#include <QByteArray>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QPainter;

namespace mvprn {

// Attribute bits of an enumerated printer, as the spooler reports them.
inline constexpr std::uint32_t kAttributeDefault = 0x04;
inline constexpr std::uint32_t kAttributeHidden = 0x20;

struct PrinterEntry {
    QString name;
    std::uint32_t attributes = 0;
    bool operator==(const PrinterEntry&) const = default;
};

// Flags of DeviceMode::fields: which members a driver's document settings carry.
enum DeviceField : std::uint32_t {
    DM_ORIENTATION = 0x1,
    DM_PAPERSIZE = 0x2,
    DM_PAPERLENGTH = 0x4,
    DM_PAPERWIDTH = 0x8,
    DM_SCALE = 0x10,
    DM_COPIES = 0x100,
    DM_DEFAULTSOURCE = 0x200,
    DM_PRINTQUALITY = 0x400,
    DM_COLOR = 0x800,
    DM_DUPLEX = 0x1000,
    DM_YRESOLUTION = 0x2000,
    DM_TTOPTION = 0x4000,
    DM_COLLATE = 0x8000,
    DM_FORMNAME = 0x10000,
    DM_LOGPIXELS = 0x20000,
    DM_PANNINGWIDTH = 0x8000000,
    DM_PANNINGHEIGHT = 0x10000000,
};

enum class Orientation : std::int16_t { Portrait = 1, Landscape = 2 };

// The document settings of one printer: the chosen paper, source, orientation and scale.
struct DeviceMode {
    std::uint32_t fields = 0;
    Orientation orientation = Orientation::Portrait;
    std::int16_t paperSize = 0;     // a paper code of the printer's paper list
    std::int16_t defaultSource = 0; // a bin code of the printer's bin list
    std::int16_t scale = 100;       // percent, meaningful only with DM_SCALE
    bool operator==(const DeviceMode&) const = default;
};

// One paper size or paper source: its code and its display name, in the driver's order.
struct Capability {
    std::uint16_t code = 0;
    QString name;
};

struct Resolution {
    int x = 0;
    int y = 0;
    bool operator==(const Resolution&) const = default;
};

// Where one printer puts a page: the paper as it is fed (portrait), its unprintable borders, and
// the device's dots per inch on each axis. Millimetres exactly as the print system states them.
struct PageGeometry {
    QSizeF paperMm{210.0, 297.0};
    QMarginsF marginsMm; // left, top, right, bottom of the portrait paper
    Resolution dpi{600, 600};
    Orientation orientation = Orientation::Portrait;
};

// The print system cannot be reached or refused a request. Not a TMvPrinter failure:
// callers that fall back on those must still show this one.
class PrinterSystemError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One page being drawn. Nothing reaches the print system before finish().
class PageJob {
public:
    virtual ~PageJob() = default;
    virtual QPainter* painter() = 0;
    // Ends the page and starts the next one of the same job.
    virtual void newPage() = 0;
    // Ends the page and hands it over; throws PrinterSystemError (or mivo::FileError) when it
    // cannot be delivered, and then nothing has been delivered.
    virtual void finish() = 0;
    // Drops the page; never throws.
    virtual void abort() = 0;
};

// The printers as a look at the print system found them, taken on a worker thread and handed
// to the platform that made the fetcher (its own kind).
class PrinterListing {
public:
    virtual ~PrinterListing() = default;
};

// Takes a look on a worker thread: touches nothing the platform holds, gives up soon after
// cancelled is set (non-zero), throws PrinterSystemError when the print system cannot be asked.
using ListingFetcher =
    std::function<std::unique_ptr<PrinterListing>(const std::atomic<int>& cancelled)>;

// What a finished job became: the queue and the server's job id, or the PDF file written.
struct Delivery {
    QString printer;
    int jobId = 0;             // 0 when no print server took it
    QString file;              // the PDF written, when the destination saves one
    bool queueStopped = false; // the queue is stopped (paused): the job waits there
};

// Where a job the print server took stands now.
enum class JobState {
    Waiting,   // not printed yet: held, queued, or on a stopped queue
    Printed,   // the printer took the whole job
    Cancelled, // cancelled or aborted: it will not print
};

class PrinterPlatform {
public:
    virtual ~PrinterPlatform() = default;

    // Set by submitPdf when it delivered the job; empty after a save the user cancelled.
    std::optional<Delivery> lastDelivery;

    // Every printer in the system's order; throws PrinterSystemError when the print system
    // cannot be asked.
    virtual std::vector<PrinterEntry> printers() = 0;
    // The printers again while the program runs: the window waits for the answer, so a print
    // system that is slow or hangs is given up on within shorter bounds than a first look.
    virtual std::vector<PrinterEntry> relistPrinters() { return printers(); }
    // The same look taken off the window's thread: empty when the platform answers at once
    // (then relistPrinters() stands in). adoptListing() makes what a fetcher found the
    // platform's current look and lists its printers as printers() would.
    virtual ListingFetcher relistFetcher() { return {}; }
    virtual std::vector<PrinterEntry> adoptListing(std::unique_ptr<PrinterListing>) {
        throw std::logic_error("adoptListing without a fetcher");
    }
    // Every job the print server still keeps, by job id; empty where there is no server.
    // Throws PrinterSystemError when the print system cannot be asked.
    virtual std::map<int, JobState> jobStates() { return {}; }
    // The printers that need no print system (listed when it cannot be reached).
    virtual std::vector<PrinterEntry> builtInPrinters() { return {}; }
    // Name of the system default printer, empty when there is none.
    virtual QString defaultPrinter() = 0;
    virtual QStringList ports() = 0;

    // The printer's default document settings.
    virtual DeviceMode defaultDeviceMode(const QString& printer) = 0;
    // Empty when the driver gives no information.
    virtual std::vector<Capability> papers(const QString& printer) = 0;
    virtual std::vector<Capability> bins(const QString& printer) = 0;
    virtual Resolution resolution(const QString& printer, const DeviceMode& mode) = 0;
    // The paper, printable area and resolution a page for these settings is drawn at.
    virtual PageGeometry pageGeometry(const QString& printer, const DeviceMode& mode) = 0;

    // Hands a finished PDF (one or more pages drawn at pageGeometry) over as one job; throws
    // PrinterSystemError (or mivo::FileError) when it cannot be delivered, and then nothing
    // has been delivered.
    virtual void submitPdf(const QString& printer, const DeviceMode& mode, const QString& title,
                           const QByteArray& pdf) = 0;

    // One page drawn at pageGeometry in memory, submitted with submitPdf when finished.
    std::unique_ptr<PageJob> startJob(const QString& printer, const DeviceMode& mode,
                                      const QString& title);
};

} // namespace mvprn
