#pragma once
// The system's printers through libcups. Every request has a bounded wait, so a print server
// that is down or hangs ends in a PrinterSystemError, never in a frozen window.
#include "printer/printer_platform.h"

namespace mvprn {

// Resolution assumed when a printer reports none.
inline constexpr int kCupsFallbackDpi = 300;

std::unique_ptr<PrinterPlatform> makeCupsPlatform();

// How long a connection may take to open, and a request to answer. Tests shorten them.
struct CupsTimeouts {
    int connectMs = 5000;
    double requestSeconds = 15.0;
};
void setCupsTimeouts(const CupsTimeouts& timeouts);

} // namespace mvprn
