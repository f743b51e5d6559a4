/*
 * In-memory printer platform for tests: a list of FakePrinter records answers the printer queries,
 * flags such as serverDown, refuseJobs and unreadable make calls throw PrinterSystemError, and
 * counters plus the submitted vector record what callers did. relistFetcher returns a closure that
 * blocks on a shared FakeGate until the test releases it or cancels, so tests control when a
 * background listing finishes; adoptListing unwraps that closure's result.
 */
#include "printer/fake_platform.h"

#include <chrono>

namespace mvprn {

FakePrinter FakePrinter::standard(const QString& name, std::uint32_t attributes) {
    FakePrinter p;
    p.name = name;
    p.attributes = attributes;
    p.port = QStringLiteral("usb://") + name;
    p.defaults.fields = DM_ORIENTATION | DM_PAPERSIZE | DM_DEFAULTSOURCE | DM_YRESOLUTION;
    p.defaults.paperSize = 9;
    p.defaults.defaultSource = 1;
    p.papers = {{9, QStringLiteral("A4")}, {13, QStringLiteral("B5")}};
    p.bins = {{1, QStringLiteral("上段")}, {4, QStringLiteral("手差し")}};
    return p;
}

std::unique_ptr<FakePrinterPlatform>
FakePrinterPlatform::withOnePrinter(Resolution resolution, std::optional<std::int16_t> scale) {
    auto platform = std::make_unique<FakePrinterPlatform>();
    FakePrinter p = FakePrinter::standard(QStringLiteral("P1"));
    p.resolution = resolution;
    // DM_SCALE is flagged only when a scale is given, so without one the defaults carry no scale
    // field.
    if (scale) {
        p.defaults.fields |= DM_SCALE;
        p.defaults.scale = *scale;
    }
    platform->list = {p};
    platform->defaultName = p.name;
    return platform;
}

void FakePrinterPlatform::checkServer() const {
    if (serverDown)
        throw PrinterSystemError("印刷サーバーに接続できません (fake)");
}

// Does not check the server itself; callers call checkServer first. The first printer with a
// matching name wins, and if it is unreadable it throws instead of being returned.
FakePrinter& FakePrinterPlatform::find(const QString& name) {
    for (FakePrinter& p : list) {
        if (p.name == name && p.unreadable)
            throw PrinterSystemError(
                (QStringLiteral("プリンタ「%1」の情報を取得できません (fake)").arg(name))
                    .toStdString());
        if (p.name == name)
            return p;
    }
    throw PrinterSystemError(
        (QStringLiteral("プリンタ「%1」が見つかりません").arg(name)).toStdString());
}

std::vector<PrinterEntry> FakePrinterPlatform::printers() {
    checkServer();
    std::vector<PrinterEntry> entries;
    for (const FakePrinter& p : list)
        entries.push_back({p.name, p.attributes});
    return entries;
}

void FakeGate::release() {
    const std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
}

namespace {
struct FakeListing : PrinterListing {
    std::vector<PrinterEntry> printers;
};
} // namespace

// Without a gate the fetcher is empty. The listing is captured now, on the calling thread, so
// serverDown is judged here rather than when the closure runs.
ListingFetcher FakePrinterPlatform::relistFetcher() {
    if (!gate)
        return {};
    std::optional<std::vector<PrinterEntry>> found;
    if (!serverDown)
        found = printers();
    return [gate = gate, found](const std::atomic<int>& cancelled) {
        std::unique_lock lock(gate->mutex);
        ++gate->started;
        gate->changed.notify_all();
        // Polls every 10 ms so cancellation is seen even without a notify; cancellation only ends
        // the wait when heedCancel is set.
        while (!gate->open && !(gate->heedCancel && cancelled))
            gate->changed.wait_for(lock, std::chrono::milliseconds(10));
        ++gate->ended;
        gate->changed.notify_all();
        // A wait ended by cancellation leaves the gate closed, so it throws just like a down
        // server.
        if (!found || !gate->open)
            throw PrinterSystemError("印刷サーバーに接続できません (fake)");
        auto listing = std::make_unique<FakeListing>();
        listing->printers = *found;
        return std::unique_ptr<PrinterListing>(std::move(listing));
    };
}

std::vector<PrinterEntry> FakePrinterPlatform::adoptListing(std::unique_ptr<PrinterListing> l) {
    // A listing not made by this fake makes the reference cast throw std::bad_cast.
    return dynamic_cast<FakeListing&>(*l).printers;
}

QStringList FakePrinterPlatform::ports() {
    checkServer();
    QStringList ports;
    for (const FakePrinter& p : list)
        ports.append(p.port);
    return ports + extraPorts;
}

DeviceMode FakePrinterPlatform::defaultDeviceMode(const QString& printer) {
    checkServer();
    return find(printer).defaults;
}

std::vector<Capability> FakePrinterPlatform::papers(const QString& printer) {
    checkServer();
    // Counted before find, so lookups of missing printers are still counted.
    ++capabilityQueries;
    return find(printer).papers;
}

std::vector<Capability> FakePrinterPlatform::bins(const QString& printer) {
    checkServer();
    ++capabilityQueries;
    return find(printer).bins;
}

Resolution FakePrinterPlatform::resolution(const QString& printer, const DeviceMode&) {
    checkServer();
    return find(printer).resolution;
}

PageGeometry FakePrinterPlatform::pageGeometry(const QString& printer, const DeviceMode& mode) {
    checkServer();
    const FakePrinter& p = find(printer);
    return {p.paperMm, p.marginsMm, p.resolution, mode.orientation};
}

void FakePrinterPlatform::submitPdf(const QString& printer, const DeviceMode& mode,
                                    const QString& title, const QByteArray& pdf) {
    // Cleared first so any failed submit leaves no delivery; a missing printer is reported ahead
    // of a down server.
    lastDelivery.reset();
    find(printer); // a printer deleted meanwhile fails here
    if (serverDown || refuseJobs)
        throw PrinterSystemError("印刷ジョブを受け付けませんでした (fake)");
    submitted.push_back({printer, title, mode, pdf});
    // The job number is the 1-based count of accepted submissions, e.g. the third gives 3.
    lastDelivery = Delivery{printer, static_cast<int>(submitted.size()), {}, queueStopped};
}

std::map<int, JobState> FakePrinterPlatform::jobStates() {
    checkServer();
    return jobs;
}

} // namespace mvprn
