#pragma once
// The six pre-printed slip forms. A slip type is identified everywhere by the exact CP932 bytes
// of its list entry: the renderer compares them and the registration file uses them as section.
#include <array>
#include <string>
#include <string_view>

namespace slip {

enum class TimeSet { Six, Seven };
enum class LayoutFamily { A, B };

struct SlipType {
    std::string_view utf8; // the list entry as shown
    std::string sjis;      // the same text in CP932, byte for byte the identity of the type
    TimeSet timeSet;
    LayoutFamily family;
    int goodsLines; // goods lines the form has room for
};

inline constexpr int kSlipTypeCount = 6;

// In list order (index 0 to 5).
const std::array<SlipType, kSlipTypeCount>& slipTypes();

// The type whose CP932 text equals sjis byte for byte, or nullptr.
const SlipType* findSlipType(std::string_view sjis);

// Captions of the two time-slot sets, in box order (UTF-8).
inline constexpr std::array<std::string_view, 6> kTimeSlots6 = {"午前中",  "12→14時", "14→17時",
                                                                "17→19時", "19→21時", "希望なし"};
inline constexpr std::array<std::string_view, 7> kTimeSlots7 = {
    "午前中", "12→14時", "14→16時", "16→18時", "18→20時", "20→21時", "希望しない"};

} // namespace slip
