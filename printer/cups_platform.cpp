#include "printer/cups_platform.h"

#include "printer/pdf_page.h"

#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>

#include <cups/cups.h>

#include <future>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace mvprn {
namespace {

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

Http connectToServer() {
    http_t* h = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                             timeouts().connectMs, nullptr);
    if (!h)
        fail(QStringLiteral("印刷サーバー (CUPS: %1) に接続できません。印刷サーバーが動いているか"
                            "確かめてください (%2)")
                 .arg(QString::fromUtf8(cupsServer()), lastCupsError()));
    // A server that accepts the connection and then stalls must not freeze the program.
    httpSetTimeout(h, timeouts().requestSeconds, nullptr, nullptr);
    return Http(h);
}

// What one printer offers, read once per enumeration.
struct Details {
    struct Media {
        std::string keyword;
        QString name;
        cups_size_t size;
    };
    std::vector<Media> media;
    std::vector<std::string> sources;
    QStringList sourceNames;
    int defaultMedia = -1;
    int defaultSource = -1;
    Resolution resolution{kCupsFallbackDpi, kCupsFallbackDpi};
    // Kept for the jobs: asking the server for them again costs two requests per print.
    std::shared_ptr<cups_dest_t> dest;
    std::shared_ptr<cups_dinfo_t> info;
};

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

