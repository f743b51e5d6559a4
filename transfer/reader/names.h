#pragma once
// Names of people and companies: honorifics, readings, company words.
#include "reader/text.h"

namespace transfer::reader {

// "ｻﾏ": exports in half-width kana write the honorific so too.
inline constexpr std::array<V, 11> kHonorifics = {
    u"御中", u"様", u"さま", u"殿", u"さん", u"宛て", u"宛", u"ｻﾏ", u"くん", u"ちゃん", u"君"};

std::size_t honorificLength(V t);

bool isKanaOnly(V k);

bool isCompanyLike(V k);

// "ナチュラルフットウェア 交換受付センター", "ミドリ商会 返品係": a shop or company and one of its
// desks, the last word naming the desk.
bool isDesk(V k);

// "カフェ アルプス 内", "丸山商店内": at a shop or an office, in care of it; not a family name
// that ends in 内 (竹内).
bool isCareOfInside(V k);

bool isNameChar(char16_t c);

bool isNameLike(V k);

// A token that may stand in a name before 様: no number, no ward or county.
bool isNameToken(V t);

// Without the honorific, a reading in brackets and the spaces around.
U16 cleanName(const Text& t);

} // namespace transfer::reader
