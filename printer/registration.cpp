/*
 * Reads and writes a printer's saved choice (index, name and top and left offsets) in one section
 * of a profile file in a given folder. It also matches the saved index against the printers
 * visible now. Every value stays a string, as stored.
 */
#include "printer/registration.h"

#include "platform/codepage.h"
#include "platform/intparse.h"
#include "platform/profile_file.h"

#include <optional>

namespace mivo {

std::filesystem::path registrationPath(const std::filesystem::path& folder) {
    return folder / std::string(kRegistrationFileName);
}

// Builds a readable label naming the file, section and key; the section is converted from CP932 to
// UTF-8 with lossy conversion.
std::string registrationKeyName(const std::filesystem::path& folder, std::string_view section,
                                std::string_view key) {
    return registrationPath(folder).string() + " の [" + cp932::toUtf8Lossy(section) + "] の " +
           std::string(key);
}

PrinterRegistration loadRegistration(const std::filesystem::path& folder,
                                     std::string_view section) {
    const ProfileFile file(registrationPath(folder));
    PrinterRegistration r;
    // Missing keys give index "0", an empty name and offsets of "0".
    r.prnNoIndex = file.readString(section, "PrnNoIndex", "0");
    r.prnName = file.readString(section, "PrnName", "");
    r.top = file.readString(section, "mvPrn_Top", "0");
    r.left = file.readString(section, "mvPrn_Left", "0");
    return r;
}

std::string registeredIndex(const PrinterRegistration& r,
                            const std::vector<std::string>& visibleNames) {
    // With no saved name, the stored index is used as it stands.
    if (r.prnName.empty())
        return r.prnNoIndex;
    const std::optional<int> n = parseInt32(r.prnNoIndex);
    // The index is kept while it still points at the same name. Otherwise the first printer of
    // that name wins; e.g. a saved 2 whose name now sits at 0 gives "0".
    if (n && *n >= 0 && static_cast<std::size_t>(*n) < visibleNames.size() &&
        visibleNames[static_cast<std::size_t>(*n)] == r.prnName)
        return r.prnNoIndex;
    for (std::size_t i = 0; i < visibleNames.size(); ++i)
        if (visibleNames[i] == r.prnName)
            return std::to_string(i);
    // A name that is no longer present keeps the old index, unchecked against the list.
    return r.prnNoIndex;
}

// The name is passed separately, so the PrnName written need not equal r.prnName.
void saveRegistration(const std::filesystem::path& folder, std::string_view section,
                      std::string_view prnName, const PrinterRegistration& r) {
    ProfileFile(registrationPath(folder))
        .writeStrings(section, {{"PrnName", std::string(prnName)},
                                {"PrnNoIndex", r.prnNoIndex},
                                {"mvPrn_Top", r.top},
                                {"mvPrn_Left", r.left}});
}

} // namespace mivo
