#include "printer/cups_platform.h"

#include "cups_library.h"
#include "cups_paper.h"
#include "printer/ppd_reader.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mvprn {
namespace {

using namespace queue_paper;

CupsTimeouts& timeouts() {
    static CupsTimeouts t;
    return t;
}

QString lastCupsError() {
    return QString::fromUtf8(cupsLastErrorString());
}

[[noreturn]] void fail(const QString& text) {
    throw PrinterSystemError(text.toStdString());
}

bool failed(ipp_status_t status) {
    return status > IPP_STATUS_OK_EVENTS_COMPLETE;
}

struct HttpCloser {
    void operator()(http_t* h) const { httpClose(h); }
};
using Http = std::unique_ptr<http_t, HttpCloser>;

struct DestFree {
    void operator()(cups_dest_t* d) const { cupsFreeDests(1, d); }
};
using Dest = std::unique_ptr<cups_dest_t, DestFree>;

struct InfoFree {
    void operator()(cups_dinfo_t* i) const { cupsFreeDestInfo(i); }
};
using DestInfo = std::unique_ptr<cups_dinfo_t, InfoFree>;

// cancel, when given, is read by libcups as a plain int while it waits for the connection.
Http openConnection(int connectMs, const std::atomic<int>* cancel = nullptr) {
    static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free);
    http_t* h =
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, connectMs,
                     const_cast<int*>(reinterpret_cast<const volatile int*>(cancel)));
    // Said as what the user can do; where the program looked, and the library's own words,
    // only as the detail for whoever sets the machine up.
    if (!h)
        fail(QStringLiteral("印刷サーバーが応答しません。印刷サーバー (CUPS) を起動するか、"
                            "パソコンのプリンタの設定を確かめてから、もう一度印刷してください。\n"
                            "(詳細: %1 に接続できません: %2)")
                 .arg(QString::fromUtf8(cupsServer()), lastCupsError()));
    return Http(h);
}

Http connectToServer() {
    Http h = openConnection(timeouts().connectMs);
    // A server that accepts the connection and then stalls must not freeze the program.
    httpSetTimeout(h.get(), timeouts().requestSeconds, nullptr, nullptr);
    return h;
}

QString noSuchPrinter(const QString& name) {
    return QStringLiteral("プリンタ「%1」が見つかりません。削除された可能性があります (%2)")
        .arg(name, lastCupsError());
}

Dest namedDest(http_t* http, const QString& name) {
    cups_dest_t* d = cupsGetNamedDest(http, name.toUtf8().constData(), nullptr);
    if (!d)
        fail(noSuchPrinter(name));
    return Dest(d);
}

DestInfo destInfo(http_t* http, cups_dest_t* dest, const QString& name) {
    cups_dinfo_t* info = cupsCopyDestInfo(http, dest);
    if (!info && cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND)
        fail(noSuchPrinter(name));
    if (!info)
        fail(
            QStringLiteral("プリンタ「%1」の情報を取得できません (%2)").arg(name, lastCupsError()));
    return DestInfo(info);
}

// The PPD the server keeps for a driver queue; nothing for a queue without one. A PPD is a few
// megabytes at most: only the start of a larger answer is read.
std::optional<QByteArray> downloadPpd(http_t* http, const QString& printer) {
    constexpr qint64 kMaxPpdBytes = 64 << 20;
    QTemporaryFile file;
    if (!file.open())
        return std::nullopt;
    const QByteArray resource = "/printers/" + QUrl::toPercentEncoding(printer) + ".ppd";
    if (cupsGetFd(http, resource.constData(), file.handle()) != HTTP_STATUS_OK)
        return std::nullopt;
    file.seek(0);
    return file.read(kMaxPpdBytes);
}

