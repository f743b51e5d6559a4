#pragma once
// What a print queue offers and what its user chose for it with lpoptions: paper sizes read from
// the server and the queue's PPD, trays, and the user's own defaults.
// Within namespace mvprn the libcups calls below are the loaded library's (cups_library.h).
#include "cups_library.h"
#include "printer/cups_platform.h"
#include "printer/ppd_reader.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mvprn::queue_paper {

// What one printer offers, read once per enumeration.
struct Details {
    struct Media {
        std::string keyword; // what a job names it by; empty when it cannot be named
        QString name;
        cups_size_t size; // hundredths of millimetres
    };
    struct Source {
        std::string keyword; // the PPD's InputSlot choice, or the IPP media-source
        QString name;
    };
    std::vector<Media> media;
    std::vector<Source> sources;
    // A PPD queue's driver reads the source as its InputSlot option; an IPP queue takes it
    // inside media-col.
    bool sourcesFromPpd = false;
    int defaultMedia = -1;
    int defaultSource = -1; // -1: the queue names no default source
    // The queue's default paper with the borders the queue prints it with.
    cups_size_t defaultSize{};
    // The paper and tray the user made the queue's defaults (lpoptions), as lpoptions holds
    // them: a job that keeps these defaults carries them, as lp sends them, since the server
    // knows nothing of them.
    std::vector<std::pair<std::string, std::string>> userPaper;
    // The default tray is the user's: sent as a tray chosen in the program is, in the form the
    // driver reads (a PPD driver ignores a media-source beside a media).
    bool userTray = false;
    Resolution resolution{kCupsFallbackDpi, kCupsFallbackDpi};
    // Kept for the jobs: asking the server for them again costs two requests per print.
    std::shared_ptr<cups_dest_t> dest;
    std::shared_ptr<cups_dinfo_t> info;
};

// Options of one queue.
struct Options {
    int count = 0;
    cups_option_t* options = nullptr;
    Options() = default;
    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;
    ~Options() { cupsFreeOptions(count, options); }
    const char* get(const char* name) const { return cupsGetOption(name, count, options); }
};

// The keyword a job names a size by: the server's "_borderless" suffix taken off.
std::string jobKeyword(std::string keyword);
QString readableMediaName(const std::string& keyword, const cups_size_t& size);
bool sameSize(const cups_size_t& a, const cups_size_t& b);
bool readDefaultSize(http_t* h, cups_dest_t* d, cups_dinfo_t* i, cups_size_t& out);
bool sameName(const std::string& ppdChoice, const char* keyword);
void readPpdSlots(std::string_view ppd, std::vector<Details::Source>& choices,
                  std::string& defaultSlot);
cups_size_t cupsSize(const PpdPaper& paper);
void readLpoptions(const char* printer, Options& out);
void takeUserPaper(const Options& user, std::string_view ppd, Details& out);
void takeUserTray(const Options& user, Details& out);

} // namespace mvprn::queue_paper
