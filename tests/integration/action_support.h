#pragma once

// Small helpers shared by the tests of the tool's actions: the menu's and
// apply's.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "actions/family/addresses.h"
#include "harness.h"

namespace actions_test {

using harness::count_of;

// The command that registers Flathub before any app is installed.
inline const std::string flathub_remote_add =
    std::string("flatpak remote-add --if-not-exists flathub ") + actions::flathub_repo_address;

// dpkg's question for what is installed, as apply asks it.
inline const std::string dpkg_query =
    "dpkg-query -W -f=${db:Status-Abbrev} ${Package}:${Architecture}\\n";

// Where RPM Fusion's `repository` ("free" or "nonfree") release package for
// Fedora 41 is downloaded from.
inline std::string rpmfusion_release(const std::string& repository) {
    return std::string(actions::rpmfusion_address) + "/" + repository + "/fedora/rpmfusion-" +
           repository + "-release-41.noarch.rpm";
}

// How many times the main menu was shown.
inline int main_menus(const harness::RunResult& result) {
    return count_of(result.out, "? Main Menu\n");
}

// The same main menu for every family, so that a test's tool set alone decides
// which family the machine is.
inline void write_main_menus(const harness::Sandbox& box, const std::string& entries) {
    for (const char* family : {"arch", "debian", "fedora"}) {
        box.write_data(std::string("data/prompts/") + family + ".txt", entries);
    }
}

// The stubs record the folder they ran in as the kernel reports it, with every
// link resolved.
inline std::string real_folder(const std::string& path) {
    return std::filesystem::canonical(path).string();
}

// The lists an export wrote, in the working folder's "lists".
inline void write_lists(const harness::Sandbox& box,
                        const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& [name, content] : files)
        harness::write_file(box.work() + "/lists/" + name, content);
}

// A stub's directive that prints `text`, one "print" a line.
inline std::string printing(const std::string& text) {
    std::string directives;
    std::size_t at = 0;
    while (at < text.size()) {
        auto end = text.find('\n', at);
        directives += "print " + text.substr(at, end - at) + "\n";
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return directives;
}

}  // namespace actions_test