// Reads what the printer offers: one request for the printer's information, one for its PPD.
Details readDetails(http_t* http, Dest dest, const QString& printer) {
    DestInfo info = destInfo(http, dest.get(), printer);
    http_t* h = http;
    cups_dest_t* d = dest.get();
    cups_dinfo_t* i = info.get();

    Details out;
    // The server lists each size once (naming a size without borders "..._borderless").
    const int mediaCount = cupsGetDestMediaCount(h, d, i, CUPS_MEDIA_FLAGS_DEFAULT);
    for (int k = 0; k < mediaCount; ++k) {
        cups_size_t size{};
        if (!cupsGetDestMediaByIndex(h, d, i, k, CUPS_MEDIA_FLAGS_DEFAULT, &size))
            continue;
        const std::string keyword = jobKeyword(size.media);
        out.media.push_back({keyword, readableMediaName(keyword, size), size});
    }

    Options user;
    readLpoptions(d->name, user);
    // The queue's own default paper, matched by keyword, else by size. The server's default
    // for its jobs is among the queue's options unless the user's hides it.
    std::string defaultKeyword;
    const char* serverMedia =
        user.get("media") ? nullptr : cupsGetOption("media", d->num_options, d->options);
    if (serverMedia)
        defaultKeyword = serverMedia;
    else if (ipp_attribute_t* a = cupsFindDestDefault(h, d, i, "media"))
        defaultKeyword = ippGetString(a, 0, nullptr) ? ippGetString(a, 0, nullptr) : "";
    defaultKeyword = jobKeyword(defaultKeyword);
    bool haveDefault = readDefaultSize(h, d, i, out.defaultSize);
    const std::optional<QByteArray> ppd = downloadPpd(h, printer);
    const std::string_view ppdText =
        ppd ? std::string_view(ppd->constData(), std::size_t(ppd->size())) : std::string_view();
    const std::optional<PpdPaper> queuePaper = ppd ? ppdDefaultPaper(ppdText) : std::nullopt;
    if (queuePaper && !serverMedia &&
        (!haveDefault || !sameSize(out.defaultSize, cupsSize(*queuePaper)))) {
        // A job that names no paper gets the PPD's default from the driver, also where the
        // server cannot name it (a custom size reads "unknown" and then some other size).
        out.defaultSize = cupsSize(*queuePaper);
        haveDefault = true;
        const pwg_media_t* pwg = pwgMediaForPPD(queuePaper->name.c_str());
        defaultKeyword = pwg && queuePaper->name.rfind("Custom.", 0) != 0 ? pwg->pwg : "";
    }
    if (!haveDefault && defaultKeyword.empty()) {
        // A queue that names no paper at all (a raw queue) gets the page every job is built on
        // then, and the paper box shows that page instead of nothing.
        const PageGeometry page;
        out.defaultSize = cups_size_t{};
        out.defaultSize.width = static_cast<int>(page.paperMm.width() * 100 + 0.5);
        out.defaultSize.length = static_cast<int>(page.paperMm.height() * 100 + 0.5);
        haveDefault = true;
    }
    for (std::size_t k = 0; k < out.media.size() && out.defaultMedia < 0; ++k)
        if (!defaultKeyword.empty() && out.media[k].keyword == defaultKeyword)
            out.defaultMedia = static_cast<int>(k);
    for (std::size_t k = 0; k < out.media.size() && out.defaultMedia < 0 && haveDefault; ++k)
        if (sameSize(out.media[k].size, out.defaultSize))
            out.defaultMedia = static_cast<int>(k);
    if (out.defaultMedia >= 0 && !haveDefault) {
        out.defaultSize = out.media[static_cast<std::size_t>(out.defaultMedia)].size;
    } else if (out.defaultMedia < 0 && haveDefault) {
        // A size the list lacks (a custom default): listed so that the box shows what is in
        // force; never sent, the queue uses it anyway. Named as the standard size it is, if any.
        std::string named = defaultKeyword;
        if (!pwgMediaForPWG(named.c_str()))
            if (const pwg_media_t* pwg =
                    pwgMediaForSize(out.defaultSize.width, out.defaultSize.length))
                named = pwg->pwg;
        out.media.push_back(
            {std::string(), readableMediaName(named, out.defaultSize), out.defaultSize});
        out.defaultMedia = static_cast<int>(out.media.size() - 1);
    }
    takeUserPaper(user, ppdText, out);

    std::string defaultSource;
    const char* serverSource = user.get("media-source")
                                   ? nullptr
                                   : cupsGetOption("media-source", d->num_options, d->options);
    out.sourcesFromPpd = ppd.has_value();
    if (ppd) {
        readPpdSlots(ppdText, out.sources, defaultSource);
        // A default source the administrator set as an IPP keyword names one of the PPD's slots.
        if (const char* v = serverSource) {
            for (const Details::Source& s : out.sources)
                if (sameName(s.keyword, v))
                    defaultSource = s.keyword;
        }
    } else {
        if (ipp_attribute_t* a = cupsFindDestSupported(h, d, i, "media-source")) {
            for (int k = 0; k < ippGetCount(a); ++k) {
                const char* value = ippGetString(a, k, nullptr);
                if (!value)
                    continue;
                const char* name = cupsLocalizeDestValue(h, d, i, "media-source", value);
                out.sources.push_back({value, QString::fromUtf8(name ? name : value)});
            }
        }
        if (serverSource)
            defaultSource = serverSource;
        else if (ipp_attribute_t* a = cupsFindDestDefault(h, d, i, "media-source"))
            defaultSource = ippGetString(a, 0, nullptr) ? ippGetString(a, 0, nullptr) : "";
    }
    for (std::size_t k = 0; k < out.sources.size(); ++k)
        if (out.sources[k].keyword == defaultSource)
            out.defaultSource = static_cast<int>(k);
    takeUserTray(user, out);

    if (ipp_attribute_t* a = cupsFindDestDefault(h, d, i, "printer-resolution")) {
        int y = 0;
        ipp_res_t units = IPP_RES_PER_INCH;
        int x = ippGetResolution(a, 0, &y, &units);
        if (units == IPP_RES_PER_CM) {
            x = static_cast<int>(x * 2.54 + 0.5);
            y = static_cast<int>(y * 2.54 + 0.5);
        }
        if (x > 0 && y > 0)
            out.resolution = {x, y};
    }
    out.dest.reset(dest.release(), DestFree{});
    out.info.reset(info.release(), InfoFree{});
    return out;
}

