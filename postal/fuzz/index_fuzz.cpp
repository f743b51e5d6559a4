// libFuzzer target: arbitrary bytes as a postal index image, read through the same checks and
// accessors as a mapped index file, then asked every question the program asks of it.
// Inputs whose first byte is odd get their header sealed (size, tag and header hash made to
// fit), so that mutations reach the records behind the header's checks.
// Seed it with an index file, e.g. one that mivo_postal wrote to $XDG_CACHE_HOME/mivo_duzidor.
#include "../index.h"
#include "platform/codepage.h"

#include <cstring>

namespace {

constexpr std::size_t kFileSizeAt = 24, kSourceTagAt = 32, kHeaderHashAt = 96, kHeaderSize = 104;

void seal(std::string& image) {
    const std::uint64_t size = image.size(), tag = 0;
    std::memcpy(image.data() + kFileSizeAt, &size, 8);
    std::memcpy(image.data() + kSourceTagAt, &tag, 8);
    const std::uint64_t h = postal::stableHash(std::string_view(image).substr(0, kHeaderHashAt));
    std::memcpy(image.data() + kHeaderHashAt, &h, 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const bool sealed = data[0] & 1;
    std::string image(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (sealed && image.size() >= kHeaderSize)
        seal(image);
    const auto index = postal::Index::fromImage(std::move(image), 0);
    if (!index)
        return 0;
    // Every place and town the index claims, and lookups by code and key.
    const std::size_t places = std::min<std::size_t>(index->placeCount(), 4096);
    for (std::size_t i = 0; i < places; ++i) {
        const postal::Place p = index->placeAt(i);
        (void)index->placesOf(index->codeAt(i));
        (void)index->firstTown(postal::townKey(p.address));
        (void)index->firstTown(p.address);
    }
    for (std::uint32_t t = 0, n = 0; t != postal::Index::kNone && n < 4096; ++n) {
        (void)index->placeAt(index->placeOfTown(t));
        t = index->nextTown(t);
    }
    (void)index->firstTown(cp932::fromUtf8("千代田区丸の内"));
    (void)index->placesOf(1000005);
    return 0;
}
