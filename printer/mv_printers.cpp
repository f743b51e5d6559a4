/*
 * Keeps one look at the print system's printers (the snapshot), a current printer chosen by its
 * place in that snapshot, and that printer's live document settings, and answers index, paper, bin
 * and geometry questions from them while driving at most one PageJob. The current printer and its
 * settings are resolved lazily: an index of -1 falls back to the default printer, and the settings
 * are asked of the platform on first use. A separate copy of the settings answers supported-field,
 * paper and bin queries, and capability lists are cached per platform index. New looks come either
 * at once on the window's thread or from a worker thread whose answer is applied back on that
 * thread. A counter of looks (m_looks) lets a later look make an earlier worker's answer stale.
 */
#include "printer/mv_printers.h"

#include "printer/cups_platform.h"
#include "printer/pdf_destination.h"
#include "widgets/message_box.h"

#include <QGuiApplication>
#include <QObject>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>

using namespace mvprn;

namespace {

// Bit n of the supported-field set stands for the n-th of these document-settings flags.
constexpr std::array<std::uint32_t, 17> kFieldBits = {
    DM_ORIENTATION,  DM_PAPERSIZE,     DM_PAPERLENGTH,  DM_PAPERWIDTH, DM_SCALE,
    DM_COPIES,       DM_DEFAULTSOURCE, DM_PRINTQUALITY, DM_COLOR,      DM_DUPLEX,
    DM_YRESOLUTION,  DM_TTOPTION,      DM_COLLATE,      DM_FORMNAME,   DM_LOGPIXELS,
    DM_PANNINGWIDTH, DM_PANNINGHEIGHT};

// These are positions in kFieldBits, not flag values: DM_PAPERSIZE is entry 1, DM_SCALE entry 4
// and DM_DEFAULTSOURCE entry 6, so reordering the table would move them.
constexpr int kScaleBit = 4;
constexpr int kPaperBit = 1;
constexpr int kBinBit = 6;

[[noreturn]] void internalError(const char* what) {
    throw std::logic_error(std::string("MvPrinters: ") + what);
}

// A function-local static, empty until SetPrinterLookObserver; it is called after every look,
// whether that look was taken at once or by a worker, and whether its answer was applied or was
// stale.
std::function<void()>& lookObserver() {
    static std::function<void()> observer;
    return observer;
}

} // namespace

void SetPrinterLookObserver(std::function<void()> observer) {
    lookObserver() = std::move(observer);
}

// What the worker shares with the printer object, which may go before the worker ends.
struct TMvPrinter::BackgroundLook {
    std::mutex mutex;
    std::condition_variable ended;
    // Guarded by mutex; set by the worker as its last change and waited for by StopLook through
    // ended.
    bool done = false;
    QObject* receiver = nullptr; // told when done; null once the printer object goes
    // Passed to the fetcher; StopLook sets it to 1 so that a worker still asking the server gives
    // up.
    std::atomic<int> cancelled{0};
    // m_looks when the look started; FinishLook applies the answer only if no other look has been
    // taken since.
    std::uint64_t generation = 0;
    std::unique_ptr<PrinterListing> listing;
    std::exception_ptr error;
};

// When the first look throws PrinterSystemError, the built-in printers stand in, m_systemProblem
// keeps the message, and ports are not remembered, because the system could not be asked.
TMvPrinter::TMvPrinter(std::unique_ptr<PrinterPlatform> platform)
    : m_platform(std::move(platform)) {
    std::optional<TMvAllPrintersInfo> first =
        TakeSnapshot([this] { return m_platform->printers(); });
    m_snapshot = first ? std::move(*first) : TMvAllPrintersInfo(m_platform->builtInPrinters());
    if (m_systemProblem.isEmpty())
        RememberPorts();
    // Owns the state-change connection and receives the worker's posted FinishLook calls, so
    // resetting it drops both.
    m_hook = std::make_unique<QObject>();
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Only a return to the program can follow a change of the system's printers; the first
        // activation comes right after the list was taken.
        QObject::connect(app, &QGuiApplication::applicationStateChanged, m_hook.get(),
                         [this, away = false](Qt::ApplicationState state) mutable {
                             if (state != Qt::ApplicationActive) {
                                 away = true;
                             } else if (away) {
                                 away = false;
                                 mivo::guarded(nullptr, [this] { LookAgainLater(); });
                             }
                         });
    }
}