// The server's own default printer, asked directly: cupsGetDefault2 would answer the user's
// choice again. Empty when the server has none or does not say.
std::string serverDefault(http_t* http) {
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_DEFAULT);
    static const char* const kWanted[] = {"printer-name"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr,
                  kWanted);
    std::string name;
    if (ipp_t* response = cupsDoRequest(http, request, "/")) {
        if (ipp_attribute_t* a = ippFindAttribute(response, "printer-name", IPP_TAG_NAME))
            if (const char* v = ippGetString(a, 0, nullptr))
                name = v;
        ippDelete(response);
    }
    return name;
}

// libcups marks the default printer as the user chose it (LPDEST, PRINTER, the lpoptions
// default), and marks none when that choice names a printer the server does not list: then the
// server's default is the system default, as it would be without the choice. A choice of an
// instance (lpoptions' "printer/instance") marks the printer itself as well.
void markDefault(http_t* http, cups_dest_t* dests, int n) {
    const cups_dest_t* chosen = nullptr;
    for (int i = 0; i < n && !chosen; ++i)
        if (dests[i].is_default)
            chosen = &dests[i];
    const std::string name = chosen ? std::string(chosen->name) : serverDefault(http);
    if (chosen && !chosen->instance)
        return;
    for (int i = 0; i < n; ++i)
        if (!dests[i].instance && name == dests[i].name)
            dests[i].is_default = 1;
}

int getDests(http_t* http, cups_dest_t** dests) {
    *dests = nullptr;
    const int n = cupsGetDests2(http, dests);
    if (n == 0 && failed(cupsLastError()) && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) {
        cupsFreeDests(n, *dests);
        *dests = nullptr;
        fail(QStringLiteral("印刷サーバーからプリンタの一覧を取得できません (%1)")
                 .arg(lastCupsError()));
    }
    markDefault(http, *dests, n);
    return n;
}

// The printers, and what the one start-up selects offers, read on a worker thread.
struct LookAhead {
    cups_dest_t* dests = nullptr;
    int count = 0;
    std::map<QString, Details> details;
    LookAhead() = default;
    LookAhead(const LookAhead&) = delete;
    LookAhead& operator=(const LookAhead&) = delete;
    ~LookAhead() {
        if (dests)
            cupsFreeDests(count, dests);
    }
};

