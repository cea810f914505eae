/*
 * Separates hardware packages from the rest and prints advice in their place. hardware_taken_out
 * shortens the caller's list and returns what it removed; advise_on_hardware adds those to the
 * words of hardware.txt, names them as not installed, then looks at this machine's PCI devices and
 * CPU to suggest drivers and microcode. It only prints: no command is run here.
 */
#include "actions/apply/hardware_advice.h"

#include <algorithm>

#include "actions/export/list_texts.h"
#include "catalogue/catalogue_files.h"
#include "catalogue/words.h"
#include "host/base/probe.h"
#include "host/machine_files.h"
#include "host/output.h"
#include "host/safe_file.h"
#include "text/escape.h"
#include "text/hardware_names.h"
#include "text/machine_hardware.h"

namespace actions {
namespace {

// hardware.txt's words, escaped for the screen: they are only shown.
std::vector<std::string> listed_hardware(const std::string& path) {
    std::vector<std::string> names;
    // A file that is refused gives an empty list after one error line, and the advice on this
    // machine still follows.
    auto safe = host::read_safe_text_file(path);
    if (!safe) {
        host::report_error("not reading " + path + ": " + safe.error());
        return names;
    }
    for (const auto& line : catalogue::line_list_of(path, *safe)) {
        for (const auto& word : catalogue::placed_words(line.text)) {
            std::string shown;
            text::append_escaped(shown, word.text);
            names.push_back(std::move(shown));
        }
    }
    return names;
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

}  // namespace

std::vector<std::string> hardware_taken_out(std::vector<std::string>& names) {
    std::vector<std::string> hardware;
    // The predicate also collects, so each name ends up in exactly one of the two lists.
    std::erase_if(names, [&](const std::string& name) {
        if (!text::is_hardware_name(name)) return false;
        hardware.push_back(name);
        return true;
    });
    return hardware;
}

void advise_on_hardware(const Family& family, const std::string& folder,
                        const std::vector<std::string>& skipped) {
    auto path = list_file_in(folder, "hardware.txt");
    if (!host::something_at(path) && skipped.empty()) return;
    auto names = host::something_at(path) ? listed_hardware(path) : std::vector<std::string>{};
    // The words from hardware.txt were escaped as they were read; these were not, so they are
    // escaped here before joining.
    for (const auto& name : skipped) {
        std::string shown;
        text::append_escaped(shown, name);
        names.push_back(std::move(shown));
    }
    if (!names.empty()) {
        host::say("Not installed, as they belong to the machine the lists came from: " +
                  joined(names) + ".");
    }
    // Each vendor is kept once, so a machine with two GPUs of one vendor gets its advice only
    // once.
    std::vector<text::Vendor> gpus;
    for (const auto& device : host::pci_devices()) {
        auto vendor = text::gpu_vendor(device.pci_class, device.vendor);
        if (vendor && std::find(gpus.begin(), gpus.end(), *vendor) == gpus.end())
            gpus.push_back(*vendor);
    }
    for (const auto& driver : drivers) {
        // A word other than "nvidia" or "amd" counts as Intel, so a driver for a further vendor
        // needs its own case here.
        auto vendor = driver.word == "nvidia" ? text::Vendor::nvidia
                      : driver.word == "amd"  ? text::Vendor::amd
                                              : text::Vendor::intel;
        if (std::find(gpus.begin(), gpus.end(), vendor) == gpus.end()) continue;
        host::say("This machine has an " + std::string(driver.vendor) +
                  " GPU: setup install --drivers " + std::string(driver.word));
    }
    // Where the CPU text cannot be had, an empty text stands in for it.
    auto cpu = text::cpu_vendor(host::cpuinfo_text().value_or(""));
    // The vendor type is shared with the GPUs. With none and NVIDIA ruled out, what is not Intel
    // is named AMD below.
    if (!cpu || cpu == text::Vendor::nvidia) return;
    bool intel = cpu == text::Vendor::intel;
    std::string package(intel ? family.microcode.intel : family.microcode.amd);
    // A family with no microcode package for this CPU leaves the field empty, and nothing is said.
    if (package.empty()) return;
    // The install command is only turned into text for the person to run.
    host::say(std::string("This machine's CPU is ") + (intel ? "Intel" : "AMD") +
              ": its microcode comes in " + package + " (" +
              shell_text(install_command(family, {package})) + ").");
}

}  // namespace actions
