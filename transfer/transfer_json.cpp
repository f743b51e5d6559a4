#include "transfer/transfer_json.h"

#include "platform/codepage.h"
#include "transfer/transfer.h"

#include <cstdio>

namespace transfer {
namespace {

void appendJsonString(std::string& out, std::string_view utf8) {
    out += '"';
    for (char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
                out += buf;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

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
    PastedText p;
    p.lines = SplitMemoText(cp932::fromUtf8Lossy(utf8, &p.leftOut));
    return p;
}

std::string TransferToJson(std::string_view utf8) {
    PastedText pasted = ReadPastedText(utf8);
    TransferState s;
    s.Memo1 = std::move(pasted.lines);
    const bool transferred = BitBtn_1Click(s) == TransferResult::Transferred;

    std::string out = "{\n";
    appendField(out, "zip", transferred ? &s.Edit_Zip : nullptr);
    appendField(out, "add1", transferred ? &s.Edit_Add1 : nullptr);
    appendField(out, "add2", transferred ? &s.Edit_Add2 : nullptr);
    appendField(out, "name", transferred ? &s.Edit_Custo1 : nullptr);
    appendField(out, "tel", transferred ? &s.Edit_tel : nullptr);
    if (!transferred) {
        out += "  \"message\": ";
        appendJsonString(out, "転送テキストがありません");
        out += ",\n";
    }
    if (!pasted.leftOut.empty()) {
        out += "  \"left_out\": [";
        for (std::size_t i = 0; i < pasted.leftOut.size(); ++i) {
            out += i ? ", " : "";
            std::string ch;
            cp932::appendUtf8(ch, pasted.leftOut[i]);
            appendJsonString(out, ch);
        }
        out += "],\n";
    }
    out += "  \"memo\": [";
    for (std::size_t i = 0; i < s.Memo1.size(); ++i) {
        out += i ? ",\n    " : "\n    ";
        appendJsonString(out, cp932::toUtf8Lossy(s.Memo1[i]));
    }
    out += s.Memo1.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

} // namespace transfer
