#pragma once
// The system's printers through libcups. Every request has a bounded wait, so a print server
// that is down or hangs ends in a PrinterSystemError, never in a frozen window.
#include "printer/printer_platform.h"

struct cups_dest_s;

namespace mvprn {

// Resolution assumed when a printer reports none.
inline constexpr int kCupsFallbackDpi = 300;

std::unique_ptr<PrinterPlatform> makeCupsPlatform();
// Starts the first look at the server (the printers and what the default one offers) on a
// worker thread, so that the window does not wait for it; the first CUPS platform to list
// the printers takes it over, with its answer or its failure.
void startCupsLookAhead();
// Whether that look has its answer (or was never started, or was taken over already).
bool cupsLookAheadDone();

// The printers a program may print on from these destinations, in their order.
std::vector<PrinterEntry> listedPrinters(const cups_dest_s* dests, int count);

// How long a connection may take to open, and a request to answer. Tests shorten them.
struct CupsTimeouts {
    int connectMs = 5000;
    double requestSeconds = 15.0;
};
void setCupsTimeouts(const CupsTimeouts& timeouts);

} // namespace mvprn
