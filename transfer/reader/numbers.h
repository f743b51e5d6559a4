#pragma once
// Postal codes, telephone numbers, and the numbers a person skips: dates, clocks, prices.
#include "reader/text.h"
#include <initializer_list>

namespace transfer::reader {

struct Found {
    std::size_t begin = 0;
    std::size_t end = 0;
    U16 value;
};

// A postal code at pos: three digits, an optional hyphen or space, four digits.
std::optional<Found> zipAt(V k, std::size_t pos);

// A postal code after "〒" anywhere, or at the start of the value (anywhere when the label
// said it is one).
std::optional<Found> findZip(V k, bool anywhere);

// "… 愛知県 460-0003": a code with its hyphen standing as a word of its own, where an address
// written in the order used abroad puts it, after the prefecture.
std::optional<Found> findZipToken(V k);

// "14:04", "午後2:04": the time before a message in a chat history.
bool isClock(V k);

// "山口 剛  14:22": the colon at i stands in a clock, not after a label ("住所1:1-4").
bool clockAt(V k, std::size_t i);

// "2026/12/10(木)", "2026年12月10日": a line that starts with a date.
bool startsWithDate(V k);

// "3,300": a comma that groups thousands, not one that separates fields.
bool isThousandsComma(V k, std::size_t i);

// "2026/12/12", "12/15": a slash inside a date, not one that separates fields.
bool isDateSlash(V k, std::size_t i);

// The digits of a value that is one half of a postal code ("520", "0061"); empty otherwise.
U16 zipHalf(V k);

bool isPhoneSeparator(char16_t c);

// A telephone number starting at i: 10 or 11 digits from a leading 0 (or "+81" for it),
// grouped by hyphens, spaces, dots or brackets. The value keeps the grouping with hyphens.
std::optional<Found> phoneAt(V k, std::size_t i);

std::optional<Found> findPhone(V k);

// Widens a number's span over its label and brackets: "（携帯 080-…）", "TEL:03-…".
void widenPhone(V k, Found& f);

bool endsWithAny(V s, std::initializer_list<V> words);

// Sentences: greetings, requests, notes. Addresses and names never end like this.
bool isSentence(V k);

// Goods counted or weighed: "じゃがいも10kg", "りんごジュース 6本".
bool isGoods(V k);

// A word that ends an address when it follows it: a delivery wish ("12/20午前着", "14-16時希望"),
// a price, goods, a note ("（不在時は宅配ボックスへ）"), the next label ("■お届け希望日",
// "メモ：").
bool isNoiseWord(V t);

// Lines a person skips: prices, dates and times, quantities, order data, the country.
bool isNoise(V k);

} // namespace transfer::reader
