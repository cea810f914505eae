#pragma once

#include <optional>
#include <string>
#include <vector>

// The kernel's files on the machine's processor and PCI devices, read under
// the system root (host/system_state.h) as they stand; text/machine_hardware.h
// reads them.
namespace host {

// /proc/cpuinfo; none where it cannot be read.
std::optional<std::string> cpuinfo_text();

struct PciDevice {
    std::string pci_class;  // its `class` file: "0x030000\n"
    std::string vendor;     // its `vendor` file: "0x10de\n"
};

// Each device of /sys/bus/pci/devices; none where there is no such folder,
// as in a chroot without /sys.
std::vector<PciDevice> pci_devices();

}  // namespace host
