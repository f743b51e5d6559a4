/*
 * Reads and writes sender profile files. parse splits raw bytes into the five lines and checks
 * each as Shift-JIS while keeping its bytes unchanged; format writes them back, each ended by CR
 * LF. load reads the whole file within kMaxFileBytes and turns any read or parse failure into a
 * mivo::FileError whose message names the file. save writes format's output through an atomic file
 * replacement.
 */
#include "senders/sender_file.h"

#include "platform/atomic_file.h"
#include "platform/codepage.h"

#include <stdexcept>

namespace senders {

std::string fileName(int tab) {
    if (tab < 0 || tab >= kTabCount)
        throw std::out_of_range("sender tab " + std::to_string(tab) + " does not exist");
    return "my" + std::to_string(tab) + ".txt";
}

SenderProfile parse(std::string_view content) {
    SenderProfile p;
    std::size_t pos = 0;
    // Stops after five lines or at the end of content. A line end that closes the content starts
    // no further line, because pos then equals the size.
    for (std::size_t line = 0; line < p.lines.size() && pos < content.size(); ++line) {
        const std::size_t end = content.find_first_of("\r\n", pos);
        const std::string_view text =
            content.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        try {
            // Only the check matters; the stored line is the original CP932 bytes.
            cp932::toUtf8(text); // validation only
        } catch (const cp932::DecodeError&) {
            throw std::runtime_error(std::to_string(line + 1) + " 行目が Shift-JIS ではありません");
        }
        p.lines[line] = std::string(text);
        if (end == std::string_view::npos)
            break;
        pos = end + 1;
        // A CR directly followed by LF is one line end, so "a\r\nb" gives two lines with no blank
        // between them.
        if (content[end] == '\r' && pos < content.size() && content[pos] == '\n')
            ++pos;
    }
    return p;
}

std::string format(const SenderProfile& profile) {
    std::string out;
    for (const std::string& line : profile.lines)
        out.append(line).append("\r\n");
    return out;
}

SenderProfile load(const std::filesystem::path& path) {
    const std::string name = "ご依頼主のファイル " + path.string();
    std::string content;
    bool found = false;
    try {
        found = mivo::readWholeFile(path, content, kMaxFileBytes);
    } catch (const mivo::FileError& e) {
        // The lower-level reason is both appended to the message and passed on as the error's
        // reason.
        throw mivo::FileError(path, name + " を読み込めません (" + e.reason() + ")", e.reason());
    }
    if (!found)
        throw mivo::FileError(path, name + " が見つかりません");
    try {
        return parse(content);
    } catch (const std::runtime_error& e) {
        throw mivo::FileError(path, name + " を読み込めません: " + e.what());
    }
}

void save(const std::filesystem::path& path, const SenderProfile& profile) {
    mivo::writeFileAtomically(path, format(profile));
}

} // namespace senders
