#pragma once
// Text forms put right before a text is read: a scan's misread letters and numbers read out.
#include "reader/text.h"
#include "transfer/town_dictionary.h"

namespace transfer::reader {

// Puts right, in place, what a scan misread (干/T for 〒, O for 0, l or | for 1, 果 for 県,
// ロ for 口) and numbers spoken digit by digit (七九〇の〇〇〇四, 〇八九ハイフン九四一…), each only
// where the result is confirmed: postal codes by the dictionary (none without one), telephone
// numbers by their shape, prefectures by the list.
void readTextForms(std::vector<U16>& lines, const TownDictionary* towns);

} // namespace transfer::reader
