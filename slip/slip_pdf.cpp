/*
 * Turns one JSON object into a SlipEntry and draws slips into PDF bytes without a printer.
 * slipFromJson walks the object's keys once, matching each against three tables of member pointers
 * (texts, state values, check boxes) and then a few special keys, and stops with a SlipJsonError
 * naming the key at the first bad value. The resolution labels take the "dpi" value only after
 * every key is read, so key order does not matter. renderSlipPdf and renderSlipsPdf build a
 * PdfPage at a square resolution and draw through renderSlipPage, the same path a printer job
 * takes.
 */
#include "slip/slip_pdf.h"

#include "platform/codepage.h"
#include "platform/convert_error.h"
#include "platform/intparse.h"
#include "printer/pdf_page.h"
#include "slip/outline_painter.h"
#include "slip/print_command.h"
#include "slip/slip_types.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <utility>

namespace slip {

namespace {

using TextField = std::string SlipEntry::*;
using FlagField = bool SlipEntry::*;

// Plain texts: each JSON string is converted to CP932 and stored through the member pointer.
const std::pair<const char*, TextField> kTexts[] = {
    {"Edit_Zip", &SlipEntry::Edit_Zip},
    {"Edit_Add1", &SlipEntry::Edit_Add1},
    {"Edit_Add2", &SlipEntry::Edit_Add2},
    {"Edit_Custo1", &SlipEntry::Edit_Custo1},
    {"Edit_tel", &SlipEntry::Edit_tel},
    {"Edit_MyZip", &SlipEntry::Edit_MyZip},
    {"Edit_MyADD1", &SlipEntry::Edit_MyADD1},
    {"Edit_MyADD2", &SlipEntry::Edit_MyADD2},
    {"Edit_My", &SlipEntry::Edit_My},
    {"Edit_MyTEL", &SlipEntry::Edit_MyTEL},
    {"Edit_G1", &SlipEntry::Edit_G1},
    {"Edit_G2", &SlipEntry::Edit_G2},
    {"Edit_G3", &SlipEntry::Edit_G3},
    {"Edit_de_date1", &SlipEntry::Edit_de_date1},
    {"Edit_de_date2", &SlipEntry::Edit_de_date2},
};

// State values: given as texts, or as numbers for convenience.
const std::pair<const char*, TextField> kStateValues[] = {
    {"Label_Prn_Top", &SlipEntry::Label_Prn_Top},
    {"Label_Prn_Left", &SlipEntry::Label_Prn_Left},
    {"Label_dpix", &SlipEntry::Label_dpix},
    {"Label_dpiy", &SlipEntry::Label_dpiy},
};

// Check boxes accept only JSON true or false; a number such as 1 is refused.
const std::pair<const char*, FlagField> kFlags[] = {
    {"CheckBox_My", &SlipEntry::CheckBox_My},   {"CheckBox_Date_1", &SlipEntry::CheckBox_Date_1},
    {"CheckBox_t1", &SlipEntry::CheckBox_t1},   {"CheckBox_t2", &SlipEntry::CheckBox_t2},
    {"CheckBox_t3", &SlipEntry::CheckBox_t3},   {"CheckBox_t4", &SlipEntry::CheckBox_t4},
    {"CheckBox_t5", &SlipEntry::CheckBox_t5},   {"CheckBox_t6", &SlipEntry::CheckBox_t6},
    {"CheckBox_t71", &SlipEntry::CheckBox_t71}, {"CheckBox_t72", &SlipEntry::CheckBox_t72},
    {"CheckBox_t73", &SlipEntry::CheckBox_t73}, {"CheckBox_t74", &SlipEntry::CheckBox_t74},
    {"CheckBox_t75", &SlipEntry::CheckBox_t75}, {"CheckBox_t76", &SlipEntry::CheckBox_t76},
    {"CheckBox_t77", &SlipEntry::CheckBox_t77}, {"CheckBox_n1", &SlipEntry::CheckBox_n1},
    {"CheckBox_n2", &SlipEntry::CheckBox_n2},
};

// The message reads "key: why", for example "dpi: must be between 36 and 4800 dots per inch".
[[noreturn]] void fail(const QString& key, const std::string& why) {
    throw SlipJsonError((key + QStringLiteral(": ")).toStdString() + why);
}

std::string between(int low, int high, const char* unit) {
    return "must be between " + std::to_string(low) + " and " + std::to_string(high) + " " + unit;
}

const char* const kDotsPerInch = "dots per inch";

// Only a JSON number with no fraction and a magnitude up to 2147483647 passes: 600 and 600.0 do,
// 600.5 and the text "600" do not, and neither does -2147483648.
int wholeNumber(const QString& key, const QJsonValue& v) {
    const double d = v.toDouble();
    if (!v.isDouble() || d != std::floor(d) || std::abs(d) > 2147483647.0)
        fail(key, "must be a whole number");
    return static_cast<int>(d);
}

// Any exception from the conversion becomes a SlipJsonError naming the key; fail never returns, so
// nothing falls through.
std::string sjisText(const QString& key, const QString& utf16) {
    try {
        return cp932::fromUtf16(utf16.toStdU16String());
    } catch (const std::exception& e) {
        fail(key, e.what());
    }
}

} // namespace

PdfSlip slipFromJson(const QByteArray& json) {
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError)
        throw SlipJsonError("not valid JSON at offset " + std::to_string(err.offset) + ": " +
                            err.errorString().toStdString());
    if (!doc.isObject())
        throw SlipJsonError("the input must be one JSON object");

