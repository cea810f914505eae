// Which packages stay with the machine, across the families' spellings.
#include <gtest/gtest.h>

#include <string_view>

#include "text/hardware_names.h"

namespace {

// The names come in the spellings of several distributions, so the telling word may stand first,
// last or in the middle, as in "nvidia-utils", "akmod-nvidia" and "xorg-x11-drv-nvidia-cuda". An
// architecture after a colon must not hide a match, nor may a version inside a kernel's name, as
// in "linux-image-6.1.0-18-amd64".
TEST(HardwareNames, SetApartMicrocodeDriversFirmwareKernelsAndLaptopTools) {
    for (std::string_view name : {"intel-ucode",
                                  "amd-ucode",
                                  "intel-microcode",
                                  "amd64-microcode",
                                  "microcode_ctl",
                                  "nvidia",
                                  "nvidia-driver",
                                  "nvidia-utils",
                                  "lib32-nvidia-utils",
                                  "akmod-nvidia",
                                  "xorg-x11-drv-nvidia-cuda",
                                  "xf86-video-amdgpu",
                                  "xserver-xorg-video-intel",
                                  "vulkan-radeon",
                                  "lib32-vulkan-intel",
                                  "mesa-vulkan-drivers",
                                  "intel-media-driver",
                                  "libva-intel-driver",
                                  "intel-media-va-driver",
                                  "intel-media-va-driver-non-free:amd64",
                                  "linux-firmware",
                                  "linux-firmware-whence",
                                  "sof-firmware",
                                  "alsa-firmware",
                                  "firmware-misc-nonfree",
                                  "firmware-iwlwifi",
                                  "iwl7260-firmware",
                                  "linux",
                                  "linux-lts",
                                  "linux-zen",
                                  "linux-hardened",
                                  "linux-headers",
                                  "linux-zen-headers",
                                  "linux-headers-amd64",
                                  "linux-image-amd64",
                                  "linux-image-6.1.0-18-amd64",
                                  "kernel",
                                  "kernel-core",
                                  "kernel-devel",
                                  "asusctl",
                                  "supergfxctl",
                                  "thinkfan"})
        EXPECT_TRUE(text::is_hardware_name(name)) << name;
}

// Many of these are near misses that a looser match would catch. "kernelshark", "linuxinfo" and
// "firmwarekit" merely begin with a telling word, and "linux-api-headers" has the shape of
// "linux-zen-headers" but must not match. "vulkan-tools" and "intel-gpu-tools" share a first word
// with driver packages. Of the laptop tools, tlp travels although thinkfan stays. The last two
// check a name with nothing in it, and one with nothing before the colon; both must give false.
TEST(HardwareNames, LetEverythingElseTravel) {
    for (std::string_view name :
         {"firefox", "jq", "tlp", "fwupd", "kernelshark", "linux-api-headers", "linuxinfo",
          "linux-tools-common", "vulkan-tools", "vulkan-icd-loader", "mesa-utils",
          "intel-gpu-tools", "lib32-glibc", "firmwarekit", "", ":amd64"})
        EXPECT_FALSE(text::is_hardware_name(name)) << name;
}

}  // namespace
