#pragma once
// おまかせ転送: reads a pasted order text the way a person copying it onto the slip would.
// Unlike the rules' transfer it looks at every line, tells the recipient's block from the
// orderer's, reads labels ("お名前：", "[TEL]", a label alone on the line above its value),
// spreadsheet rows and one-line records, and skips greetings, goods, prices and dates.
// Where it is unsure it leaves the field empty rather than guess. GUI-free; texts are code
// page 932 byte strings.
#include "transfer/town_dictionary.h"

#include <string>
#include <vector>

namespace transfer {

// The five recipient fields, written the way the slip wants them:
//  zip   "123-4567", half-width;
//  add1  prefecture to street number as written (lines joined without a separator);
//  add2  building and room as written (pieces from several lines joined by one space);
//  name  as written without 様/殿/御中 and without a reading; a company or department given
//        on its own line or field stands in front, separated by one space;
//  tel   half-width, the writer's grouping with brackets, dots and spaces made hyphens,
//        "+81" made "0"; no hyphen is invented.
struct RecipientFields {
    std::string zip;
    std::string add1;
    std::string add2;
    std::string name;
    std::string tel;
};

// Fields the reader found no value for. The second address line is not among them: most
// addresses have none.
enum class MissingField { Zip, Address, Name, Tel };

// A delivery date and time the text asks for ("12月20日着希望", "14-16時", "午前中").
struct DeliveryWish {
    int month = 0; // 0: no date asked for
    int day = 0;
    int slotFrom = 0; // hours; 0: no time asked for; "午前中" is 8 to 12
    int slotTo = 0;
    // お届け通知 ("お届け通知：必要", "配達完了通知 不要"): the slip's 必要 or 不要 box.
    enum class Notice { NotNamed, Wanted, NotWanted } notice = Notice::NotNamed;
};

// One recipient the text names: every place it anchors an address starts one.
struct Candidate {
    RecipientFields fields;
    std::vector<int> lines; // indices of the input lines its fields were taken from, ascending
    std::string reason;     // the heading or words that decided its role (code page 932)
};

struct OrderReading {
    RecipientFields fields;
    // Every recipient the text names, most likely first; candidates[0].fields == fields when
    // the text names any.
    std::vector<Candidate> candidates;
    std::vector<MissingField> missing; // in the order of the slip
    DeliveryWish wish;
    std::vector<std::string> goods; // labelled goods (品名, 商品名 …), 24 bytes each, up to 3
    bool fromOrderer = false;       // no recipient was named: the orderer's block filled the fields
};

// The box of a slip type's time-slot set for the wish: 0 for 午前中, then the sets' ranges in
// order ("12→14時" …); -1 when the wish names no time or one the set does not offer.
int TimeSlotIndex(const DeliveryWish& wish, bool sevenSlots);
// "14-16時", "午前中": the time asked for as the guidance names it (code page 932).
std::string TimeSlotText(const DeliveryWish& wish);

// Reads every line (no limit of lines); blank lines and lines carrying e-mail or web marks
// are skipped. With a town dictionary, a town it knows for the text's postal code (or any town
// it knows) starts an address even without a prefecture or a ward, and the places of that town
// told after the street number go in front of it.
OrderReading ReadOrderText(const std::vector<std::string>& lines,
                           const TownDictionary* towns = nullptr);

// The guidance after a smart transfer: what was not found, or that all was found; and that the
// orderer's block was taken when the text named no recipient.
std::string SmartGuidance(const OrderReading& reading); // code page 932

} // namespace transfer
