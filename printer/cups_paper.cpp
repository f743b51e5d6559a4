#include "cups_paper.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cctype>
#include <cstdlib>

namespace mvprn::queue_paper {

namespace {
constexpr std::string_view kBorderless = "_borderless";
} // namespace

// The server marks a size without borders by a suffix that no job may carry.
std::string jobKeyword(std::string keyword) {
    if (keyword.size() > kBorderless.size() &&
        keyword.compare(keyword.size() - kBorderless.size(), kBorderless.size(), kBorderless) == 0)
        keyword.resize(keyword.size() - kBorderless.size());
    return keyword;
}

namespace {
QString millimetres(int hundredths) {
    return QString::number(hundredths / 100.0, 'f', hundredths % 100 == 0 ? 0 : 1);
}
} // namespace

// A name people know the size by: the usual name where it has one, else its measures.
QString readableMediaName(const std::string& keyword, const cups_size_t& size) {
    static const std::pair<const char*, const char*> kNames[] = {
        {"jis_b5_182x257mm", "JIS B5"},     {"iso_b5_176x250mm", "ISO B5"},
        {"jis_b4_257x364mm", "JIS B4"},     {"iso_b4_250x353mm", "ISO B4"},
        {"jpn_hagaki_100x148mm", "はがき"}, {"jpn_oufuku_148x200mm", "往復はがき"},
        {"na_letter_8.5x11in", "レター"},   {"na_legal_8.5x14in", "リーガル"},
    };
    QString name;
    for (const auto& [pwg, readable] : kNames)
        if (keyword == pwg)
            name = QString::fromUtf8(readable);
    // A named size is shown with its nominal measures, not a driver's rounding of them.
    int width = size.width, length = size.length;
    if (keyword.rfind("custom_", 0) != 0) {
        if (const pwg_media_t* pwg = pwgMediaForPWG(keyword.c_str()); pwg && pwg->ppd) {
            if (name.isEmpty())
                name = QString::fromUtf8(pwg->ppd);
            width = pwg->width;
            length = pwg->length;
        }
    }
    const QString measures =
        QStringLiteral("%1 x %2 mm").arg(millimetres(width), millimetres(length));
    name = name.isEmpty() ? measures : name + QStringLiteral(" (") + measures + QLatin1Char(')');
    if (size.left == 0 && size.right == 0 && size.top == 0 && size.bottom == 0)
        name += QStringLiteral(" フチなし");
    return name;
}

bool sameSize(const cups_size_t& a, const cups_size_t& b) {
    // Sizes from a PPD are whole points; the same paper from IPP is whole hundredths of mm.
    constexpr int kTolerance = 50;
    return std::abs(a.width - b.width) <= kTolerance && std::abs(a.length - b.length) <= kTolerance;
}

// The queue's default paper as it prints it: media-col-default holds the size and borders even
// where the default's keyword is "unknown" (a custom size).
bool readDefaultSize(http_t* h, cups_dest_t* d, cups_dinfo_t* i, cups_size_t& out) {
    ipp_attribute_t* col = cupsFindDestDefault(h, d, i, "media-col");
    ipp_t* c = col ? ippGetCollection(col, 0) : nullptr;
    ipp_attribute_t* size =
        c ? ippFindAttribute(c, "media-size", IPP_TAG_BEGIN_COLLECTION) : nullptr;
    ipp_t* sz = size ? ippGetCollection(size, 0) : nullptr;
    if (!sz)
        return cupsGetDestMediaDefault(h, d, i, CUPS_MEDIA_FLAGS_DEFAULT, &out) != 0;
    auto integer = [](ipp_t* in, const char* name) {
        ipp_attribute_t* a = ippFindAttribute(in, name, IPP_TAG_INTEGER);
        return a ? ippGetInteger(a, 0) : 0;
    };
    out = cups_size_t{};
    out.width = integer(sz, "x-dimension");
    out.length = integer(sz, "y-dimension");
    out.left = integer(c, "media-left-margin");
    out.right = integer(c, "media-right-margin");
    out.top = integer(c, "media-top-margin");
    out.bottom = integer(c, "media-bottom-margin");
    return out.width > 0 && out.length > 0;
}

// A PPD choice and an IPP keyword for the same thing differ in case and punctuation only.
bool sameName(const std::string& ppdChoice, const char* keyword) {
    auto letters = [](std::string_view text) {
        std::string out;
        for (const char c : text)
            if (std::isalnum(static_cast<unsigned char>(c)))
                out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    return letters(ppdChoice) == letters(keyword);
}

// The InputSlot choices of a PPD and its default one.
void readPpdSlots(std::string_view ppd, std::vector<Details::Source>& choices,
                  std::string& defaultSlot) {
    forEachPpdEntry(ppd, [&](const PpdEntry& e) {
        if (e.keyword == "DefaultInputSlot")
            defaultSlot = std::string(e.value);
        else if (e.keyword == "InputSlot" && !e.option.empty())
            choices.push_back({std::string(e.option), QString::fromUtf8(e.text)});
    });
}

cups_size_t cupsSize(const PpdPaper& paper) {
    cups_size_t size{};
    size.width = paper.width;
    size.length = paper.length;
    size.left = paper.left;
    size.bottom = paper.bottom;
    size.right = paper.right;
    size.top = paper.top;
    return size;
}

namespace {
// The paper a media or PageSize value names: as the PPD describes it, else a standard or
// self-describing size ("iso_a5_148x210mm", "A5", "Custom.210x120mm", "custom_form_8x5in").
std::optional<cups_size_t> namedPaper(std::string_view ppd, const std::string& name) {
    if (std::optional<PpdPaper> paper = ppdPaper(ppd, name))
        return cupsSize(*paper);
    const pwg_media_t* pwg = pwgMediaForPWG(name.c_str());
    if (!pwg)
        pwg = pwgMediaForPPD(name.c_str());
    if (!pwg)
        pwg = pwgMediaForLegacy(name.c_str());
    if (!pwg || pwg->width <= 0 || pwg->length <= 0)
        return std::nullopt;
    if (pwg->ppd)
        if (std::optional<PpdPaper> paper = ppdPaper(ppd, pwg->ppd))
            return cupsSize(*paper);
    cups_size_t size{};
    size.width = pwg->width;
    size.length = pwg->length;
    return size;
}
} // namespace

// What the user set for the queue with lpoptions, read as libcups reads it: the system-wide
// file of the client, then the user's own, whose settings win. The queue's options that libcups
// gives mix these with the server's job defaults, which the server applies to every job itself;
// only these are the client's to send.
void readLpoptions(const char* printer, Options& out) {
    constexpr qint64 kMaxBytes = 1 << 20; // a few lines in practice
    const QByteArray root = qEnvironmentVariableIsSet("CUPS_SERVERROOT")
                                ? qgetenv("CUPS_SERVERROOT")
                                : QByteArrayLiteral("/etc/cups");
    for (const QString& path : {QFile::decodeName(root) + QStringLiteral("/lpoptions"),
                                QDir::homePath() + QStringLiteral("/.cups/lpoptions")}) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // "Dest printer options" or "Default printer options"; a quoted value keeps its blanks.
        auto firstWord = [](QByteArray& text) {
            text = text.trimmed();
            qsizetype end = 0;
            while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])))
                ++end;
            const QByteArray word = text.left(end);
            text = text.mid(end);
            return word;
        };
        for (QByteArray line : file.read(kMaxBytes).split('\n')) {
            const QByteArray keyword = firstWord(line).toLower();
            if (keyword != "dest" && keyword != "default")
                continue;
            // "printer/instance" holds an instance's settings, not the printer's.
            if (firstWord(line).compare(printer, Qt::CaseInsensitive) != 0)
                continue;
            out.count = cupsParseOptions(line.trimmed().constData(), out.count, &out.options);
        }
    }
}

