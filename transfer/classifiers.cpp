#include "transfer/classifiers.h"

#include "platform/codepage.h"
#include "text/text_ops.h"

#include <array>
#include <vector>

namespace transfer {

using text::CharCount;
using text::CountOccurrences;
using text::Trim;

namespace {

std::vector<std::string> toCp932(std::initializer_list<const char*> utf8) {
    std::vector<std::string> out;
    out.reserve(utf8.size());
    for (const char* s : utf8)
        out.push_back(cp932::fromUtf8(s));
    return out;
}

// The sum of CountOccurrences over a fixed list of words, in one walk over the text: the
// classifiers run on every line of every transfer. For a word that cannot overlap itself, its
// non-overlapping matches are exactly the character positions where it starts, so one walk
// finds them all; a word that can overlap itself is counted on its own.
class WordCounter {
public:
    explicit WordCounter(std::vector<std::string> words) {
        for (std::string& w : words) {
            if (w.empty())
                continue;
            if (overlapsItself(w))
                m_overlapping.push_back(std::move(w));
            else
                m_byFirstByte[static_cast<unsigned char>(w[0])].push_back(std::move(w));
        }
    }

    int count(std::string_view text) const {
        int sum = 0;
        for (std::size_t pos = 0; pos < text.size(); pos += cp932::charLength(text, pos))
            for (const std::string& w : m_byFirstByte[static_cast<unsigned char>(text[pos])])
                if (startsAt(text, pos, w))
                    ++sum;
        for (const std::string& w : m_overlapping)
            sum += CountOccurrences(text, w);
        return sum;
    }

private:
    // Words are a few bytes long: a plain loop beats a library call here.
    static bool startsAt(std::string_view text, std::size_t pos, std::string_view w) {
        if (w.size() > text.size() - pos)
            return false;
        for (std::size_t i = 1; i < w.size(); ++i)
            if (text[pos + i] != w[i])
                return false;
        return true;
    }

    // True when a proper suffix starting on a character boundary equals a prefix.
    static bool overlapsItself(std::string_view w) {
        for (std::size_t pos = cp932::charLength(w, 0); pos < w.size();
             pos += cp932::charLength(w, pos))
            if (w.substr(0, w.size() - pos) == w.substr(pos))
                return true;
        return false;
    }

    std::array<std::vector<std::string>, 256> m_byFirstByte;
    std::vector<std::string> m_overlapping;
};

std::vector<std::string> digitsAndHyphens() {
    return toCp932({"0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "-",
                    "０", "１", "２", "３", "４", "５", "６", "７", "８", "９", "－"});
}

} // namespace

ZipTel ClassifyZipTel(std::string_view line) {
    const int n = CharCount(Trim(line));
    static const WordCounter marks(digitsAndHyphens());
    const int s = marks.count(line);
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
    static const WordCounter words([] {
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
    }());
    const std::string t = Trim(line);
    return {CharCount(t), words.count(t)};
}

int CountMailWebMarks(std::string_view line) {
    static const WordCounter marks({"@", ".com", ".jp", ".co", ".org", ".ne", ".net"});
    return marks.count(line);
}

} // namespace transfer
