// Which history a folder's desk records in: mivo_history.ini beside the other files.
#include "local_buffer.h"
#include "records.h"

#include "platform/atomic_file.h"

namespace history {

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
    // Written by hand: UTF-8, or Shift-JIS like the program's other files.
    bool utf8 = true;
    for (char32_t c : decodeUtf8(bytes))
        utf8 = utf8 && c != U'\uFFFD';
    const std::string text = utf8 ? bytes : utf8Of(bytes);
    HistorySettings settings;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos || line[0] == ';' || line[0] == '#' || line[0] == '[')
            continue;
        const auto trim = [](std::string s) {
            const auto blank = [](char c) { return c == ' ' || c == '\t'; };
            while (!s.empty() && blank(s.back()))
                s.pop_back();
            std::size_t i = 0;
            while (i < s.size() && blank(s[i]))
                ++i;
            return s.substr(i);
        };
        const std::string key = trim(line.substr(0, eq));
        if (key == "Url")
            settings.url = trim(line.substr(eq + 1));
        else if (key == "Desk")
            settings.desk = trim(line.substr(eq + 1));
    }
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
    if (chosen.url.empty())
        return openSqliteHistory(folder, chosen, report);
    return openSharedDesk(folder, chosen);
}

} // namespace history