// The user's paper becomes the default the page is built on. A value the program cannot
// measure is left to the queue altogether, so that the page and the job never disagree; a
// value that is the queue's own default anyway is not a choice to send.
void takeUserPaper(const Options& user, std::string_view ppd, Details& out) {
    std::optional<cups_size_t> size;
    std::string named;
    // The driver reads PageSize over media where both are set.
    for (const char* name : {"PageSize", "media"}) {
        const char* value = user.get(name);
        // media may list a size with a tray and a type: "A5,Upper".
        for (const QByteArray& part : QByteArray(value ? value : "").split(',')) {
            if (size || part.isEmpty() || !(size = namedPaper(ppd, part.toStdString())))
                continue;
            named = part.toStdString();
            if (!sameSize(*size, out.defaultSize))
                out.userPaper.emplace_back(name, value);
        }
    }
    if (out.userPaper.empty())
        return;

    for (std::size_t k = 0; k < out.media.size(); ++k) {
        const Details::Media& m = out.media[k];
        if (m.keyword == named || (!m.keyword.empty() && sameSize(m.size, *size))) {
            out.defaultMedia = static_cast<int>(k);
            out.defaultSize = m.size;
            return;
        }
    }
    // A size the queue does not list (a custom form). Borders the PPD gives none for are those
    // the queue prints its default paper with.
    if (!size->left && !size->right && !size->top && !size->bottom) {
        size->left = out.defaultSize.left;
        size->right = out.defaultSize.right;
        size->top = out.defaultSize.top;
        size->bottom = out.defaultSize.bottom;
    }
    if (!pwgMediaForPWG(named.c_str()))
        if (const pwg_media_t* pwg = pwgMediaForSize(size->width, size->length))
            named = pwg->pwg;
    out.media.push_back({std::string(), readableMediaName(named, *size), *size});
    out.defaultMedia = static_cast<int>(out.media.size() - 1);
    out.defaultSize = *size;
}

// The tray the user set with lpoptions, as one of the queue's trays, becomes the default tray.
void takeUserTray(const Options& user, Details& out) {
    for (const char* name : {"InputSlot", "media-source"}) {
        const char* value = user.get(name);
        if (!value)
            continue;
        for (std::size_t k = 0; k < out.sources.size(); ++k) {
            const std::string& keyword = out.sources[k].keyword;
            // A PPD's slot may be named by the IPP keyword for it: "manual" for "Manual".
            if (keyword == value || (out.sourcesFromPpd && sameName(keyword, value))) {
                out.userTray = static_cast<int>(k) != out.defaultSource;
                out.defaultSource = static_cast<int>(k);
                return;
            }
        }
    }
}

} // namespace mvprn::queue_paper