    PdfSlip out;
    SlipEntry& e = out.entry;
    bool dpixGiven = false, dpiyGiven = false;
    const QJsonObject obj = doc.object();
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const QString key = it.key();
        const QJsonValue v = it.value();
        // Keys are compared exactly, so a key differing only in case is unknown.
        const auto is = [&](const char* name) { return key == QLatin1String(name); };
        bool known = false;
        for (const auto& [name, field] : kTexts)
            if (is(name)) {
                if (!v.isString())
                    fail(key, "must be a text");
                e.*field = sjisText(key, v.toString());
                known = true;
            }
        for (const auto& [name, field] : kStateValues)
            if (is(name)) {
                const bool resolution = is("Label_dpix") || is("Label_dpiy");
                // A number is stored as its decimal text, 600 becoming "600", so the entry holds
                // texts as the window's labels do.
                const std::string text = v.isString() ? sjisText(key, v.toString())
                                                      : std::to_string(wholeNumber(key, v));
                // Checked here, as the renderer reads them, so the message names the key.
                std::int32_t n = 0;
                // An empty text is let through only for the offsets, which the renderer reads as
                // 0; an empty resolution fails to parse.
                if (resolution || !text.empty()) {
                    const std::optional<std::int32_t> parsed = mivo::parseInt32(text);
                    // The same ConvertError words the renderer would raise for this text.
                    if (!parsed)
                        fail(key, mivo::ConvertError(text).what());
                    n = *parsed;
                }
                if (resolution && (n < kMinDpi || n > kMaxDpi))
                    fail(key, between(kMinDpi, kMaxDpi, kDotsPerInch));
                if (!resolution && (n < -kMaxOffsetDots || n > kMaxOffsetDots))
                    fail(key, between(-kMaxOffsetDots, kMaxOffsetDots, "dots"));
                // The text itself is kept, not the parsed number.
                e.*field = text;
                // Remembers an explicit resolution so the "dpi" default below leaves it alone.
                dpixGiven |= is("Label_dpix");
                dpiyGiven |= is("Label_dpiy");
                known = true;
            }
        for (const auto& [name, field] : kFlags)
            if (is(name)) {
                if (!v.isBool())
                    fail(key, "must be true or false");
                e.*field = v.toBool();
                known = true;
            }
        // Table keys are done; the rest are the keys needing their own checks.
        if (known)
            continue;
        if (is("DateTimePicker_1")) {
            static const QRegularExpression form(QStringLiteral("^(\\d{4})/(\\d{2})/(\\d{2})$"));
            // A non-string value reads as empty text and fails the match; the date built from an
            // unmatched result is discarded by the check below.
            const auto m = form.match(v.toString());
            const std::chrono::year_month_day d{std::chrono::year{m.captured(1).toInt()},
                                                std::chrono::month{m.captured(2).toUInt()},
                                                std::chrono::day{m.captured(3).toUInt()}};
            // d.ok() refuses well-formed but impossible dates, such as month 13 or day 31 in a
            // 30-day month.
            if (!v.isString() || !m.hasMatch() || !d.ok())
                fail(key, "must be a date written YYYY/MM/DD");
            e.DateTimePicker_1 = d;
        } else if (is("ComboBox_SEL")) {
            const int i = wholeNumber(key, v);
            if (i < -1 || i >= kSlipTypeCount)
                fail(key, "must be a slip type index from 0 to 5, or -1 for none");
            e.ComboBox_SELIndex = i;
            // The type is stored as its CP932 list text, the bytes the renderer identifies it by;
            // -1 leaves the empty no-selection value.
            e.ComboBox_SEL = i < 0 ? std::string() : slipTypes()[static_cast<std::size_t>(i)].sjis;
        } else if (is("ComboBox_FontSize")) {
            const int i = wholeNumber(key, v);
            // The renderer prints anything but 1 and 2 at 10 pt, so -1 prints as 10 pt.
            if (i < -1 || i > 2)
                fail(key, "must be 0 (10 pt), 1 (11 pt), 2 (12 pt) or -1 for none");
            e.ComboBox_FontSize = i;
        } else if (is("dpi")) {
            // Sets the PDF page resolution and, unless given on their own, both resolution labels.
            out.dpi = wholeNumber(key, v);
            if (out.dpi < kMinDpi || out.dpi > kMaxDpi)
                fail(key, between(kMinDpi, kMaxDpi, kDotsPerInch));
        } else {
            fail(key, "unknown key");
        }
    }
    // Done after the loop, so an explicit Label_dpix or Label_dpiy wins whichever key came first.
    if (!dpixGiven)
        e.Label_dpix = std::to_string(out.dpi);
    if (!dpiyGiven)
        e.Label_dpiy = std::to_string(out.dpi);
    return out;
}

QByteArray renderSlipPdf(const TMv_d97_Dot& renderer, const SlipEntry& entry, int dpi,
                         bool outlines) {
    mvprn::PageGeometry a4;
    // One resolution on both axes, so the canvas maps dots one to one.
    a4.dpi = {dpi, dpi};
    mvprn::PdfPage page(a4, jobTitle());
    // Outlines go down first; each text cell is filled with the white brush the renderer sets, so
    // texts cover the outlines where they overlap.
    if (outlines)
        drawFormOutlines(*page.painter(), entry, a4.dpi);
    renderSlipPage(renderer, entry, *page.painter(), a4.dpi);
    return page.finish();
}

QByteArray renderSlipsPdf(const TMv_d97_Dot& renderer, int count,
                          const std::function<SlipEntry(int page)>& slipAt, int dpi) {
    mvprn::PageGeometry a4;
    a4.dpi = {dpi, dpi};
    mvprn::PdfPage page(a4, jobTitle());
    // slipAt is called once per page, in page order, and its slip is used for that page only;
    // every page after the first starts with newPage.
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            page.newPage();
        renderSlipPage(renderer, slipAt(i), *page.painter(), a4.dpi);
    }
    return page.finish();
}

} // namespace slip
