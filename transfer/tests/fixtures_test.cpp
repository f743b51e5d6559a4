// Pasted order mails (UTF-8) and the JSON the transfer gives for each.
#include "transfer/transfer_json.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Read in binary so the UTF-8 bytes and line ends reach the transfer unchanged. A file that cannot
// be opened gives an empty string.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// JSON without the white space between tokens, so the expected files may be laid out freely.
std::string compact(std::string_view json) {
    // Outside strings, every space, tab and line end is dropped. Inside, a backslash copies the
    // next character too, so an escaped quote does not end the string: { "a" : "b c" } becomes
    // {"a":"b c"}.
    std::string out;
    bool inString = false;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            out += c;
            if (c == '\\' && i + 1 < json.size())
                out += json[++i];
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
            out += c;
        } else if (c != ' ' && c != '\n' && c != '\r' && c != '\t') {
            out += c;
        }
    }
    return out;
}

} // namespace

TEST(Fixtures, OrderMailsGiveTheExpectedFields) {
    // The fixtures are found under MIVO_SOURCE_DIR; without it the test stops here.
    const char* root = std::getenv("MIVO_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    const fs::path dir = fs::path(root) / "transfer/tests/fixtures";
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".txt")
            continue;
        fs::path expected = entry.path();
        expected.replace_extension(".json");
        SCOPED_TRACE(entry.path().filename().string());
        ASSERT_TRUE(fs::exists(expected));
        EXPECT_EQ(compact(transfer::TransferToJson(readFile(entry.path()))),
                  compact(readFile(expected)));
        ++seen;
    }
    // At least four fixtures must be compared, so a wrong or empty folder cannot pass with no
    // comparisons made.
    EXPECT_GE(seen, 4);
}
