#pragma once
// The printer registration file "mivo_a500.ini": per slip type (the section, the type's CP932
// text) the visible index of its printer and the top and left print offsets, all as text.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace mivo {

inline constexpr std::string_view kRegistrationFileName = "mivo_a500.ini";

struct PrinterRegistration {
    // Texts as stored (CP932). A missing key reads as "0"; a key present but empty reads as "".
    std::string prnNoIndex = "0";
    std::string top = "0";
    std::string left = "0";
    std::string prnName; // the printer's name beside the index; "" when missing
};

// The index to apply: PrnNoIndex, unless the printer there is not the one PrnName names and
// that one is listed (printers added or removed before it moved it), then PrnName's index.
// visibleNames are the visible printers' names as registration writes them (CP932, trimmed).
std::string registeredIndex(const PrinterRegistration& registration,
                            const std::vector<std::string>& visibleNames);

std::filesystem::path registrationPath(const std::filesystem::path& folder);

// "<file> の [<section>] の <key>" (UTF-8), for a message about a value read there.
std::string registrationKeyName(const std::filesystem::path& folder, std::string_view section,
                                std::string_view key);

PrinterRegistration loadRegistration(const std::filesystem::path& folder, std::string_view section);

// Writes "PrnName", "PrnNoIndex", "mvPrn_Top" and "mvPrn_Left" of the section, in that order;
// every other line of the file stays. The four keys go in as one file replacement; throws
// FileError when the file cannot be written, leaving the old section whole.
void saveRegistration(const std::filesystem::path& folder, std::string_view section,
                      std::string_view prnName, const PrinterRegistration& registration);

} // namespace mivo