std::future<std::unique_ptr<LookAhead>>& lookAhead() {
    static std::future<std::unique_ptr<LookAhead>> look;
    return look;
}

std::unique_ptr<LookAhead> lookAtServer(const std::string& server) {
    cupsSetServer(server.c_str()); // the server choice is kept per thread
    auto look = std::make_unique<LookAhead>();
    Http http = connectToServer();
    look->count = getDests(http.get(), &look->dests);
    // Start-up selects the default printer unless told otherwise, or the first without one.
    const cups_dest_t* pick = nullptr;
    for (int i = 0; i < look->count && !pick; ++i)
        if (look->dests[i].is_default && !look->dests[i].instance)
            pick = &look->dests[i];
    for (int i = 0; i < look->count && !pick; ++i)
        if (!look->dests[i].instance)
            pick = &look->dests[i];
    if (pick) {
        cups_dest_t* copy = nullptr;
        if (cupsCopyDest(const_cast<cups_dest_t*>(pick), 0, &copy) == 1 && copy) {
            const QString name = QString::fromUtf8(pick->name);
            try {
                look->details.emplace(name, readDetails(http.get(), Dest(copy), name));
            } catch (const PrinterSystemError&) {
                // Asked again when needed, so that the error reaches whoever asks.
            }
        }
    }
    return look;
}

// What a worker found at the server.
struct CupsListing : PrinterListing {
    cups_dest_t* dests = nullptr;
    int count = 0;
    CupsListing() = default;
    CupsListing(const CupsListing&) = delete;
    CupsListing& operator=(const CupsListing&) = delete;
    ~CupsListing() override {
        if (dests)
            cupsFreeDests(count, dests);
    }
};

// A worker's requests wait in short steps, each asking whether to go on: until the look is
// cancelled or its time is over.
constexpr double kPatienceSeconds = 0.1;
struct Patience {
    const std::atomic<int>* cancelled;
    std::chrono::steady_clock::time_point deadline;
};

int keepWaiting(http_t*, void* data) {
    const auto* p = static_cast<const Patience*>(data);
    return !p->cancelled->load() && std::chrono::steady_clock::now() < p->deadline ? 1 : 0;
}

// The options of a job: what the user chose differently from the queue's defaults, in the form
// the queue's driver receives it, and never any scaling of the page.
// Of the user's lpoptions only the default paper and tray are merged, as lp merges them, and
// only where the program keeps them: a paper or tray chosen in the program wins. The rest
// (number-up, fit-to-page, print-scaling, orientation …) would move or scale the texts off
// the form's boxes, and print-scaling=none is always the program's own.
int jobOptions(const Details& d, const DeviceMode& mode, cups_option_t** options) {
    int count = cupsAddOption("print-scaling", "none", 0, options);
    const int m = mode.paperSize - 1;
    const bool otherPaper = m >= 0 && m < static_cast<int>(d.media.size()) && m != d.defaultMedia;
    const Details::Media* media = nullptr;
    if (otherPaper && !d.media[static_cast<std::size_t>(m)].keyword.empty())
        media = &d.media[static_cast<std::size_t>(m)];
    const bool userPaper = !otherPaper && !d.userPaper.empty();
    const int b = mode.defaultSource - 1;
    const bool otherTray = b >= 0 && b < static_cast<int>(d.sources.size()) && b != d.defaultSource;
    const Details::Source* source = nullptr;
    if (otherTray)
        source = &d.sources[static_cast<std::size_t>(b)];
    else if (d.userTray)
        source = &d.sources[static_cast<std::size_t>(d.defaultSource)];

    if (source && !d.sourcesFromPpd) {
        // media-col replaces media, so it carries the page's size too.
        std::string col = "{media-source=" + source->keyword;
        if (media || userPaper) {
            const cups_size_t& size = media ? media->size : d.defaultSize;
            col += " media-size={x-dimension=" + std::to_string(size.width) +
                   " y-dimension=" + std::to_string(size.length) + "}";
        }
        col += "}";
        return cupsAddOption("media-col", col.c_str(), count, options);
    }
    if (media)
        count = cupsAddOption("media", media->keyword.c_str(), count, options);
    else if (userPaper)
        for (const auto& [name, value] : d.userPaper)
            count = cupsAddOption(name.c_str(), value.c_str(), count, options);
    if (source)
        count = cupsAddOption("InputSlot", source->keyword.c_str(), count, options);
    return count;
}

