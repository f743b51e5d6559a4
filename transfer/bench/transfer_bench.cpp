// One transfer of a 16-line memo, the largest the pre-cleaning looks at.
#include "platform/codepage.h"
#include "platform/utf8.h"
#include "transfer/order_reader.h"
#include "transfer/postal_towns.h"
#include "transfer/transfer.h"
#include "transfer/transfer_json.h"

#include <benchmark/benchmark.h>

namespace {

std::vector<std::string> sixteenLines() {
    const char* lines[] = {
        "ご注文ありがとうございます。",
        "■お届け先",
        "〒１０５－００１１",
        "東京都",
        "港区芝公園１－２－３",
        "芝公園ハイツ１０１号室",
        "お名前：山田　太郎　様",
        "電話番号：０３－１２３４－５６７８",
        "メール：taro@example.co.jp",
        "■ご注文者",
        "〒５３０－０００１ 大阪府大阪市北区梅田１－１－１ 梅田ビル２０階",
        "氏名：佐藤　花子",
        "TEL：06-1234-5678",
        "https://shop.example.jp/",
        "お支払い方法：代金引換",
        "配送希望時間：14:00～16:00",
    };
    std::vector<std::string> out;
    for (const char* l : lines)
        out.push_back(cp932::fromUtf8(l));
    return out;
}

void BM_TransferSixteenLines(benchmark::State& state) {
    const std::vector<std::string> memo = sixteenLines();
    transfer::TransferState warm;
    warm.Memo1 = memo;
    transfer::BitBtn_1Click(warm); // builds the tables once
    for (auto _ : state) {
        transfer::TransferState s;
        s.Memo1 = memo;
        benchmark::DoNotOptimize(transfer::BitBtn_1Click(s));
        benchmark::DoNotOptimize(s.Edit_Add1.data());
    }
}
BENCHMARK(BM_TransferSixteenLines)->Unit(benchmark::kMicrosecond);

// おまかせ転送 on the same 16 lines: it reads all of them, blocks and labels included.
void BM_SmartTransferSixteenLines(benchmark::State& state) {
    const std::vector<std::string> memo = sixteenLines();
    transfer::ReadOrderText(memo);
    for (auto _ : state) {
        const transfer::OrderReading r = transfer::ReadOrderText(memo);
        benchmark::DoNotOptimize(r.fields.add1.data());
    }
}
BENCHMARK(BM_SmartTransferSixteenLines)->Unit(benchmark::kMicrosecond);

// The same with the installed postal dictionary anchoring the address (loaded before the clock).
void BM_SmartTransferSixteenLinesWithDictionary(benchmark::State& state) {
    const auto dictionary = postal::Dictionary::load(postal::systemFiles());
    if (!dictionary) {
        state.SkipWithError("no postal dictionary installed");
        return;
    }
    const transfer::PostalTowns towns(dictionary);
    const std::vector<std::string> memo = sixteenLines();
    transfer::ReadOrderText(memo, &towns);
    for (auto _ : state) {
        const transfer::OrderReading r = transfer::ReadOrderText(memo, &towns);
        benchmark::DoNotOptimize(r.fields.add1.data());
    }
}
BENCHMARK(BM_SmartTransferSixteenLinesWithDictionary)->Unit(benchmark::kMicrosecond);

// A paste of 1 MB of characters code page 932 cannot hold (emoji, 40 to a line), from the
// pasted UTF-8 through each button's whole path: every one is left out, each kind named once.
// Arg 0: テキスト転送, 1: おまかせ転送.
void BM_PasteOfOneMegabyteOfEmoji(benchmark::State& state) {
    std::string pasted;
    for (char32_t c = 0x1F300; pasted.size() + 5 <= (std::size_t{1} << 20); ++c) {
        if (c > 0x1FAFF)
            c = 0x1F300;
        utf8::append(pasted, c);
        if (c % 40 == 0)
            pasted += '\n';
    }
    for (auto _ : state) {
        const std::string json = state.range(0) ? transfer::SmartTransferToJson(pasted)
                                                : transfer::TransferToJson(pasted);
        benchmark::DoNotOptimize(json.data());
    }
}
BENCHMARK(BM_PasteOfOneMegabyteOfEmoji)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
