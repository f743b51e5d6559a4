/*
 * Turns pasted UTF-8 text into the JSON object that the command-line tool prints, along two paths.
 * TransferToJson runs BitBtn_1Click on a TransferState and reports its fields and rewritten memo.
 * SmartTransferToJson uses ReadOrderText, adds delivery date, time slot, goods and candidates, and
 * keeps the memo as pasted. Both start with ReadPastedText, which turns line separators into
 * newlines and converts the text to code page 932. JsonResult only points at strings owned by the
 * calling function, so toJson must run while those still exist.
 */
#include "transfer/transfer_json.h"

#include "platform/codepage.h"
#include "platform/json_text.h"
#include "platform/utf8.h"
#include "text/text_ops.h"
#include "transfer/classifiers.h"
#include "transfer/order_reader.h"
#include "transfer/transfer.h"

#include <algorithm>

namespace transfer {

using text::Trim;

namespace {

using mivo::appendJsonString;

// Each value is converted from code page 932 to UTF-8 before escaping, and a null pointer writes
// null. Every field ends with a comma because memo is always written last.
void appendField(std::string& out, const char* key, const std::string* sjis) {
    out += "  \"";
    out += key;
    out += "\": ";
    if (sjis)
        appendJsonString(out, cp932::toUtf8Lossy(*sjis));
    else
        out += "null";
    out += ",\n";
}

} // namespace

PastedText ReadPastedText(std::string_view utf8) {
    // The LINE and PARAGRAPH SEPARATORs (E2 80 A8, E2 80 A9) break lines in the memo as they do
    // in any text box.
    std::string text;
    text.reserve(utf8.size());
    // Compares a three-byte window at each byte; pos += 2 plus the loop step skips the whole
    // separator, and a window cut short at the end never matches.
    for (std::size_t pos = 0; pos < utf8.size(); ++pos) {
        const std::string_view at = utf8.substr(pos, 3);
        if (at == "\u2028" || at == "\u2029") {
            text += '\n';
            pos += 2;
        } else {
            text += utf8[pos];
        }
    }
    PastedText p;
    // The lossy conversion fills leftOut, which toJson prints as left_out.
    p.lines = SplitMemoText(cp932::fromUtf8Lossy(text, &p.leftOut));
    return p;
}

namespace {

// The result as the command-line tool prints it; fields are null when nothing was transferred.
struct JsonResult {
    const std::string* zip = nullptr;
    const std::string* add1 = nullptr;
    const std::string* add2 = nullptr;
    const std::string* name = nullptr;
    const std::string* tel = nullptr;
    std::string message; // code page 932; empty for none
    const std::vector<char32_t>* leftOut = nullptr;
    const std::vector<std::string>* memo = nullptr;
    const OrderReading* wish = nullptr; // おまかせ転送's delivery wish and goods

