#pragma once

#include <optional>
#include <string_view>

// What the kernel's files say of the machine's processor and graphics.
// Pure: a file's text in, a vendor out.
namespace text {

enum class Vendor { intel, amd, nvidia };

// /proc/cpuinfo's first `vendor_id` line: GenuineIntel or AuthenticAMD; none
// for another vendor or none said (an ARM machine has no such line).
std::optional<Vendor> cpu_vendor(std::string_view cpuinfo);

// A PCI device's `class` and `vendor` files ("0x030000\n", "0x10de\n"): the
// vendor where the device is a display controller (class 0x03....) of
// NVIDIA (0x10de), AMD (0x1002) or Intel (0x8086).
std::optional<Vendor> gpu_vendor(std::string_view pci_class, std::string_view pci_vendor);

}  // namespace text
