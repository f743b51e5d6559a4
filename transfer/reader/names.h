#pragma once
// Names of people and companies: honorifics, readings, company words.
#include "reader/text.h"

namespace transfer::reader {

// "ｻﾏ": exports in half-width kana write the honorific so too.
inline constexpr std::array<V, 8> kHonorifics = {u"御中", u"様",   u"さま", u"殿",
                                                 u"さん", u"宛て", u"宛",   u"ｻﾏ"};

std::size_t honorificLength(V t);

bool isKanaOnly(V k);

bool isCompanyLike(V k);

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
