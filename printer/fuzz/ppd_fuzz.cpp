// Arbitrary bytes as a queue's PPD: every entry read lies inside the text, and a default paper,
// when one is told, is a page with borders that leave room on it.
#include "printer/ppd_reader.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view ppd(reinterpret_cast<const char*>(data), size);
    auto inside = [&](std::string_view part) {
        return part.empty() ||
               (part.data() >= ppd.data() && part.data() + part.size() <= ppd.data() + ppd.size());
    };
    mvprn::forEachPpdEntry(ppd, [&](const mvprn::PpdEntry& e) {
        if (!inside(e.keyword) || !inside(e.option) || !inside(e.text) || !inside(e.value))
            std::abort();
    });
    if (const auto paper = mvprn::ppdDefaultPaper(ppd)) {
        constexpr int kMax = 200 * 2540;
        if (paper->width < 1 || paper->width > kMax || paper->length < 1 || paper->length > kMax)
            std::abort();
        if (paper->left < 0 || paper->right < 0 || paper->top < 0 || paper->bottom < 0 ||
            paper->left + paper->right >= paper->width ||
            paper->top + paper->bottom >= paper->length)
            std::abort();
    }
    return 0;
}