    // Stores addresses only, so the arguments must outlive the JsonResult.
    void setFields(const std::string& z, const std::string& a1, const std::string& a2,
                   const std::string& n, const std::string& t) {
        zip = &z;
        add1 = &a1;
        add2 = &a2;
        name = &n;
        tel = &t;
    }
};

// leftOut and memo are read without a null check, so every caller sets both. Optional keys appear
// only when they have a value: de_date1 and de_date2 when the month is nonzero, time_slot when
// slotFrom is nonzero, goods and candidates when non-empty.
std::string toJson(const JsonResult& r) {
    std::string out = "{\n";
    appendField(out, "zip", r.zip);
    appendField(out, "add1", r.add1);
    appendField(out, "add2", r.add2);
    appendField(out, "name", r.name);
    appendField(out, "tel", r.tel);
    if (r.wish && r.wish->wish.month != 0)
        out += "  \"de_date1\": \"" + std::to_string(r.wish->wish.month) +
               "\",\n  \"de_date2\": \"" + std::to_string(r.wish->wish.day) + "\",\n";
    if (r.wish && r.wish->wish.slotFrom != 0) {
        out += "  \"time_slot\": ";
        appendJsonString(out, cp932::toUtf8Lossy(TimeSlotText(r.wish->wish)));
        out += ",\n";
    }
    if (r.wish && !r.wish->goods.empty()) {
        out += "  \"goods\": [";
        for (std::size_t i = 0; i < r.wish->goods.size(); ++i) {
            out += i ? ", " : "";
            appendJsonString(out, cp932::toUtf8Lossy(r.wish->goods[i]));
        }
        out += "],\n";
    }
    if (r.wish && !r.wish->candidates.empty()) {
        // one candidate a line, most likely first
        out += "  \"candidates\": [";
        for (std::size_t i = 0; i < r.wish->candidates.size(); ++i) {
            const RecipientFields& f = r.wish->candidates[i].fields;
            // Each candidate object starts on its own line, with its fields in a fixed order.
            out += i ? ",\n    {" : "\n    {";
            const std::pair<const char*, const std::string*> values[] = {{"zip", &f.zip},
                                                                         {"add1", &f.add1},
                                                                         {"add2", &f.add2},
                                                                         {"name", &f.name},
                                                                         {"tel", &f.tel}};
            for (std::size_t v = 0; v < std::size(values); ++v) {
                out += v ? ", \"" : "\"";
                out += values[v].first;
                out += "\": ";
                appendJsonString(out, cp932::toUtf8Lossy(*values[v].second));
            }
            out += "}";
        }
        out += "\n  ],\n";
    }
    if (!r.message.empty()) {
        out += "  \"message\": ";
        appendJsonString(out, cp932::toUtf8Lossy(r.message));
        out += ",\n";
    }
    if (!r.leftOut->empty()) {
        out += "  \"left_out\": [";
        for (std::size_t i = 0; i < r.leftOut->size(); ++i) {
            out += i ? ", " : "";
            std::string ch;
            // Each left-out code point is encoded back to UTF-8 on its own.
            utf8::append(ch, (*r.leftOut)[i]);
            appendJsonString(out, ch);
        }
        out += "],\n";
    }
    out += "  \"memo\": [";
    for (std::size_t i = 0; i < r.memo->size(); ++i) {
        out += i ? ",\n    " : "\n    ";
        appendJsonString(out, cp932::toUtf8Lossy((*r.memo)[i]));
    }
    // An empty memo closes as "[]" on the same line.
    out += r.memo->empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

// Converted once, on first use.
const std::string& noTextMessage() {
    static const std::string m = cp932::fromUtf8("転送テキストがありません");
    return m;
}

} // namespace

// On NoText the fields stay null and Memo1 is empty, so memo prints as []. pasted must outlive
// toJson because leftOut points into it.
std::string TransferToJson(std::string_view utf8) {
    PastedText pasted = ReadPastedText(utf8);
    TransferState s;
    s.Memo1 = std::move(pasted.lines);
    JsonResult r;
    if (BitBtn_1Click(s) == TransferResult::Transferred)
        r.setFields(s.Edit_Zip, s.Edit_Add1, s.Edit_Add2, s.Edit_Custo1, s.Edit_tel);
    else
        r.message = noTextMessage();
    r.leftOut = &pasted.leftOut;
    r.memo = &s.Memo1;
    return toJson(r);
}

// Same test as the filter in SpeedButton_Memo21Click, but applied to every line rather than the
// first 16.
bool HasUsableText(const std::vector<std::string>& lines) {
    return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return !text::Trim(line).empty() && CountMailWebMarks(line) == 0;
    });
}

std::string SmartTransferToJson(std::string_view utf8, const TownDictionary* towns) {
    const PastedText pasted = ReadPastedText(utf8);
    JsonResult r;
    // Declared outside the if so that r.wish still points at it when toJson runs.
    OrderReading reading;
    if (HasUsableText(pasted.lines)) {
        reading = ReadOrderText(pasted.lines, towns);
        const RecipientFields& f = reading.fields;
        r.setFields(f.zip, f.add1, f.add2, f.name, f.tel);
        r.wish = &reading;
        // Guidance is added only when fields are missing or the text was read as the orderer's.
        if (!reading.missing.empty() || reading.fromOrderer)
            r.message = SmartGuidance(reading);
    } else {
        r.message = noTextMessage();
    }
    r.leftOut = &pasted.leftOut;
    r.memo = &pasted.lines; // the smart transfer leaves the memo as it was
    return toJson(r);
}

} // namespace transfer
