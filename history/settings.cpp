// Which history a folder's desk records in: mivo_history.ini beside the other files.
#include "local_buffer.h"
#include "records.h"

#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/utf8.h"

namespace history {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::size_t lineAt(std::string_view text, std::size_t offset) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++line;
    return line;
}

// Blanks as people type them around "=": ASCII ones and the ideographic space.
std::string_view trimmed(std::string_view s) {
    for (;;) {
        if (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
            s.remove_prefix(1);
        else if (s.starts_with("\u3000"))
            s.remove_prefix(3);
        else if (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
            s.remove_suffix(1);
        else if (s.ends_with("\u3000"))
            s.remove_suffix(3);
        else
            return s;
    }
}

bool sameKey(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// The file's text as UTF-8. Written by hand, it is UTF-8 (with a BOM or without) or Shift-JIS
// like the program's other files; a BOM says UTF-8, so bytes that are not are refused.
std::string textOf(const std::string& name, std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        throw HistoryError(name + " は UTF-16 で保存されていて読めません。UTF-8 か Shift-JIS で" +
                           "保存し直してください");
    if (bytes.starts_with(kUtf8Bom)) {
        bytes.remove_prefix(kUtf8Bom.size());
        if (const std::size_t bad = utf8::firstInvalid(bytes); bad != std::string_view::npos)
            throw HistoryError(name + " の " + std::to_string(lineAt(bytes, bad)) +
                               " 行目に UTF-8 として読めない文字があります（BOM 付きの UTF-8 " +
                               "のファイルです）。Shift-JIS の文字を UTF-8 で書き直してください");
        return std::string(bytes);
    }
    if (utf8::isValid(bytes))
        return std::string(bytes);
    try {
        return cp932::toUtf8(bytes);
    } catch (const cp932::DecodeError&) {
        const std::size_t bad = utf8::firstInvalid(bytes);
        throw HistoryError(name + " の " + std::to_string(lineAt(bytes, bad)) +
                           " 行目が UTF-8 としても Shift-JIS としても読めません");
    }
}

} // namespace

HistorySettings readHistorySettings(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / kHistorySettingsName;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return {};
    std::string bytes;
    try {
        if (!mivo::readWholeFile(file, bytes, 64 * 1024))
            return {};
    } catch (const std::exception& e) {
        throw HistoryError(std::string("履歴の設定を読めません: ") + e.what());
    }
    const std::string text = textOf(file.string(), bytes);
    HistorySettings settings;
    bool urlLine = false;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line = trimmed(std::string_view(text).substr(at, end - at));
        at = end + 1;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos || line[0] == ';' || line[0] == '#' || line[0] == '[')
            continue;
        const std::string_view key = trimmed(line.substr(0, eq));
        const std::string_view value = trimmed(line.substr(eq + 1));
        if (sameKey(key, "Url")) {
            urlLine = true;
            settings.url = value;
        } else if (sameKey(key, "Desk")) {
            settings.desk = value;
        }
    }
    // Present but naming no server: the desk would quietly keep a history of its own, and no
    // other desk would see what it prints.
    if (settings.url.empty())
        throw HistoryError(
            file.string() + (urlLine ? " の Url= が空です。" : " に Url= の行がありません。") +
            "共有の履歴サーバーを使うには Url=postgresql://ユーザー@ホスト:ポート/データベース "
            "と書き、この端末だけの履歴にするにはこのファイルを削除してください");
    return settings;
}

std::unique_ptr<HistoryStore> openHistory(const std::filesystem::path& folder,
                                          const OpenOptions& options, OpenReport* report) {
    const HistorySettings settings = readHistorySettings(folder);
    OpenOptions chosen = options;
    if (chosen.url.empty())
        chosen.url = settings.url;
    if (chosen.desk.empty())
        chosen.desk = settings.desk;
    // The server stores names as UTF-8 and would refuse every claim of another one.
    if (!utf8::isValid(chosen.desk))
        throw HistoryError("端末名「" + utf8::withReplacement(chosen.desk) +
                           "」が UTF-8 の文字ではありません。Shift-JIS などの名前は UTF-8 で" +
                           "書き直してください");
    if (chosen.url.empty())
        return openSqliteHistory(folder, chosen, report);
    return openSharedDesk(folder, chosen);
}

} // namespace history
