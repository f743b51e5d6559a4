// The index file in the cache folder: written once and mapped after, rebuilt when it is damaged
// in any way or older than its dictionaries, and built in the background without ever holding
// up the end of the program.
#include "../index.h"
#include "platform/codepage.h"
#include "postal/postal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using cp932::fromUtf8;
using cp932::toUtf8;

// Both fixture dictionaries sit in the folder named by POSTAL_FIXTURES; every test indexes this
// same pair, so their answers are known in advance.
const fs::path kTowns = POSTAL_FIXTURES "/towns.zipcode";
const fs::path kOffices = POSTAL_FIXTURES "/offices.zipcode";

// Each test gets its own uniquely named folder under the system temp directory, removed with all
// its contents at the end, so no test sees another's index.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the six X characters inside the buffer itself, so it needs a writable
        // owned string, not a literal.
        std::string t = (fs::temp_directory_path() / "mivo-index-XXXXXX").string();
        m_path = ::mkdtemp(t.data());
    }
    ~TempDir() { fs::remove_all(m_path); }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncating matters for the damage tests: a shorter image must replace the whole file, not just
// overwrite its first bytes.
void writeAll(const fs::path& p, std::string_view bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The files of a folder, and its one index file (empty when there is not exactly one).
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // Sorting makes the listing comparable to an expected vector, as in the temporary-file test.
    std::sort(names.begin(), names.end());
    return names;
}
fs::path indexIn(const fs::path& folder) {
    const auto names = namesIn(folder);
    // An empty result covers both "no index" and "an index with something beside it", so one check
    // proves "written, no temporary left".
    return names.size() == 1 && names[0].ends_with(".idx") ? folder / names[0] : fs::path();
}

// Answers that go through every part of the index: places by code, towns by key, offices.
void expectFixtureAnswers(const postal::Dictionary& d) {
    // These calls touch places by code, the second office of a shared code, a town found by key,
    // an office check and the code count.
    const auto places = d.lookup("1000005");
    ASSERT_EQ(places.size(), 1u);
    EXPECT_EQ(toUtf8(places[0].address), "東京都千代田区丸の内");
    EXPECT_EQ(toUtf8(d.lookup("0368560").at(1).office), "弘前大学　附属図書館");
    EXPECT_EQ(d.reverse(fromUtf8("札幌市白石区南郷通")).codes,
              (std::vector<std::string>{"0030022", "0030023"}));
    EXPECT_EQ(d.check("1008111", fromUtf8("東京都千代田区千代田２番３号")).verdict,
              postal::Verdict::Agree);
    EXPECT_EQ(d.codeCount(), 19u);
    EXPECT_FALSE(d.damaged());
}

// Where the header keeps what the damage tests change.
constexpr std::size_t kVersionAt = 12, kHeaderHashAt = 96, kHeaderSize = 104;
// These are byte offsets of 32-bit fields in the header that give where each record section starts
// in the image.
constexpr std::size_t kPlacesAt = 64, kTownsAt = 80, kSlotsAt = 88;

std::uint32_t u32At(const std::string& image, std::size_t at) {
    std::uint32_t v;
    // memcpy reads an unaligned field without breaking aliasing rules, in host byte order.
    std::memcpy(&v, image.data() + at, 4);
    return v;
}
void putU32(std::string& image, std::size_t at, std::uint32_t v) {
    std::memcpy(image.data() + at, &v, 4);
}
void resealHeader(std::string& image) {
    // The hash covers the first 96 bytes and is stored right after them, so after a field change
    // the header still passes its own hash check.
    const std::uint64_t h = postal::stableHash(std::string_view(image).substr(0, kHeaderHashAt));
    std::memcpy(image.data() + kHeaderHashAt, &h, 8);
}

struct Cache {
    TempDir dir;
    // The cache subfolder does not exist yet, so the first open must create it.
    fs::path folder = dir.path() / "cache";
    std::shared_ptr<const postal::Dictionary> open() const {
        return postal::Dictionary::open({kTowns, kOffices}, nullptr, folder);
    }
};

TEST(PostalIndex, IsWrittenOnceAndMappedAfter) {
    Cache c;
    const auto built = c.open();
    ASSERT_NE(built, nullptr);
    expectFixtureAnswers(*built);
    const fs::path file = indexIn(c.folder);
    ASSERT_FALSE(file.empty()) << "one index file, no temporary left";
    // The test requires the current index version to appear in the file name, between "-v" and
    // "-".
    EXPECT_TRUE(file.filename().string().find("-v" + std::to_string(postal::kIndexVersion) + "-") !=
                std::string::npos);
    const auto time = fs::last_write_time(file);

    const auto mapped = c.open();
    ASSERT_NE(mapped, nullptr);
    expectFixtureAnswers(*mapped);
    // An unchanged write time shows that the second open mapped the file instead of rebuilding it.
    EXPECT_EQ(fs::last_write_time(file), time) << "a valid index is not written again";

    // A cache folder that cannot be made: the dictionary is there all the same.
    writeAll(c.dir.path() / "file", "x");
    // Because "file" is a regular file, no folder can be made under it; open must still return a
    // working dictionary.
    const auto inMemory =
        postal::Dictionary::open({kTowns, kOffices}, nullptr, c.dir.path() / "file" / "cache");
    ASSERT_NE(inMemory, nullptr);
    expectFixtureAnswers(*inMemory);
}

