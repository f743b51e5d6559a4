#pragma once
// The labels of the clean-up ("お名前", "TEL", "様", "：" …) cut out of one line where they stand
// as labels, never out of the words of an address or a name.
#include <string>
#include <string_view>

namespace transfer {

// The line (code page 932) without its labels and without the blanks and control bytes that
// then lead it. A label stands as a label:
// - a word label ("お名前", "ご住所", "電話番号" …) at the start of the line or of a field (after a
//   blank, a separator or another label), or followed by a blank or a separator;
// - "様" where it closes a name: followed by a blank, a separator or the end of the line (so not
//   before "方"), unless the word it closes reads as an address ("…阿仁小様");
// - "TEL", "Tel", "tel" and their full-width forms where no letter touches them ("HOTEL" stays);
// - ":" and "：" except between two digits ("10:00" stays);
// - "〒" and "℡" everywhere.
std::string RemoveLabels(std::string_view line);

} // namespace transfer
