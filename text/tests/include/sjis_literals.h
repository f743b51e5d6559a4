#pragma once
// Test texts are written in UTF-8 and held as CP932, like every text of the transfer.
#include "platform/codepage.h"

#include <string>

inline std::string sj(const char* utf8) {
    return cp932::fromUtf8(utf8);
}

// CP932 back to UTF-8, for readable comparisons and failure messages.
inline std::string show(const std::string& sjis) {
    return cp932::toUtf8Lossy(sjis);
}
