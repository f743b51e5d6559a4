// mivo_postal: the postal dictionary without the window.
//   mivo_postal CODE                  the addresses of a code
//   mivo_postal --check CODE ADDRESS  whether an address agrees with its code, and why
//   mivo_postal --reverse ADDRESS     the codes of the town an address begins with
// Arguments and output are UTF-8; the output is JSON. --dict FILE (repeatable, first) reads
// those files instead of the installed dictionaries; a file that cannot be read or is over the
// dictionary's size limit is named and ends the run with status 2.
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/json_text.h"
#include "postal/postal.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using mivo::appendJsonString;

// Dictionary texts and converted arguments are CP932; everything printed passes through here,
// lossily, so the output stays UTF-8 whatever bytes a record holds.
std::string utf8(std::string_view sjis) {
    return cp932::toUtf8Lossy(sjis);
}

// Writes the addresses member with no trailing comma, so callers put it last. An empty list prints
// as [] on one line; otherwise each object gets its own line and the bracket closes on a line of
// its own. A town has no office key.
void appendPlaces(std::string& out, const std::vector<postal::Place>& places) {
    out += "  \"addresses\": [";
    for (std::size_t i = 0; i < places.size(); ++i) {
        out += i == 0 ? "\n    {\"address\": " : ",\n    {\"address\": ";
        appendJsonString(out, utf8(places[i].address));
        if (!places[i].office.empty()) {
            out += ", \"office\": ";
            appendJsonString(out, utf8(places[i].office));
        }
        out += '}';
    }
    out += places.empty() ? "]" : "\n  ]";
}

// Always ends with a comma and newline, so it never writes an object's last member; appendPlaces
// or the codes array closes each object.
void appendKey(std::string& out, const char* key, std::string_view utf8Value) {
    out += "  \"";
    out += key;
    out += "\": ";
    appendJsonString(out, utf8Value);
    out += ",\n";
}

// Exits 2 when the argument is no code, and 1 when the code is valid but has no addresses (the
// JSON with an empty list is still printed); otherwise 0. For "100-0005" the digits are 1000005,
// printed back as "100-0005".
int lookup(const postal::Dictionary& dict, const std::string& code) {
    const auto digits = postal::normalizeCode(code);
    if (!digits) {
        std::fprintf(stderr, "mivo_postal: not a 7-digit postal code\n");
        return 2;
    }
    const std::vector<postal::Place> places = dict.lookup(*digits);
    std::string out = "{\n";
    appendKey(out, "code", postal::formatCode(*digits));
    appendPlaces(out, places);
    out += "\n}\n";
    mivo::writeStandardOutput(out);
    return places.empty() ? 1 : 0;
}

int check(const postal::Dictionary& dict, const std::string& code, const std::string& address) {
    const postal::Agreement a = dict.check(code, address);
    // Left as not_checked only for NotChecked, the one case the switch gives no name.
    const char* verdict = "not_checked";
    std::string reason;
    switch (a.verdict) {
    case postal::Verdict::Agree:
        verdict = "agree";
        reason = "the address begins with " + utf8(a.matched);
        break;
    case postal::Verdict::Disagree:
        verdict = "disagree";
        reason = "the address begins with none of the code's addresses";
        break;
    case postal::Verdict::UnknownCode:
        verdict = "unknown_code";
        reason = "the dictionary has no such code";
        break;
    case postal::Verdict::NoCode:
        verdict = "no_code";
        reason = "not a 7-digit postal code";
        break;
    case postal::Verdict::NotChecked:
        reason = "no code or no address to compare";
        break;
    }
    std::string out = "{\n";
    // Seven-character codes print with the hyphen; a NoCode verdict's typed text prints as given.
    appendKey(out, "code", a.code.size() == 7 ? postal::formatCode(a.code) : utf8(a.code));
    appendKey(out, "address", utf8(address));
    out += "  \"agree\": ";
    out += a.verdict == postal::Verdict::Agree ? "true" : "false";
    out += ",\n";
    appendKey(out, "verdict", verdict);
    appendKey(out, "reason", reason);
    appendPlaces(out, a.places);
    out += "\n}\n";
    mivo::writeStandardOutput(out);
    // Only agreement exits 0; every other verdict, an unknown code included, exits 1.
    return a.verdict == postal::Verdict::Agree ? 0 : 1;
}

int reverse(const postal::Dictionary& dict, const std::string& address) {
    const postal::Found found = dict.reverse(address);
    std::string out = "{\n";
    appendKey(out, "address", utf8(address));
    appendKey(out, "town", utf8(found.town));
    out += "  \"codes\": [";
    for (std::size_t i = 0; i < found.codes.size(); ++i) {
        if (i > 0)
            out += ", ";
        appendJsonString(out, postal::formatCode(found.codes[i]));
    }
    out += "]\n}\n";
    mivo::writeStandardOutput(out);
    // An address matching no town prints an empty town and an empty codes list, and exits 1.
    return found.codes.empty() ? 1 : 0;
}

int usage() {
    std::fprintf(stderr, "usage: mivo_postal [--dict FILE]... CODE\n"
                         "       mivo_postal [--dict FILE]... --check CODE ADDRESS\n"
                         "       mivo_postal [--dict FILE]... --reverse ADDRESS\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    mivo::failWritesPastFileSizeLimit();
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        std::vector<std::filesystem::path> files;
        std::size_t i = 0;
        // Only leading --dict pairs are options. A --dict after the command fails the count check;
        // a lone --dict is read as a code and fails with status 2.
        while (i + 1 < args.size() && args[i] == "--dict") {
            files.emplace_back(args[i + 1]);
            i += 2;
        }
        args.erase(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(i));
        // Without --dict the installed files are used; with none installed the dictionary below is
        // null and the install hint is printed.
        if (files.empty())
            files = postal::systemFiles();
        if (args.empty() || (args[0] == "--check" && args.size() != 3) ||
            (args[0] == "--reverse" && args.size() != 2) ||
            (args[0] != "--check" && args[0] != "--reverse" && args.size() != 1))
            return usage();
        std::vector<std::string> problems;
        // Any problem ends the run with status 2, even when the other files gave a dictionary, so
        // a bad --dict file is never passed over.
        const auto dict = postal::Dictionary::open(files, &problems);
        for (const std::string& p : problems)
            std::fprintf(stderr, "mivo_postal: %s\n", p.c_str());
        if (!problems.empty())
            return 2;
        if (!dict) {
            std::fprintf(stderr, "mivo_postal: no postal dictionary (install skkdic-extra)\n");
            return 2;
        }
        // Every argument is converted, the mode flag too, so sjis keeps the same indexes as args.
        std::vector<std::string> sjis;
        for (const std::string& a : args)
            sjis.push_back(cp932::fromUtf8Lossy(a, nullptr));
        if (args[0] == "--check")
            return check(*dict, sjis[1], sjis[2]);
        if (args[0] == "--reverse")
            return reverse(*dict, sjis[1]);
        return lookup(*dict, sjis[0]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mivo_postal: %s\n", e.what());
        return 2;
    }
}
