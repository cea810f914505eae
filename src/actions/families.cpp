#include "actions/families.h"

#include "catalogue/words.h"
#include "host/probe.h"

namespace actions {

const Family arch{
    FamilyId::arch, "arch", {"pacman"}, "pacman -S --noconfirm", "sudo pacman -Syu --noconfirm",
    "wheel"};
const Family debian{FamilyId::debian,
                    "debian",
                    {"apt"},
                    "apt install -y",
                    "sudo apt update && sudo apt upgrade -y",
                    "sudo"};
// A machine with only yum still gets dnf commands: yum's successor answers to both.
const Family fedora{FamilyId::fedora,      "fedora", {"dnf", "yum"}, "dnf install -y",
                    "sudo dnf upgrade -y", "wheel"};

const std::array<Driver, 3> drivers{{
    {"NVIDIA", "nvidia", {"nvidia", "nvidia-driver", "akmod-nvidia"}, "akmod-nvidia"},
    {"AMD",
     "amd",
     {"mesa vulkan-radeon", "mesa-vulkan-drivers mesa-va-drivers",
      "mesa-va-drivers mesa-dri-drivers"},
     "mesa-dri-drivers"},
    {"Intel",
     "intel",
     {"", "mesa-va-drivers intel-media-va-driver", "intel-media-driver"},
     "intel-media-driver"},
}};

const Family* find_family(const ProbeOrder& order) {
    for (const Family* family : order) {
        for (auto tool : family->probes) {
            if (host::on_path(tool)) return family;
        }
    }
    return nullptr;
}

std::string detect_distro() {
    const Family* family = find_family(detection_order);
    return family != nullptr ? std::string(family->name) : "unknown";
}

std::string install_line(const Family& family, std::string_view packages) {
    std::string line = "sudo ";
    line += family.install;
    line += ' ';
    line += packages;
    return line;
}

std::vector<std::string> install_arguments(const Family& family,
                                           const std::vector<std::string>& names) {
    auto arguments = catalogue::split_words(family.install);
    arguments.insert(arguments.end(), names.begin(), names.end());
    return arguments;
}

const Driver* find_driver(std::string_view word) {
    for (const auto& driver : drivers) {
        if (driver.word == word) return &driver;
    }
    return nullptr;
}

std::vector<std::string_view> driver_vendors() {
    std::vector<std::string_view> vendors;
    for (const auto& driver : drivers)
        vendors.push_back(driver.vendor);
    return vendors;
}

}  // namespace actions