// Returns the server's id of the job it accepted.
// Whether the queue is stopped now (paused with cupsdisable or by its driver): a job waits
// there until someone starts it. A question that fails answers no: the job was taken.
bool queueIsStopped(http_t* http, const QString& printer) {
    cups_dest_t* d = cupsGetNamedDest(http, printer.toUtf8().constData(), nullptr);
    if (!d)
        return false;
    const Dest dest(d);
    const char* state = cupsGetOption("printer-state", d->num_options, d->options);
    return state && std::string_view(state) == "5"; // IPP_PSTATE_STOPPED
}

Delivery submitToQueue(const QString& printer, const Details& d, const DeviceMode& mode,
                       const QString& jobTitle, const QByteArray& pdf) {
    Http http = connectToServer();
    cups_dest_t* const dest = d.dest.get();
    cups_dinfo_t* const info = d.info.get();

    cups_option_t* options = nullptr;
    const int count = jobOptions(d, mode, &options);
    const QByteArray title = jobTitle.toUtf8();

    int jobId = 0;
    const ipp_status_t created =
        cupsCreateDestJob(http.get(), dest, info, &jobId, title.constData(), count, options);
    cupsFreeOptions(count, options);
    if (failed(created) || jobId <= 0) {
        if (created == IPP_STATUS_ERROR_NOT_FOUND)
            fail(noSuchPrinter(printer));
        fail(QStringLiteral("プリンタ「%1」が印刷ジョブを受け付けませんでした (%2)")
                 .arg(printer, lastCupsError()));
    }

    bool sent = cupsStartDestDocument(http.get(), dest, info, jobId, title.constData(),
                                      CUPS_FORMAT_PDF, 0, nullptr, 1) == HTTP_STATUS_CONTINUE;
    sent = sent && cupsWriteRequestData(http.get(), pdf.constData(),
                                        static_cast<size_t>(pdf.size())) == HTTP_STATUS_CONTINUE;
    const bool finished = sent && !failed(cupsFinishDestDocument(http.get(), dest, info));
    if (!finished) {
        const QString why = lastCupsError();
        // No half-submitted job may stay in the queue.
        try {
            Http again = connectToServer();
            cupsCancelDestJob(again.get(), dest, jobId);
        } catch (const PrinterSystemError&) {
            // The server is gone, and the unfinished job with it.
        }
        fail(QStringLiteral("プリンタ「%1」へ印刷データを送れませんでした (%2)").arg(printer, why));
    }
    return Delivery{printer, jobId, {}, queueIsStopped(http.get(), printer)};
}

class CupsPlatform : public PrinterPlatform {
public:
    ~CupsPlatform() override { freeDests(); }

    std::vector<PrinterEntry> printers() override {
        enumerate();
        m_portsPending = true;
        return listedPrinters(m_dests, m_count);
    }

