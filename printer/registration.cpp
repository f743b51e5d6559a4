#include "printer/registration.h"

#include "platform/profile_file.h"

namespace mivo {

std::filesystem::path registrationPath(const std::filesystem::path& folder) {
    return folder / std::string(kRegistrationFileName);
}

PrinterRegistration loadRegistration(const std::filesystem::path& folder,
                                     std::string_view section) {
    const ProfileFile file(registrationPath(folder));
    PrinterRegistration r;
    r.prnNoIndex = file.readString(section, "PrnNoIndex", "0");
    r.top = file.readString(section, "mvPrn_Top", "0");
    r.left = file.readString(section, "mvPrn_Left", "0");
    return r;
}

void saveRegistration(const std::filesystem::path& folder, std::string_view section,
                      std::string_view prnName, const PrinterRegistration& r) {
    ProfileFile(registrationPath(folder))
        .writeStrings(section, {{"PrnName", std::string(prnName)},
                                {"PrnNoIndex", r.prnNoIndex},
                                {"mvPrn_Top", r.top},
                                {"mvPrn_Left", r.left}});
}

} // namespace mivo
