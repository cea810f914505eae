/*
 * Decides from a package's name alone whether it is tied to the machine's hardware. The name is
 * first stripped of its architecture marks, then held against whole names, prefixes and two
 * patterns; one match is enough.
 */
#include "text/hardware_names.h"

#include <algorithm>
#include <array>

namespace text {

namespace {

// Compared whole, for names that would catch too much as prefixes or that no prefix reaches:
// "linux" as a prefix would take in "linux-api-headers", and "akmod-nvidia" does not begin with
// "nvidia".
constexpr std::array exact_names{
    // CPU microcode
    std::string_view{"intel-ucode"},
    std::string_view{"amd-ucode"},
    std::string_view{"intel-microcode"},
    std::string_view{"amd64-microcode"},
    std::string_view{"microcode_ctl"},
    // GPU drivers outside the prefixes below
    std::string_view{"vulkan-radeon"},
    std::string_view{"vulkan-intel"},
    std::string_view{"vulkan-nouveau"},
    std::string_view{"mesa-vulkan-drivers"},
    std::string_view{"intel-media-driver"},
    std::string_view{"libva-intel-driver"},
    std::string_view{"intel-media-va-driver"},
    std::string_view{"intel-media-va-driver-non-free"},
    std::string_view{"i965-va-driver"},
    std::string_view{"akmod-nvidia"},
    // Kernels
    std::string_view{"linux"},
    std::string_view{"linux-lts"},
    std::string_view{"linux-zen"},
    std::string_view{"linux-hardened"},
    std::string_view{"linux-rt"},
    std::string_view{"linux-rt-lts"},
    std::string_view{"kernel"},
    // The vendor tools of one make of laptop
    std::string_view{"asusctl"},
    std::string_view{"supergfxctl"},
    std::string_view{"rog-control-center"},
    std::string_view{"thinkfan"},
};

// A closing "-" keeps a prefix from matching longer words. "nvidia" has none, so it covers both
// "nvidia" and "nvidia-utils".
constexpr std::array prefixes{
    std::string_view{"nvidia"},
    std::string_view{"xf86-video-"},
    std::string_view{"xserver-xorg-video-"},
    std::string_view{"xorg-x11-drv-"},
    std::string_view{"firmware-"},
    std::string_view{"linux-headers"},
    std::string_view{"linux-image-"},
    std::string_view{"linux-modules-"},
    std::string_view{"linux-generic"},
    std::string_view{"kernel-"},
};

}  // namespace

bool is_hardware_name(std::string_view name) {
    // Both marks must go before the comparisons: "lib32-nvidia-utils" would otherwise miss the
    // "nvidia" prefix, and "linux-lts:amd64" the whole name.
    name = name.substr(0, name.find(':'));
    if (name.starts_with("lib32-")) name.remove_prefix(6);
    // Matches anywhere after a "-", as in "linux-firmware"; names that begin with "firmware-" are
    // left to the prefixes.
    if (name.find("-firmware") != std::string_view::npos) return true;
    if (std::ranges::find(exact_names, name) != exact_names.end()) return true;
    for (auto prefix : prefixes)
        if (name.starts_with(prefix)) return true;
    // Arch's headers of its other kernels (linux-zen-headers); linux-api-headers
    // is the C library's build input, the same on every machine.
    return name.starts_with("linux-") && name.ends_with("-headers") && name != "linux-api-headers";
}

}  // namespace text
