/*
 * Builds a fixed table of slip types on first use and looks a type up by exact CP932 text. Each
 * entry pairs a UTF-8 label with the same label converted to CP932, plus its time set, layout
 * family and a goods count.
 */
#include "slip/slip_types.h"

#include "platform/codepage.h"

namespace slip {

const std::array<SlipType, kSlipTypeCount>& slipTypes() {
    // The lambda runs once, as a function-local static, so cp932::fromUtf8 is called only on first
    // use and the returned reference stays valid for the program's life.
    static const std::array<SlipType, kSlipTypeCount> types = [] {
        auto make = [](std::string_view utf8, TimeSet set, LayoutFamily family, int goods) {
            return SlipType{utf8, cp932::fromUtf8(utf8), set, family, goods};
        };
        // Index 3 has one half-width space after the two full-width ones; it is part of the key.
        return std::array<SlipType, kSlipTypeCount>{
            make("元払い(B)　ﾕ00712", TimeSet::Six, LayoutFamily::B, 3),
            make("元払い(B)　ﾕ00720", TimeSet::Seven, LayoutFamily::A, 3),
            make("元払い(B)　ﾕ00724", TimeSet::Six, LayoutFamily::A, 3),
            make("ｾｷｭﾘﾃｨ　　 ﾕ00725", TimeSet::Seven, LayoutFamily::B, 3),
            make("着払い　　　ﾕ00728", TimeSet::Seven, LayoutFamily::B, 2),
            make("着払い　　　ﾕ00763", TimeSet::Six, LayoutFamily::B, 2),
        };
    }();
    return types;
}

// Returns a pointer into the static table, or nullptr when no entry's CP932 bytes match exactly,
// so a label one space short finds nothing.
const SlipType* findSlipType(std::string_view sjis) {
    for (const auto& t : slipTypes())
        if (t.sjis == sjis)
            return &t;
    return nullptr;
}

} // namespace slip
