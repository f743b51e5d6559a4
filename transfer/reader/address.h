#pragma once
// Addresses: prefectures, towns, street numbers, buildings and rooms.
#include "reader/text.h"
#include "transfer/town_dictionary.h"

namespace transfer::reader {

inline constexpr std::array<V, 47> kPrefectures = {
    u"北海道", u"青森県", u"岩手県", u"宮城県", u"秋田県", u"山形県",   u"福島県", u"茨城県",
    u"栃木県", u"群馬県", u"埼玉県", u"千葉県", u"東京都", u"神奈川県", u"新潟県", u"富山県",
    u"石川県", u"福井県", u"山梨県", u"長野県", u"岐阜県", u"静岡県",   u"愛知県", u"三重県",
    u"滋賀県", u"京都府", u"大阪府", u"兵庫県", u"奈良県", u"和歌山県", u"鳥取県", u"島根県",
    u"岡山県", u"広島県", u"山口県", u"徳島県", u"香川県", u"愛媛県",   u"高知県", u"福岡県",
    u"佐賀県", u"長崎県", u"熊本県", u"大分県", u"宮崎県", u"鹿児島県", u"沖縄県"};

bool startsWithPrefecture(V k);

// Position of the first building word, or npos.
std::size_t buildingWordAt(V k);

bool isKanjiNumeral(char16_t c);

// A room or floor on its own: "1203", "#305", "18F", "30階", "1505号室", "3-201", "A-101".
bool isUnit(V t);

// Where a street number is in a token: a digit, or a kanji numeral before 丁目/番.
std::size_t streetNumberAt(V t);

// A floor or room with its mark: "18F", "30階", "1505号室", "#305", "A-101".
bool isRoom(V t);

// A token that holds the street number (and not only a building's floor or room).
bool isStreetToken(V t);

bool continuesStreet(V prev, V next);

// The longest run of katakana in a word.
std::size_t katakanaRun(V t);

struct StreetSplit {
    bool street = false;
    std::size_t headEnd = 0;      // end of the street number
    std::size_t tailStart = npos; // start of what follows it after a space
    std::size_t streetStart = 0;  // start of the word holding the street number
};

// Splits an address line after its street number: "…芝公園4-2-8 芝公園レジデンス1203".
StreetSplit splitStreet(V k);

bool isBuildingLine(V k);

// Words of the municipality and below; a line holding one continues an address.
bool hasAddressWord(V k);

// Names of places above the street, in any order: "名古屋市中区 愛知県", "博多区".
bool isRegion(V k);

// An address that already names its town's municipality or prefecture.
bool namesPlace(V k);

bool isAddressLike(V k);

// "梅田郵便局留め", "札幌中央営業所止め": a parcel held for collection.
bool isHoldLine(V k);

// Where an address with a street number stops: before a delivery wish, goods, a price or a
// note glued to it or following it on the line; the text's size when nothing follows.
std::size_t addressEnd(V k);

// The postal dictionary's towns for the codes of a text, when a dictionary is installed.
class TownAnchor {
public:
    explicit TownAnchor(const TownDictionary* dictionary) : m_dictionary(dictionary) {}
    // A postal code of the text, "105-0011".
    void codeSeen(V code);
    bool active() const { return m_dictionary != nullptr; }
    // Whether k begins with a town of the text's codes (the prefecture may be left out), or,
    // when the text has no code the dictionary holds, with any town it knows and a number.
    bool startsTown(V k) const;
    // "小布施町", "上高井郡", "永木町": a municipality or town within a town of the text's codes.
    bool partOfTown(V k) const;

private:
    const TownDictionary* m_dictionary;
    std::vector<U16> m_codes;
    std::vector<U16> m_towns;
};

} // namespace transfer::reader
