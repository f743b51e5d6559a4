#include "transfer/classifiers.h"

#include "platform/codepage.h"
#include "transfer/text_ops.h"

#include <array>
#include <vector>

namespace transfer {
namespace {

std::vector<std::string> toCp932(std::initializer_list<const char*> utf8) {
    std::vector<std::string> out;
    out.reserve(utf8.size());
    for (const char* s : utf8)
        out.push_back(cp932::fromUtf8(s));
    return out;
}

int countAll(std::string_view line, const std::vector<std::string>& words) {
    int sum = 0;
    for (const std::string& w : words)
        sum += CountOccurrences(line, w);
    return sum;
}

const std::vector<std::string>& digitsAndHyphens() {
    static const std::vector<std::string> marks =
        toCp932({"0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "-",
                 "０", "１", "２", "３", "４", "５", "６", "７", "８", "９", "－"});
    return marks;
}

} // namespace

ZipTel ClassifyZipTel(std::string_view line) {
    const int n = CharCount(Trim(line));
    const int s = countAll(line, digitsAndHyphens());
    const int d = n - s;
    if (n == 8 && d == 0)
        return ZipTel::Zip;
    if (n > 10 && d < 2)
        return ZipTel::Tel;
    if (n > 10 && d > 2)
        return ZipTel::Add;
    return ZipTel::Undecided;
}

const std::string& ZipTelVerdictText(ZipTel verdict) {
    static const std::array<std::string, 4> texts = {cp932::fromUtf8("〒"), "TEL", "ADD",
                                                     cp932::fromUtf8("〒/電話番工判断")};
    return texts[static_cast<std::size_t>(verdict)];
}

bool IsPrefecture(std::string_view line) {
    static const std::vector<std::string> names = toCp932({
        "北海道", "青森県", "岩手県", "宮城県", "秋田県", "山形県",   "福島県", "茨城県",
        "栃木県", "群馬県", "埼玉県", "千葉県", "東京都", "神奈川県", "新潟県", "富山県",
        "石川県", "福井県", "山梨県", "長野県", "岐阜県", "静岡県",   "愛知県", "三重県",
        "滋賀県", "京都府", "大阪府", "兵庫県", "奈良県", "和歌山県", "鳥取県", "島根県",
        "岡山県", "広島県", "山口県", "徳島県", "香川県", "愛媛県",   "高知県", "福岡県",
        "佐賀県", "長崎県", "熊本県", "大分県", "宮崎県", "鹿児島県", "沖縄県",
    });
    for (const std::string& name : names)
        if (line == name)
            return true;
    return false;
}

NameAddrCount CountNameAddr(std::string_view line) {
    static const std::vector<std::string> words = [] {
        std::vector<std::string> w = digitsAndHyphens();
        for (std::string& s : toCp932({
                 "北海道", "都",         "県",     "府",     "市",     "区",     "町",
                 "村",     "字",         "番地",   "丁目",   "階",     "号",     "F",
                 "Ｆ",     "郵便局",     "局留",   "局止",   "ビル",   "ﾋﾞﾙ",    "メゾン",
                 "ﾒｿﾞﾝ",   "マンション", "ﾏﾝｼｮﾝ",  "ハイツ", "ﾊｲﾂ",    "コーポ", "ｺｰﾎﾟ",
                 "カーサ", "ｶｰｻ",        "小学校", "中学",   "中学校", "高校",   "高等学校",
             }))
            w.push_back(std::move(s));
        return w;
    }();
    const std::string t = Trim(line);
    return {CharCount(t), countAll(t, words)};
}

int CountMailWebMarks(std::string_view line) {
    static const std::vector<std::string> marks = {"@",    ".com", ".jp", ".co",
                                                   ".org", ".ne",  ".net"};
    return countAll(line, marks);
}

} // namespace transfer
