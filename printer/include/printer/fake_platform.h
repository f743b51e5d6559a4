#pragma once
// A scripted print system for tests: it can show what CUPS cannot (hidden printers, a scale
// field, repeated paper or bin codes, drivers without paper information) and lets printers
// appear, vanish or refuse jobs between two calls.
#include "printer/printer_platform.h"

#include <QByteArray>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace mvprn {

struct FakePrinter {
    QString name;
    std::uint32_t attributes = 0;
    QString port;
    DeviceMode defaults;
    std::vector<Capability> papers; // empty = the driver gives no paper information
    std::vector<Capability> bins;
    Resolution resolution{600, 600};
    QSizeF paperMm{210.0, 297.0}; // the page a job is drawn on, whatever the paper code
    QMarginsF marginsMm;
    bool unreadable = false; // listed, but its details cannot be read

    // A printer with A4 (default) and B5 and two sources, "上段" (default) and "手差し".
    static FakePrinter standard(const QString& name, std::uint32_t attributes = 0);
};

struct FakeSubmittedJob {
    QString printer;
    QString title;
    DeviceMode mode;
    QByteArray pdf;
};

// Holds the looks a worker takes until the test opens it.
struct FakeGate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    bool heedCancel = true; // false: a worker that cannot be stopped while it waits
    int started = 0;
    int ended = 0;
    void release();
};

class FakePrinterPlatform : public PrinterPlatform {
public:
    // Set: looks again are taken on a worker thread, which finds the printers as they were
    // when it started and answers when the gate opens.
    std::shared_ptr<FakeGate> gate;
    std::vector<FakePrinter> list;
    QString defaultName;
    QStringList extraPorts;       // ports without a printer
    bool serverDown = false;      // every request fails
    bool refuseJobs = false;      // jobs are refused at delivery
    bool queueStopped = false;    // jobs are taken and wait
    std::map<int, JobState> jobs; // what jobStates() answers
    std::vector<FakeSubmittedJob> submitted;
    int capabilityQueries = 0; // papers() and bins() calls

    std::vector<PrinterEntry> printers() override;
    std::map<int, JobState> jobStates() override;
    QString defaultPrinter() override { return defaultName; }
    ListingFetcher relistFetcher() override;
    std::vector<PrinterEntry> adoptListing(std::unique_ptr<PrinterListing> listing) override;
    QStringList ports() override;
    DeviceMode defaultDeviceMode(const QString& printer) override;
    std::vector<Capability> papers(const QString& printer) override;
    std::vector<Capability> bins(const QString& printer) override;
    Resolution resolution(const QString& printer, const DeviceMode& mode) override;
    PageGeometry pageGeometry(const QString& printer, const DeviceMode& mode) override;
    void submitPdf(const QString& printer, const DeviceMode& mode, const QString& title,
                   const QByteArray& pdf) override;

    FakePrinter& find(const QString& name);

    // A print system whose one printer, also its default, is the standard "P1" at that
    // resolution, with the driver's scale field when a scale is given.
    static std::unique_ptr<FakePrinterPlatform>
    withOnePrinter(Resolution resolution, std::optional<std::int16_t> scale = std::nullopt);

private:
    void checkServer() const;
};

} // namespace mvprn