// The worker is stopped first so it can no longer post to m_hook; resetting m_hook then drops any
// FinishLook already queued before an open job is dropped.
TMvPrinter::~TMvPrinter() {
    StopLook();
    m_hook.reset();
    if (m_job)
        m_job->abort();
}

// A success clears the recorded problem and allows a later failure to be reported again;
// PrinterSystemError is recorded and turned into nullopt, and any other exception propagates to
// the caller.
std::optional<TMvAllPrintersInfo>
TMvPrinter::TakeSnapshot(const std::function<std::vector<PrinterEntry>()>& list) {
    try {
        TMvAllPrintersInfo fresh(list());
        m_systemProblem.clear();
        m_problemReported = false;
        return fresh;
    } catch (const PrinterSystemError& e) {
        m_systemProblem = QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

// Gives each recorded problem once; later calls return an empty string until a successful look and
// a new failure.
QString TMvPrinter::TakeSystemProblem() {
    if (m_systemProblem.isEmpty() || m_problemReported)
        return {};
    m_problemReported = true;
    return m_systemProblem;
}

// Throws when no entry is visible, and also drops the capability cache so that it reloads once
// printers return.
void TMvPrinter::CheckNoPrinter() {
    for (int i = 0; i < m_snapshot.Count(); ++i)
        if (m_snapshot.Visible(i))
            return;
    m_cachedIndex = -1;
    throw EMvPrinterNoPrinter("TMvPrinter.CheckNoPrinter: No Printer");
}

// An empty default name matches nothing, and a hidden printer can still be the system default.
// With entries [A hidden, B visible] and no default, the result is 1; it is -1 only when nothing
// matches and nothing is visible.
int TMvPrinter::DefaultPlatformIndex() {
    const QString name = m_platform->defaultPrinter();
    for (int i = 0; i < m_snapshot.Count(); ++i)
        if (m_snapshot.Name(i) == name && !name.isEmpty())
            return i;
    // Without a system default the first visible printer stands in for it.
    for (int i = 0; i < m_snapshot.Count(); ++i)
        if (m_snapshot.Visible(i))
            return i;
    return -1;
}

// Also re-resolves an index that is past the end of a snapshot that has shrunk; the live settings
// belonged to the old printer, so they go with it.
int TMvPrinter::PlatformIndex() {
    if (m_platformIndex == -1 || m_platformIndex >= m_snapshot.Count()) {
        m_platformIndex = DefaultPlatformIndex();
        m_liveMode.reset();
    }
    return m_platformIndex;
}

const QString& TMvPrinter::CurrentName() {
    const int p = PlatformIndex();
    if (p < 0)
        internalError("no current printer");
    return m_snapshot.Name(p);
}

// Fetched once per current printer and kept until SetIndex, SetDevice or a changed snapshot
// replaces or drops it.
const DeviceMode& TMvPrinter::LiveDeviceMode() {
    if (!m_liveMode)
        m_liveMode = m_platform->defaultDeviceMode(CurrentName());
    return *m_liveMode;
}

DeviceMode TMvPrinter::CurrentDeviceMode() {
    CheckNoPrinter();
    return LiveDeviceMode();
}

// Replaces the printer and its settings directly; the capability cache and the settings copy stay
// as they were until Refresh reloads them.
void TMvPrinter::SetDevice(int platformIndex, const DeviceMode& mode) {
    if (platformIndex < 0 || platformIndex >= m_snapshot.Count())
        internalError("device outside the printer list");
    m_platformIndex = platformIndex;
    m_liveMode = mode;
    m_vanished.clear();
}

// Once the current printer has gone from the list, resolution, geometry and BeginDoc refuse until
// SetIndex or SetDevice chooses a printer again.
void TMvPrinter::CheckVanished() const {
    if (!m_vanished.isEmpty())
        throw PrinterSystemError(
            QStringLiteral("プリンタ「%1」が見つかりません。削除されたか名前が変わった可能性があり"
                           "ます。「セットするプリンタを登録」で印刷するプリンタを選んでください")
                .arg(m_vanished)
                .toStdString());
}

void TMvPrinter::LoadDeviceMode() {
    m_deviceModeCopy = LiveDeviceMode();
}

void TMvPrinter::DiscardDeviceMode() {
    m_deviceModeCopy.reset();
}

// The copy is taken lazily from the live settings and dropped by SetIndex, Refresh and
// ApplySnapshot, so queries may answer from settings older than a SetDevice.
const DeviceMode& TMvPrinter::DeviceModeCopy() {
    if (!m_deviceModeCopy)
        LoadDeviceMode();
    return *m_deviceModeCopy;
}

// Turns the platform index into a visible index: the first entry bearing the current name, minus
// the hidden entries before it. With [A visible, B hidden, C visible] and C current, r = 2 and
// hiddenBefore = 1, which gives 1.
int TMvPrinter::GetIndex() {
    CheckNoPrinter();
    const int p = PlatformIndex();
    if (p == -1)
        return -1;
    if (p < m_snapshot.Count() && !m_snapshot.Visible(p))
        throw EMvPrinterIllegalIndex("TMvPrinter.GetIndex: Printers.PrinterIndex is Illegal");
    const QString name = m_snapshot.Name(p);
    int r = -1;
    for (int i = 0; i < m_snapshot.Count(); ++i) {
        if (m_snapshot.Name(i) == name) {
            r = i;
            break;
        }
    }
    if (r < 0)
        internalError("the current printer is not in the printer list");
    int hiddenBefore = 0;
    for (int i = 0; i < r; ++i)
        if (!m_snapshot.Visible(i))
            ++hiddenBefore;
    return r - hiddenBefore;
}

void TMvPrinter::SetIndex(int index) {
    CheckNoPrinter();
    m_vanished.clear(); // a printer is chosen anew
    if (index < -1)
        throw EMVPrinterRangeError("TMvPrinter.SetIndex: Index is out of Range");
    // -2 matches no allowed index, so a hidden current printer never takes the early return.
    int current = -2;
    try {
        current = GetIndex();
    } catch (const EMvPrinterIllegalIndex&) {
        // A hidden current printer equals no visible index: select the asked one, or the
        // program could never leave a hidden default printer.
    }
    if (index == current)
        return;

    int target = -1;
    if (index == -1) {
        target = DefaultPlatformIndex();
    } else {
        // Counts only visible entries: with [A visible, B hidden, C visible], index 1 reaches
        // target 2.
        int visible = 0;
        for (int i = 0; i < m_snapshot.Count(); ++i) {
            if (!m_snapshot.Visible(i))
                continue;
            if (visible == index) {
                target = i;
                break;
            }
            ++visible;
        }
        if (target < 0)
            throw EMVPrinterRangeError("TMvPrinter.SetIndex: Index is out of Range");
    }

    // The printer starts from its default document settings; fetched before switching so that
    // a printer that cannot be asked leaves the old one in force.
    DeviceMode defaults = m_platform->defaultDeviceMode(m_snapshot.Name(target));
    m_platformIndex = target;
    m_liveMode = defaults;

    // Forces a reload even when target equals the old platform index. The copy that
    // UpdateCapabilities loads from the new settings is then dropped, and the next query loads it
    // again from the same settings.
    m_cachedIndex = -1;
    UpdateCapabilities();
    DiscardDeviceMode();
}

// Packs the driver's flags into bits by their place in kFieldBits: fields 0x203 (orientation,
// paper size, default source) gives bits 0, 1 and 6, which is 0x43.
std::uint32_t TMvPrinter::GetSupportedFields() {
    CheckNoPrinter();
    const std::uint32_t fields = DeviceModeCopy().fields;
    std::uint32_t set = 0;
    for (std::size_t bit = 0; bit < kFieldBits.size(); ++bit)
        if (fields & kFieldBits[bit])
            set |= 1u << bit;
    return set;
}

void TMvPrinter::CheckSupported(int bit, const char* message) {
    if ((GetSupportedFields() & (1u << bit)) == 0)
        throw EMvPrinterNotSupported(message);
}

// Cached per platform index. GetSupportedFields runs first so that a failure there comes before
// the old lists are cleared; a flag is set only for a non-empty driver list, and an empty list
// later surfaces as EMvPrinterNoInfo.
void TMvPrinter::UpdateCapabilities() {
    const int p = PlatformIndex();
    if (p == m_cachedIndex)
        return;
    m_cachedIndex = p;
    try {
        GetSupportedFields();
        m_capabilities = 0;
        const QString& name = CurrentName();

        m_paperCodes.clear();
        m_paperNames.clear();
        const std::vector<Capability> papers = m_platform->papers(name);
        if (!papers.empty()) {
            m_capabilities |= kPaperFlag;
            for (const Capability& c : papers) {
                m_paperCodes.push_back(c.code);
                m_paperNames.append(c.name);
            }
        }

        m_binCodes.clear();
        m_binNames.clear();
        const std::vector<Capability> bins = m_platform->bins(name);
        if (!bins.empty()) {
            m_capabilities |= kBinFlag;
            for (const Capability& c : bins) {
                m_binCodes.push_back(c.code);
                m_binNames.append(c.name);
            }
        }
    } catch (...) {
        // Half-loaded lists must not pass for the current printer's.
        m_cachedIndex = -1;
        m_capabilities = 0;
        throw;
    }
}

// Drops the settings copy and the cache together, so both reload for the current printer.
void TMvPrinter::Refresh() {
    DiscardDeviceMode();
    m_cachedIndex = -1;
    UpdateCapabilities();
}

// Rebuilt into a member on each call; the returned reference holds until the next call.
const QStringList& TMvPrinter::GetPrinterNames() {
    CheckNoPrinter();
    m_printerNames.clear();
    for (int i = 0; i < m_snapshot.Count(); ++i)
        if (m_snapshot.Visible(i))
            m_printerNames.append(m_snapshot.Name(i));
    return m_printerNames;
}

std::int16_t TMvPrinter::GetPaperSizeNumber() {
    CheckNoPrinter();
    CheckSupported(kPaperBit, "TMvPrinter.GetPaperSizeNumber: PaperSize is not Supported");
    return DeviceModeCopy().paperSize;
}

std::int16_t TMvPrinter::GetBinNumber() {
    CheckNoPrinter();
    CheckSupported(kBinBit, "TMvPrinter.GetBinNumber: Bin is not Supported");
    return DeviceModeCopy().defaultSource;
}

const QStringList& TMvPrinter::GetPaperSizeNames() {
    CheckNoPrinter();
    CheckSupported(kPaperBit, "TMvPrinter.GetPaperSizeNames: PaperSize is not Supported");
    UpdateCapabilities();
    if (!(m_capabilities & kPaperFlag))
        throw EMvPrinterNoInfo("TMvPrinter.GetPaperSizeNames: No Papersize Info Available");
    return m_paperNames;
}

int TMvPrinter::GetPaperSizeIndex() {
    CheckNoPrinter();
    CheckSupported(kPaperBit, "TMvPrinter.GetPaperSizeIndex: PaperSize is not Supported");
    // A negative int16 code reads as its uint16 value (-1 becomes 65535) before it is compared
    // with the driver's codes; the first match wins.
    const auto code = static_cast<std::uint16_t>(GetPaperSizeNumber());
    UpdateCapabilities();
    if (!(m_capabilities & kPaperFlag))
        throw EMvPrinterNoInfo("TMvPrinter.GetPaperSizeIndex: No Papersize Info Available");
    for (std::size_t i = 0; i < m_paperCodes.size(); ++i)
        if (m_paperCodes[i] == code)
            return static_cast<int>(i);
    throw EMVPrinterPaperSizeError("TMvPrinter.GetPaperSizeIndex: Cannot Get Paper Index");
}

const QStringList& TMvPrinter::GetBinNames() {
    CheckNoPrinter();
    CheckSupported(kBinBit, "TMvPrinter.GetBinNames: Bin is not Supported");
    UpdateCapabilities();
    if (!(m_capabilities & kBinFlag))
        throw EMvPrinterNoInfo("TMvPrinter.GetBinNames: No Bin Info Available");
    return m_binNames;
}

int TMvPrinter::GetBinIndex() {
    CheckNoPrinter();
    CheckSupported(kBinBit, "TMvPrinter.GetBinIndex: Bin is not Supported");
    const auto code = static_cast<std::uint16_t>(GetBinNumber());
    UpdateCapabilities();
    if (!(m_capabilities & kBinFlag))
        throw EMvPrinterNoInfo("TMvPrinter.GetBinIndex: No Bin Info Available");
    // The last match wins here, unlike paper sizes: drivers list a source twice under one code.
    int found = -1;
    // With codes [7, 15, 7] and code 7 the result is 2.
    for (std::size_t i = 0; i < m_binCodes.size(); ++i)
        if (m_binCodes[i] == code)
            found = static_cast<int>(i);
    if (found < 0)
        throw EMvPrinterBinError("TMvPrinter.GetBinIndex: Cannot Get Bin Index");
    return found;
}

void TMvPrinter::GetResolution(int& x, int& y) {
    CheckNoPrinter();
    CheckVanished();
    // Uses the live settings rather than the copy, so a SetDevice takes effect here without a
    // Refresh; the same holds for GetPageGeometry.
    const Resolution r = m_platform->resolution(CurrentName(), LiveDeviceMode());
    x = r.x;
    y = r.y;
}

mvprn::PageGeometry TMvPrinter::GetPageGeometry() {
    CheckNoPrinter();
    CheckVanished();
    return m_platform->pageGeometry(CurrentName(), LiveDeviceMode());
}

std::int16_t TMvPrinter::GetScale() {
    CheckNoPrinter();
    // An unsupported scale reads as 100 percent instead of throwing, unlike paper and bin.
    if ((GetSupportedFields() & (1u << kScaleBit)) == 0)
        return 100;
    return DeviceModeCopy().scale;
}

void TMvPrinter::BeginDoc(const QString& title) {
    if (m_job)
        throw std::runtime_error("TMvPrinter.BeginDoc: Printing in progress");
    CheckNoPrinter();
    CheckVanished();
    // Cleared before startJob so that a start that throws leaves no delivery from an earlier job
    // to be read.
    m_platform->lastDelivery.reset();
    m_job = m_platform->startJob(CurrentName(), LiveDeviceMode(), title);
}

void TMvPrinter::AbortDoc() {
    if (!m_job)
        return;
    // m_job is emptied first, so the object takes a new BeginDoc whatever abort does.
    std::unique_ptr<PageJob> job = std::move(m_job);
    job->abort();
}

void TMvPrinter::EndDoc() {
    if (!m_job)
        throw std::runtime_error("TMvPrinter.EndDoc: Printer is not currently printing");
    // The job is over whatever finish() says: a failed delivery has delivered nothing.
    std::unique_ptr<PageJob> job = std::move(m_job);
    // Left empty when finish throws; submitPdf sets it only on delivery.
    m_platform->lastDelivery.reset();
    job->finish();
}

void TMvPrinter::NewPage() {
    if (!m_job)
        throw std::runtime_error("TMvPrinter.NewPage: Printer is not currently printing");
    m_job->newPage();
}

// Null outside BeginDoc and EndDoc.
QPainter* TMvPrinter::GetCanvas() {
    return m_job ? m_job->painter() : nullptr;
}

// Removes duplicates and keeps the first occurrence's order; an exception from the platform leaves
// m_ports empty.
const QStringList& TMvPrinter::GetPorts() {
    m_ports.clear();
    for (const QString& port : m_platform->ports())
        if (!m_ports.contains(port))
            m_ports.append(port);
    return m_ports;
}

void TMvPrinter::SystemSettingsChanged() {
    // Makes any worker answer started before this call stale.
    ++m_looks;
    // The print system cannot be asked now: keep what we know.
    if (std::optional<TMvAllPrintersInfo> fresh =
            TakeSnapshot([this] { return m_platform->relistPrinters(); }))
        ApplySnapshot(std::move(*fresh));
}

void TMvPrinter::LookAgainLater() {
    if (m_look)
        return; // its answer is as fresh as another's would be
    // A platform without a fetcher is asked at once on this thread, and the observer is told right
    // away.
    ListingFetcher fetch = m_platform->relistFetcher();
    if (!fetch) {
        SystemSettingsChanged();
        if (lookObserver())
            lookObserver()();
        return;
    }
    // Shared with the worker, which keeps it alive even if the printer object goes first.
    auto look = std::make_shared<BackgroundLook>();
    look->receiver = m_hook.get();
    look->generation = m_looks;
    m_lookThread = std::thread([look, fetch = std::move(fetch), this] {
        std::unique_ptr<PrinterListing> listing;
        std::exception_ptr error;
        try {
            // Any exception is kept and rethrown on the window's thread in FinishLook, where
            // TakeSnapshot can record it.
            listing = fetch(look->cancelled);
        } catch (...) {
            error = std::current_exception();
        }
        const std::lock_guard lock(look->mutex);
        look->listing = std::move(listing);
        look->error = error;
        look->done = true;
        // Posted while the printer object cannot go: it nulls the receiver under this lock,
        // and its posted calls go with the receiver.
        if (look->receiver)
            QMetaObject::invokeMethod(
                look->receiver, [this] { mivo::guarded(nullptr, [this] { FinishLook(); }); },
                Qt::QueuedConnection);
        // Called after done is set, so StopLook's wait wakes with its predicate true.
        look->ended.notify_all();
    });
    m_look = std::move(look); // its answer is applied on this thread, after this returns
}

void TMvPrinter::FinishLook() {
    // Runs on the window's thread through the queued call; m_look is emptied so that another look
    // can start.
    const std::shared_ptr<BackgroundLook> look = std::move(m_look);
    m_lookThread.join(); // done: it ends right after telling us
    // A synchronous look since this one started has raised m_looks, so this answer is stale and is
    // dropped.
    if (look->generation == m_looks) {
        ++m_looks;
        std::optional<TMvAllPrintersInfo> fresh =
            TakeSnapshot([this, &look]() -> std::vector<PrinterEntry> {
                // Rethrown inside TakeSnapshot, so a PrinterSystemError becomes the recorded
                // problem and the snapshot stays as it was.
                if (look->error)
                    std::rethrow_exception(look->error);
                return m_platform->adoptListing(std::move(look->listing));
            });
        if (fresh)
            ApplySnapshot(std::move(*fresh));
    }
    if (lookObserver())
        lookObserver()();
}

// Program end while a worker still waits for the server: it is told to give up and waited for
// a moment; one that still waits is left to end on its own, sharing nothing that goes.
void TMvPrinter::StopLook() {
    if (!m_look)
        return;
    std::unique_lock lock(m_look->mutex);
    // After this, under the lock, the worker posts nothing; it can only be done or not yet done.
    m_look->receiver = nullptr;
    m_look->cancelled = 1;
    // Waits at most one second for done.
    const bool ended =
        m_look->ended.wait_for(lock, std::chrono::seconds(1), [this] { return m_look->done; });
    lock.unlock();
    if (ended)
        m_lookThread.join();
    else
        m_lookThread.detach();
    m_look.reset();
}

void TMvPrinter::ApplySnapshot(TMvAllPrintersInfo fresh) {
    // The same printers: only the ports are compared, and OnPrintersChange fires only when they
    // differ.
    if (fresh.SameAs(m_snapshot)) {
        const QStringList before = m_ports;
        GetPorts();
        if (before != m_ports && OnPrintersChange)
            OnPrintersChange(*this);
        return;
    }

    // The printers changed. The current printer stays current (with its settings) when it is
    // still there, so that what the window shows is what prints; otherwise the default takes over.
    const QString current = (m_platformIndex >= 0 && m_platformIndex < m_snapshot.Count())
                                ? m_snapshot.Name(m_platformIndex)
                                : QString();
    m_snapshot = std::move(fresh);
    int kept = -1;
    for (int i = 0; i < m_snapshot.Count() && !current.isEmpty(); ++i) {
        if (m_snapshot.Name(i) == current) {
            kept = i;
            break;
        }
    }
    // -1 when the printer is gone, so PlatformIndex resolves the default lazily on next use.
    m_platformIndex = kept;
    if (kept < 0) {
        m_liveMode.reset();
        // Printing on whatever printer took its place would move the slip silently.
        if (!current.isEmpty())
            m_vanished = current;
    }
    // Indexes may have shifted, so the cache and the settings copy are rebuilt from the new
    // snapshot.
    m_cachedIndex = -1;
    DiscardDeviceMode();
    RememberPorts();
    if (OnPrintersChange)
        OnPrintersChange(*this);
}

// The port list a later look compares with; without it the first look would always differ.
void TMvPrinter::RememberPorts() {
    try {
        GetPorts();
    } catch (const PrinterSystemError&) {
        m_ports.clear();
    }
}

namespace {
// Empty until SharedMvPrinter or SetSharedMvPrinterPlatform fills it.
std::unique_ptr<TMvPrinter>& sharedPrinter() {
    static std::unique_ptr<TMvPrinter> printer;
    return printer;
}
} // namespace

// Built on first use over the CUPS platform wrapped in the PDF destination.
TMvPrinter& SharedMvPrinter() {
    auto& printer = sharedPrinter();
    if (!printer)
        printer = std::make_unique<TMvPrinter>(
            std::make_unique<PdfDestinationPlatform>(makeCupsPlatform()));
    return *printer;
}

void SetSharedMvPrinterPlatform(std::unique_ptr<PrinterPlatform> platform) {
    // The old object is destroyed before the new one is built, so its worker is stopped and its
    // job dropped first.
    sharedPrinter().reset();
    sharedPrinter() = std::make_unique<TMvPrinter>(std::move(platform));
}

// The next SharedMvPrinter call builds the default object again.
void ReleaseSharedMvPrinter() {
    sharedPrinter().reset();
}