// Reads what the printer offers: one request for the printer's information.
Details readDetails(http_t* http, Dest dest, const QString& printer) {
    DestInfo info = destInfo(http, dest.get(), printer);
    http_t* h = http;
    cups_dest_t* d = dest.get();
    cups_dinfo_t* i = info.get();

    Details out;
    const int mediaCount = cupsGetDestMediaCount(h, d, i, CUPS_MEDIA_FLAGS_DEFAULT);
    for (int k = 0; k < mediaCount; ++k) {
        cups_size_t size{};
        if (!cupsGetDestMediaByIndex(h, d, i, k, CUPS_MEDIA_FLAGS_DEFAULT, &size))
            continue;
        const char* name = cupsLocalizeDestMedia(h, d, i, CUPS_MEDIA_FLAGS_DEFAULT, &size);
        out.media.push_back({size.media, QString::fromUtf8(name ? name : size.media), size});
    }
    if (ipp_attribute_t* a = cupsFindDestSupported(h, d, i, "media-source")) {
        for (int k = 0; k < ippGetCount(a); ++k) {
            const char* value = ippGetString(a, k, nullptr);
            if (!value)
                continue;
            const char* name = cupsLocalizeDestValue(h, d, i, "media-source", value);
            out.sources.emplace_back(value);
            out.sourceNames.append(QString::fromUtf8(name ? name : value));
        }
    }

    // Defaults: the queue's own setting first, then what the printer reports.
    std::string defaultMedia;
    if (const char* v = cupsGetOption("media", d->num_options, d->options))
        defaultMedia = v;
    else if (ipp_attribute_t* a = cupsFindDestDefault(h, d, i, "media"))
        defaultMedia = ippGetString(a, 0, nullptr) ? ippGetString(a, 0, nullptr) : "";
    for (std::size_t k = 0; k < out.media.size(); ++k)
        if (out.media[k].keyword == defaultMedia)
            out.defaultMedia = static_cast<int>(k);
    if (out.defaultMedia < 0 && !out.media.empty())
        out.defaultMedia = 0;

    std::string defaultSource;
    if (const char* v = cupsGetOption("media-source", d->num_options, d->options))
        defaultSource = v;
    else if (ipp_attribute_t* a = cupsFindDestDefault(h, d, i, "media-source"))
        defaultSource = ippGetString(a, 0, nullptr) ? ippGetString(a, 0, nullptr) : "";
    for (std::size_t k = 0; k < out.sources.size(); ++k)
        if (out.sources[k] == defaultSource)
            out.defaultSource = static_cast<int>(k);
    if (out.defaultSource < 0 && !out.sources.empty())
        out.defaultSource = 0;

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

int getDests(http_t* http, cups_dest_t** dests) {
    *dests = nullptr;
    const int n = cupsGetDests2(http, dests);
    if (n == 0 && failed(cupsLastError()) && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) {
        cupsFreeDests(n, *dests);
        *dests = nullptr;
        fail(QStringLiteral("印刷サーバーからプリンタの一覧を取得できません (%1)")
                 .arg(lastCupsError()));
    }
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

class CupsJob : public PageJob {
public:
    CupsJob(QString printer, const QPageLayout& layout, int dpi, const QString& title,
            std::string media, std::string source, std::shared_ptr<cups_dest_t> dest,
            std::shared_ptr<cups_dinfo_t> info)
        : m_printer(std::move(printer)), m_title(title), m_media(std::move(media)),
          m_source(std::move(source)), m_dest(std::move(dest)), m_info(std::move(info)),
          m_page(layout, dpi, title) {}

    QPainter* painter() override { return m_page.painter(); }
    void abort() override {}

    void finish() override {
        const QByteArray pdf = m_page.finish();
        Http http = connectToServer();
        cups_dest_t* const dest = m_dest.get();
        cups_dinfo_t* const info = m_info.get();

        int count = 0;
        cups_option_t* options = nullptr;
        if (!m_media.empty())
            count = cupsAddOption("media", m_media.c_str(), count, &options);
        if (!m_source.empty())
            count = cupsAddOption("media-source", m_source.c_str(), count, &options);
        const QByteArray title = m_title.toUtf8();

        int jobId = 0;
        const ipp_status_t created =
            cupsCreateDestJob(http.get(), dest, info, &jobId, title.constData(), count, options);
        cupsFreeOptions(count, options);
        if (failed(created) || jobId <= 0) {
            if (created == IPP_STATUS_ERROR_NOT_FOUND)
                fail(noSuchPrinter(m_printer));
            fail(QStringLiteral("プリンタ「%1」が印刷ジョブを受け付けませんでした (%2)")
                     .arg(m_printer, lastCupsError()));
        }

        bool sent = cupsStartDestDocument(http.get(), dest, info, jobId, title.constData(),
                                          CUPS_FORMAT_PDF, 0, nullptr, 1) == HTTP_STATUS_CONTINUE;
        sent = sent &&
               cupsWriteRequestData(http.get(), pdf.constData(), static_cast<size_t>(pdf.size())) ==
                   HTTP_STATUS_CONTINUE;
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
            fail(QStringLiteral("プリンタ「%1」へ印刷データを送れませんでした (%2)")
                     .arg(m_printer, why));
        }
    }

private:
    QString m_printer;
    QString m_title;
    std::string m_media;
    std::string m_source;
    std::shared_ptr<cups_dest_t> m_dest;
    std::shared_ptr<cups_dinfo_t> m_info;
    PdfPage m_page;
};

class CupsPlatform : public PrinterPlatform {
public:
    ~CupsPlatform() override { freeDests(); }

    std::vector<PrinterEntry> printers() override {
        enumerate();
        m_portsPending = true;
        std::vector<PrinterEntry> list;
        for (int i = 0; i < m_count; ++i) {
            const cups_dest_t& d = m_dests[i];
            if (d.instance)
                continue; // lpoptions instances are settings of a printer, not printers
            list.push_back({QString::fromUtf8(d.name), d.is_default ? kAttributeDefault : 0u});
        }
        return list;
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
        for (qsizetype i = 0; i < d.sourceNames.size(); ++i)
            list.push_back({static_cast<std::uint16_t>(i + 1), d.sourceNames[i]});
        return list;
    }

    Resolution resolution(const QString& printer, const DeviceMode&) override {
        return details(printer).resolution;
    }

    std::unique_ptr<PageJob> startJob(const QString& printer, const DeviceMode& mode,
                                      const QString& title) override {
        const Details& d = details(printer);
        std::string media, source;
        QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
        const int m = mode.paperSize - 1;
        if (m >= 0 && m < static_cast<int>(d.media.size())) {
            const cups_size_t& s = d.media[static_cast<std::size_t>(m)].size;
            media = s.media;
            // cups_size_t is in hundredths of millimetres.
            layout = QPageLayout(
                QPageSize(QSizeF(s.width / 100.0, s.length / 100.0), QPageSize::Millimeter),
                QPageLayout::Portrait,
                QMarginsF(s.left / 100.0, s.top / 100.0, s.right / 100.0, s.bottom / 100.0),
                QPageLayout::Millimeter);
        }
        if (mode.orientation == Orientation::Landscape)
            layout.setOrientation(QPageLayout::Landscape);
        const int b = mode.defaultSource - 1;
        if (b >= 0 && b < static_cast<int>(d.sources.size()))
            source = d.sources[static_cast<std::size_t>(b)];
        return std::make_unique<CupsJob>(printer, layout, d.resolution.y, title, media, source,
                                         d.dest, d.info);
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

void setCupsTimeouts(const CupsTimeouts& t) {
    timeouts() = t;
}

void startCupsLookAhead() {
    if (!lookAhead().valid())
        lookAhead() = std::async(std::launch::async, lookAtServer, std::string(cupsServer()));
}

std::unique_ptr<PrinterPlatform> makeCupsPlatform() {
    return std::make_unique<CupsPlatform>();
}

} // namespace mvprn