TEST(PostalIndex, ADamagedHeaderOrATruncatedFileIsBuiltAgain) {
    Cache c;
    ASSERT_NE(c.open(), nullptr);
    const fs::path file = indexIn(c.folder);
    const std::string good = readAll(file);
    ASSERT_GT(good.size(), kHeaderSize);

    std::vector<std::pair<std::string, std::string>> damaged;
    // Each of the 104 header bytes is flipped in its own image, and every one of them must be
    // refused.
    for (std::size_t i = 0; i < kHeaderSize; ++i) {
        std::string bad = good;
        bad[i] = static_cast<char>(bad[i] ^ 0x5A);
        damaged.emplace_back("header byte " + std::to_string(i), bad);
    }
    // The sizes tried are empty, one byte, one short of the header, exactly the header, half the
    // file and one byte short.
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, kHeaderSize - 1, kHeaderSize,
                             good.size() / 2, good.size() - 1})
        damaged.emplace_back("truncated to " + std::to_string(size), good.substr(0, size));
    damaged.emplace_back("a byte added", good + '\0');
    std::string otherVersion = good;
    putU32(otherVersion, kVersionAt, postal::kIndexVersion + 1);
    // Resealing leaves only the version number wrong, so the version check itself is what must
    // reject this image.
    resealHeader(otherVersion);
    damaged.emplace_back("another version", otherVersion);

    for (const auto& [what, bytes] : damaged) {
        writeAll(file, bytes);
        const auto d = c.open();
        ASSERT_NE(d, nullptr) << what;
        expectFixtureAnswers(*d);
        // Each rebuild must match the first image byte for byte, so building is deterministic.
        EXPECT_EQ(readAll(file), good) << what << ": written again";
    }
}

TEST(PostalIndex, RecordsPointingOutsideAreNeverFollowed) {
    Cache c;
    ASSERT_NE(c.open(), nullptr);
    const fs::path file = indexIn(c.folder);
    const std::string good = readAll(file);
    const std::uint32_t places = u32At(good, kPlacesAt), towns = u32At(good, kTownsAt),
                        slots = u32At(good, kSlotsAt), slotCount = u32At(good, 48);

    // Each change sits in a record, past the header's checks; the lookups that reach it must
    // stay inside the image, leave the record out and remove the file.
    const struct {
        const char* what;
        std::size_t at; // in the image
        std::uint32_t value;
    } cases[] = {
        {"an address offset past the end", places + 4, 0xFFFFFF00},
        {"an office offset past the end", places + 8, 0x7FFFFFFF},
        {"a code of eight digits", places, 99999999},
        {"a town's key past the end", towns, 0xFFFFFFF0},
        {"a town's place past the end", towns + 8, 0x00FFFFFF},
        {"a town chain going back", towns + 16 + 12, 0},
    };
    // Every case keeps the header intact, so open maps the file, and the fault shows only when a
    // lookup reaches the changed record.
    for (const auto& k : cases) {
        std::string bad = good;
        putU32(bad, k.at, k.value);
        writeAll(file, bad);
        const auto d = c.open();
        ASSERT_NE(d, nullptr) << k.what;
        // The codes swept run from 1000000 upward in steps of 1111, cut to seven characters:
        // 8998889 gives 9998889, and 9998889 gives "1099888". That is about 9000 lookups spread
        // over the code space.
        for (std::uint32_t code = 0; code < 10000000; code += 1111)
            (void)d->lookup(std::to_string(code + 1000000).substr(0, 7));
        for (const char* code : {"0010000", "0010010", "1000005", "0368560", "0030022"})
            for (const auto& p : d->lookup(code))
                (void)d->check(code, p.address), (void)d->reverse(p.address);
        (void)d->reverse(fromUtf8("札幌市白石区南郷通"));
        // Reaching the bad record must mark the dictionary damaged and delete its file, leaving
        // the answers already given untouched.
        EXPECT_TRUE(d->damaged()) << k.what;
        EXPECT_FALSE(fs::exists(file)) << k.what;
        // The next open finds no file and writes a correct one again.
        ASSERT_NE(c.open(), nullptr);
        EXPECT_EQ(readAll(file), good) << k.what << ": built again at the next open";
    }

    // Every slot taken, by towns whose keys never match: a miss ends all the same.
    std::string full = good;
    // Every slot is set to 0, so a probe for a missing key never meets an empty slot; reverse must
    // still return, with no codes.
    for (std::uint32_t s = 0; s < slotCount; ++s)
        putU32(full, slots + 4 * s, 0);
    writeAll(file, full);
    const auto d = c.open();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->reverse(fromUtf8("大阪府大阪市北区")).codes.empty());
}