    ListingFetcher relistFetcher() override {
        // The window does not wait for this look: it may take as long as a first one, and
        // gives up soon after it is cancelled.
        return [server = std::string(cupsServer()), encryption = cupsEncryption(),
                bounds = timeouts()](const std::atomic<int>& cancelled) {
            cupsSetServer(server.c_str()); // the server choice is kept per thread
            cupsSetEncryption(encryption);
            Http http = openConnection(bounds.connectMs, &cancelled);
            Patience patience{&cancelled,
                              std::chrono::steady_clock::now() +
                                  std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::duration<double>(bounds.requestSeconds))};
            httpSetTimeout(http.get(), kPatienceSeconds, keepWaiting, &patience);
            auto listing = std::make_unique<CupsListing>();
            listing->count = getDests(http.get(), &listing->dests);
            return std::unique_ptr<PrinterListing>(std::move(listing));
        };
    }

    std::vector<PrinterEntry> adoptListing(std::unique_ptr<PrinterListing> listing) override {
        auto& look = dynamic_cast<CupsListing&>(*listing);
        freeDests();
        m_dests = std::exchange(look.dests, nullptr);
        m_count = look.count;
        m_enumerated = true;
        m_portsPending = true;
        m_details.clear(); // a new look at the server: read each printer's offer anew
        return listedPrinters(m_dests, m_count);
    }

    std::vector<PrinterEntry> relistPrinters() override {
        // The window waits: short bounds, however the server behaves. libcups waits several
        // times within one listing, so a server that accepts and never answers still costs
        // two to three seconds.
        const CupsTimeouts patient = timeouts();
        timeouts() = {std::min(patient.connectMs, 500), std::min(patient.requestSeconds, 0.25)};
        try {
            std::vector<PrinterEntry> list = printers();
            timeouts() = patient;
            return list;
        } catch (...) {
            timeouts() = patient;
            throw;
        }
    }

    QString defaultPrinter() override {
        if (!m_enumerated) {
            try {
                enumerate();
            } catch (const PrinterSystemError&) {
                return {}; // a server that cannot be asked names no default
            }
        }
        for (int i = 0; i < m_count; ++i)
            if (m_dests[i].is_default && !m_dests[i].instance)
                return QString::fromUtf8(m_dests[i].name);
        return {};
    }

    QStringList ports() override {
        // The ports asked right after the printers belong to the same look at the server:
        // answered from that enumeration instead of a second one.
        if (!m_portsPending)
            enumerate();
        m_portsPending = false;
        QStringList list;
        for (int i = 0; i < m_count; ++i) {
            const cups_dest_t& d = m_dests[i];
            if (const char* uri = cupsGetOption("device-uri", d.num_options, d.options))
                list.append(QString::fromUtf8(uri));
        }
        return list;
    }

    DeviceMode defaultDeviceMode(const QString& printer) override {
        const Details& d = details(printer);
        DeviceMode mode;
        mode.fields =
            DM_ORIENTATION | DM_PAPERSIZE | DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_YRESOLUTION;
        mode.paperSize = static_cast<std::int16_t>(d.defaultMedia + 1);
        // 0 where the queue names no default source: then no source is sent.
        mode.defaultSource = static_cast<std::int16_t>(d.defaultSource + 1);
        return mode;
    }

    // Codes are positions in the server's lists, from 1.
    std::vector<Capability> papers(const QString& printer) override {
        std::vector<Capability> list;
        const Details& d = details(printer);
        for (std::size_t i = 0; i < d.media.size(); ++i)
            list.push_back({static_cast<std::uint16_t>(i + 1), d.media[i].name});
        return list;
    }

    std::vector<Capability> bins(const QString& printer) override {
        std::vector<Capability> list;
        const Details& d = details(printer);
        for (std::size_t i = 0; i < d.sources.size(); ++i)
            list.push_back({static_cast<std::uint16_t>(i + 1), d.sources[i].name});
        return list;
    }

    Resolution resolution(const QString& printer, const DeviceMode&) override {
        return details(printer).resolution;
    }

    PageGeometry pageGeometry(const QString& printer, const DeviceMode& mode) override {
        const Details& d = details(printer);
        const int m = mode.paperSize - 1;
        // The default paper with the borders the queue prints it with.
        cups_size_t s = d.defaultSize;
        if (m >= 0 && m < static_cast<int>(d.media.size()) && m != d.defaultMedia)
            s = d.media[static_cast<std::size_t>(m)].size;
        PageGeometry g;
        if (s.width > 0 && s.length > 0) {
            g.paperMm = QSizeF(s.width / 100.0, s.length / 100.0);
            g.marginsMm =
                QMarginsF(s.left / 100.0, s.top / 100.0, s.right / 100.0, s.bottom / 100.0);
        }
        g.dpi = d.resolution;
        g.orientation = mode.orientation;
        return g;
    }

    void submitPdf(const QString& printer, const DeviceMode& mode, const QString& title,
                   const QByteArray& pdf) override {
        lastDelivery.reset();
        lastDelivery = submitToQueue(printer, details(printer), mode, title, pdf);
    }

    std::map<int, JobState> jobStates() override {
        Http http = connectToServer();
        cups_job_t* jobs = nullptr;
        const int n = cupsGetJobs2(http.get(), &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
        if (n < 0)
            fail(QStringLiteral("印刷サーバーから印刷ジョブの状態を取得できません (%1)")
                     .arg(lastCupsError()));
        std::map<int, JobState> states;
        for (int i = 0; i < n; ++i) {
            const ipp_jstate_t s = jobs[i].state;
            states[jobs[i].id] = s == IPP_JSTATE_COMPLETED ? JobState::Printed
                                 : s == IPP_JSTATE_CANCELED || s == IPP_JSTATE_ABORTED
                                     ? JobState::Cancelled
                                     : JobState::Waiting;
        }
        cupsFreeJobs(n, jobs);
        return states;
    }

private:
    void freeDests() {
        if (m_dests)
            cupsFreeDests(m_count, m_dests);
        m_dests = nullptr;
        m_count = 0;
    }

    void enumerate() {
        if (lookAhead().valid()) {
            // The first look was taken while the program started; its failure is this one's.
            const std::unique_ptr<LookAhead> look = lookAhead().get();
            freeDests();
            m_dests = std::exchange(look->dests, nullptr);
            m_count = look->count;
            m_enumerated = true;
            m_details = std::move(look->details);
            return;
        }
        Http http = connectToServer();
        cups_dest_t* dests = nullptr;
        const int n = getDests(http.get(), &dests);
        freeDests();
        m_dests = dests;
        m_count = n;
        m_enumerated = true;
        m_details.clear(); // a new look at the server: read each printer's offer anew
    }

    // The printer's destination as the last enumeration gave it, which holds what a request
    // for the named destination would answer; null when that enumeration does not list it.
    Dest enumeratedDest(const QString& printer) const {
        const QByteArray name = printer.toUtf8();
        const cups_dest_t* d = cupsGetDest(name.constData(), nullptr, m_count, m_dests);
        if (!d)
            return nullptr;
        cups_dest_t* copy = nullptr;
        if (cupsCopyDest(const_cast<cups_dest_t*>(d), 0, &copy) != 1 || !copy)
            return nullptr;
        return Dest(copy);
    }

    const Details& details(const QString& printer) {
        auto found = m_details.find(printer);
        if (found != m_details.end())
            return found->second;

        Http http = connectToServer();
        Dest dest = enumeratedDest(printer);
        if (!dest)
            dest = namedDest(http.get(), printer);
        return m_details.emplace(printer, readDetails(http.get(), std::move(dest), printer))
            .first->second;
    }

    cups_dest_t* m_dests = nullptr;
    int m_count = 0;
    bool m_enumerated = false;
    bool m_portsPending = false;
    std::map<QString, Details> m_details;
};

} // namespace

