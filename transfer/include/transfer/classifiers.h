#pragma once
// The four line classifiers of the transfer, as pure functions of one line (code page 932).
#include <string>
#include <string_view>

namespace transfer {

enum class ZipTel { Zip, Tel, Add, Undecided };

// Postal code or telephone, by counting digits and hyphens (half- and full-width).
ZipTel ClassifyZipTel(std::string_view line);

// The verdict texts the hidden button shows: "〒", "TEL", "ADD", "〒/電話番工判断".
const std::string& ZipTelVerdictText(ZipTel verdict);

// True when the line is exactly one of the 47 prefecture names.
bool IsPrefecture(std::string_view line);

struct NameAddrCount {
    int characters = 0; // of the trimmed line
    int marks = 0;      // address words and digits; 0 means the line looks like a name
};
NameAddrCount CountNameAddr(std::string_view line);

// E-mail and web marks ("@", ".com", ".jp", ".co", ".org", ".ne", ".net"; they overlap).
int CountMailWebMarks(std::string_view line);

} // namespace transfer