TEST(PostalIndex, ATemporaryFileLeftByAKilledBuildIsRemovedByTheNextWrite) {
    Cache c;
    ASSERT_NE(c.open(), nullptr);
    const fs::path index = indexIn(c.folder);
    ASSERT_FALSE(index.empty());
    fs::remove(index);
    // This mimics a temporary left by a killed build, named after the index and dated two minutes
    // back; the next write must clear it.
    const fs::path left = c.folder / ("." + index.filename().string() + ".mivo-tmp.a1B2c3");
    writeAll(left, "half an index");
    fs::last_write_time(left, fs::file_time_type::clock::now() - std::chrono::minutes(2));
    ASSERT_NE(c.open(), nullptr);
    EXPECT_EQ(namesIn(c.folder), std::vector<std::string>{index.filename().string()});
}

TEST(PostalIndex, ANewerDictionaryIsIndexedAgain) {
    Cache c;
    const fs::path towns = c.dir.path() / "towns.zipcode";
    fs::copy_file(kTowns, towns);
    ASSERT_NE(postal::Dictionary::open({towns}, nullptr, c.folder), nullptr);
    const fs::path before = indexIn(c.folder);
    ASSERT_FALSE(before.empty());

    // The appended line follows the dictionary format. Pushing the write time 5 seconds ahead
    // makes the dictionary plainly newer than its index.
    std::ofstream(towns, std::ios::app) << "9876543 /ABC/\n";
    fs::last_write_time(towns, fs::last_write_time(towns) + std::chrono::seconds(5));
    const auto d = postal::Dictionary::open({towns}, nullptr, c.folder);
    ASSERT_NE(d, nullptr);
    // Finding the new code proves the dictionary was indexed again rather than the old index being
    // mapped.
    ASSERT_EQ(d->lookup("9876543").size(), 1u);
    EXPECT_EQ(d->lookup("9876543")[0].address, "ABC");
    const fs::path after = indexIn(c.folder);
    EXPECT_FALSE(after.empty()) << "the old index is removed";
    // A non-empty indexIn means exactly one file remains, and a different name means it is not the
    // old index.
    EXPECT_NE(after, before);
}

TEST(PostalIndexLoader, MapsAtOnceOrBuildsInTheBackground) {
    Cache c;
    {
        postal::IndexLoader first({kTowns, kOffices}, c.folder);
        // No index exists yet, so nothing can be mapped before build starts the worker.
        EXPECT_FALSE(first.ready());
        first.build();
        const auto d = first.loading().get();
        ASSERT_NE(d, nullptr);
        expectFixtureAnswers(*d);
        // Waiting first ensures the worker has finished, so abandon has nothing to stop and
        // returns false.
        first.waitForWorker();
        EXPECT_FALSE(first.abandon()) << "the worker has ended";
    }
    ASSERT_FALSE(indexIn(c.folder).empty());
    postal::IndexLoader second({kTowns, kOffices}, c.folder);
    // The first loader left its index behind, so this one is ready at construction without
    // building.
    ASSERT_TRUE(second.ready());
    expectFixtureAnswers(*second.loading().get());
}

TEST(PostalIndexLoader, SomeoneWaitingBuildsItAtOnce) {
    // hurry is tried both before any build and while a background build is running.
    for (const bool started : {false, true}) {
        Cache c;
        postal::IndexLoader loader({kTowns, kOffices}, c.folder);
        if (started)
            loader.build();
        loader.hurry();
        ASSERT_TRUE(loader.ready());
        const auto d = loader.loading().get();
        ASSERT_NE(d, nullptr);
        expectFixtureAnswers(*d);
        // Waiting for the worker means no write is still under way when the folder is listed.
        loader.waitForWorker();
        EXPECT_FALSE(indexIn(c.folder).empty()) << "written, no temporary left";
    }
}

TEST(PostalIndexLoader, AnAbandonedBuildLeavesNoTemporaryFile) {
    for (int i = 0; i < 20; ++i) {
        Cache c;
        postal::IndexLoader loader({kTowns, kOffices}, c.folder);
        loader.build();
        // Odd rounds sleep 200·i microseconds, from 200 to 3800, so abandon lands at different
        // points in the build.
        if (i % 2)
            std::this_thread::sleep_for(std::chrono::microseconds(200 * i));
        loader.abandon();
        loader.waitForWorker();
        // Abandoned before it ended: nothing; after: the dictionary and its index.
        const auto d = loader.loading().get();
        // An early abandon may leave no folder at all; any folder that does exist must hold only
        // index files.
        if (fs::exists(c.folder)) {
            for (const std::string& name : namesIn(c.folder))
                EXPECT_TRUE(name.ends_with(".idx")) << name;
        }
        // The result is empty when the build was abandoned in time; otherwise it must answer in
        // full.
        if (d)
            expectFixtureAnswers(*d);
    }
}

} // namespace
