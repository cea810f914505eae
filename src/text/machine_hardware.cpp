/*
 * Maps the vendor marks in the kernel's text files to a Vendor, and gives none for a mark it does
 * not list.
 */
#include "text/machine_hardware.h"

#include "text/tool_text.h"

namespace text {

std::optional<Vendor> cpu_vendor(std::string_view cpuinfo) {
    for (auto line : lines_of(cpuinfo)) {
        auto colon = line.find(':');
        // The key is trimmed because it is padded before the colon. The first vendor_id line
        // settles the answer, even when its vendor is unknown.
        if (colon == std::string_view::npos || trimmed(line.substr(0, colon)) != "vendor_id") {
            continue;
        }
        auto vendor = trimmed(line.substr(colon + 1));
        if (vendor == "GenuineIntel") return Vendor::intel;
        if (vendor == "AuthenticAMD") return Vendor::amd;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<Vendor> gpu_vendor(std::string_view pci_class, std::string_view pci_vendor) {
    // The class is tested first, since the same vendors make other devices: 0x8086 with class
    // 0x040300 gives none.
    if (!trimmed(pci_class).starts_with("0x03")) return std::nullopt;
    auto vendor = trimmed(pci_vendor);
    if (vendor == "0x10de") return Vendor::nvidia;
    if (vendor == "0x1002") return Vendor::amd;
    if (vendor == "0x8086") return Vendor::intel;
    return std::nullopt;
}

}  // namespace text