// A queue the server made for a printer found on the network goes away a minute after its
// last use, and a slip registered to it with it: only permanent queues are listed, and the
// default printer whatever it is.
std::vector<PrinterEntry> listedPrinters(const cups_dest_s* dests, int count) {
    std::vector<PrinterEntry> list;
    for (int i = 0; i < count; ++i) {
        const cups_dest_t& d = dests[i];
        if (d.instance)
            continue; // lpoptions instances are settings of a printer, not printers
        const char* temporary = cupsGetOption("printer-is-temporary", d.num_options, d.options);
        if (!d.is_default && temporary && std::string_view(temporary) == "true")
            continue;
        list.push_back({QString::fromUtf8(d.name), d.is_default ? kAttributeDefault : 0u});
    }
    return list;
}

void setCupsTimeouts(const CupsTimeouts& t) {
    timeouts() = t;
}

void startCupsLookAhead() {
    if (!lookAhead().valid())
        lookAhead() = std::async(std::launch::async, lookAtServer, std::string(cupsServer()));
}

bool cupsLookAheadDone() {
    return !lookAhead().valid() ||
           lookAhead().wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

std::unique_ptr<PrinterPlatform> makeCupsPlatform() {
    return std::make_unique<CupsPlatform>();
}

} // namespace mvprn
