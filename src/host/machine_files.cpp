/*
 * Reads the processor's and the PCI devices' files below system_path as raw text, line ends
 * included. What cannot be opened is no error: it gives no text, an empty list or a device left
 * out.
 */
#include "host/machine_files.h"

#include <dirent.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "host/system_state.h"

namespace host {
namespace {

std::optional<std::string> whole_file(const std::string& path) {
    std::ifstream file(path);
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Lets unique_ptr close the listing on every return; it does not call this for a null pointer.
struct CloseFolder {
    void operator()(DIR* folder) const { closedir(folder); }
};

}  // namespace

std::optional<std::string> cpuinfo_text() {
    return whole_file(system_path("/proc/cpuinfo"));
}

std::vector<PciDevice> pci_devices() {
    const std::string folder = system_path("/sys/bus/pci/devices");
    std::vector<PciDevice> devices;
    std::unique_ptr<DIR, CloseFolder> listing(opendir(folder.c_str()));
    if (!listing) return devices;
    while (const dirent* entry = readdir(listing.get())) {
        std::string name = entry->d_name;
        // Passes over "." and "..", which readdir lists too.
        if (name.starts_with('.')) continue;
        auto pci_class = whole_file(folder + "/" + name + "/class");
        auto vendor = whole_file(folder + "/" + name + "/vendor");
        if (pci_class && vendor) devices.push_back({*pci_class, *vendor});
    }
    return devices;
}

}  // namespace host
