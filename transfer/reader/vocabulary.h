#pragma once
// The words of labels (which block, which field) and the marks round them: one table.
#include "reader/text.h"

namespace transfer::reader {

enum class Blk : std::uint8_t { None, Recipient, Orderer, Other };

enum class Fld : std::uint8_t {
    None,
    Name,
    Given, // a given name told apart from the family name ("First name")
    Kana,
    Zip,
    Address,
    Building,
    Tel,
    Company,
    Dept,
    Ignore
};

struct Label {
    Blk blk = Blk::None;
    Fld fld = Fld::None;
    bool any() const { return blk != Blk::None || fld != Fld::None; }
};

struct Word {
    V text;
    Blk blk;
    Fld fld;
};

// Characters that stand between label words or around a label: brackets and the like.
bool isLabelFiller(char16_t c);

// The label key: ASCII lower case, spaces left out.
U16 labelKey(V key);

void merge(Label& l, const Word& w);

// The label words by their first character (bucketed by its low byte), so that a line that
// holds no label costs one look per character.
const std::vector<const Word*>& wordsStartingWith(char16_t c);

// Consumes label words and fillers from the start of a label key; returns how far it got
// (0 when no word was found).
std::size_t chainLabel(V k, Label& out);

// A label known to be one (it stood before a colon or in brackets): the chain, or else the
// words it contains.
Label lenientLabel(V k);

// "お届け先住所2", "電話番号1", "address1": a label numbering the parts of one field.
bool numberedLabel(V k);

// The places of their own an order text may name: "自宅", "会社".
inline constexpr std::array<V, 6> kPlaceWords = {u"自宅", u"会社",   u"勤務先",
                                                 u"職場", u"事務所", u"実家"};

// The place a label names ("ご自宅" → "自宅"), or an empty view.
V placeWordOf(V labelKey);

// "合計", "Total": the first cell of a sum under a sheet's rows.
bool isTotal(V k);

bool isOpenBracket(char16_t c);

bool isCloseBracket(char16_t c);

// Marks that decorate a line: bullets, stars, rules.
bool isDecoration(char16_t c);

// Web forms mark a field "必須" or "任意"; pasted, the mark stands beside its label:
// "お名前 ( 必須 )", "【必須】ご住所".
Text withoutFormMarks(const Text& t);

// "送り先→大阪府…", "TEL>03-…": an arrow typed between a label and its value.
bool isArrow(char16_t c);

} // namespace transfer::reader
