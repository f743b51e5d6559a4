// The installed postal dictionaries: time to read them and build their index (what the worker
// thread does on a first start), to open the built index (what every later start does), one
// lookup each way and one check through the mapped index, and the heap the read dictionary
// holds. The index goes to a cache folder of the run's own.
#include "platform/codepage.h"
#include "postal/postal.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

namespace {

const std::filesystem::path& cache() {
    static const std::filesystem::path folder = [] {
        std::string t = (std::filesystem::temp_directory_path() / "postal-bench-XXXXXX").string();
        return std::filesystem::path(::mkdtemp(t.data()));
    }();
    return folder;
}

std::shared_ptr<const postal::Dictionary> loaded() {
    static const auto dict = postal::Dictionary::open(postal::systemFiles(), nullptr, cache());
    return dict;
}

bool skipWithoutPackage(benchmark::State& state) {
    if (postal::systemFiles().empty()) {
        state.SkipWithError("skkdic-extra is not installed");
        return true;
    }
    return false;
}

void BM_Load(benchmark::State& state) {
    if (skipWithoutPackage(state))
        return;
    const auto files = postal::systemFiles();
    for (auto _ : state)
        benchmark::DoNotOptimize(postal::Dictionary::load(files));
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->MinTime(3);

// A start that finds the index: map it and check its header.
void BM_OpenIndex(benchmark::State& state) {
    if (skipWithoutPackage(state))
        return;
    const auto files = postal::systemFiles();
    loaded(); // built once
    for (auto _ : state)
        benchmark::DoNotOptimize(postal::Dictionary::open(files, nullptr, cache()));
}
BENCHMARK(BM_OpenIndex)->Unit(benchmark::kMicrosecond);

// The first F3 and F4 after a start: a fresh mapping, so that every page they read is faulted in.
void BM_FirstLookupsAfterOpen(benchmark::State& state) {
    if (skipWithoutPackage(state))
        return;
    const auto files = postal::systemFiles();
    loaded();
    const std::string address = cp932::fromUtf8("東京都千代田区丸の内１丁目９番１号");
    for (auto _ : state) {
        const auto dict = postal::Dictionary::open(files, nullptr, cache());
        benchmark::DoNotOptimize(dict->lookup("1000005"));
        benchmark::DoNotOptimize(dict->reverse(address));
        benchmark::DoNotOptimize(dict->check("1000005", address));
    }
}
BENCHMARK(BM_FirstLookupsAfterOpen)->Unit(benchmark::kMicrosecond);

void BM_Memory(benchmark::State& state) {
    if (skipWithoutPackage(state))
        return;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        auto dict = postal::Dictionary::load(postal::systemFiles());
        state.counters["heap_MB"] = double(mallinfo2().uordblks - before) / (1024.0 * 1024.0);
        benchmark::DoNotOptimize(dict);
    }
}
BENCHMARK(BM_Memory)->Iterations(1)->Unit(benchmark::kMillisecond);

// Codes spread over the country, one of them with many addresses.
const char* const kCodes[] = {"0010010", "1000005", "4520961", "5300001", "9071801", "1008111"};

void BM_LookupCode(benchmark::State& state) {
    if (skipWithoutPackage(state))
        return;
    const auto dict = loaded();
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(dict->lookup(kCodes[i++ % std::size(kCodes)]));
}
BENCHMARK(BM_LookupCode);

void BM_ReverseAddress(benchmark::State& state) {
    if (skipWithoutPackage(state))
        return;
    const auto dict = loaded();
    const std::string address = cp932::fromUtf8("東京都千代田区丸の内１丁目９番１号　丸の内ビル");
    for (auto _ : state)
        benchmark::DoNotOptimize(dict->reverse(address));
}
BENCHMARK(BM_ReverseAddress);

void BM_Check(benchmark::State& state) {
    if (skipWithoutPackage(state))
        return;
    const auto dict = loaded();
    const std::string code = "1000005";
    const std::string address = cp932::fromUtf8("千代田区丸の内一丁目9番1号");
    for (auto _ : state)
        benchmark::DoNotOptimize(dict->check(code, address));
}
BENCHMARK(BM_Check);

} // namespace

BENCHMARK_MAIN();
