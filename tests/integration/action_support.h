#pragma once

// Small helpers shared by the tests of the main-menu actions.

#include <filesystem>
#include <string>

#include "harness.h"

namespace actions_test {

using harness::count_of;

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

}  // namespace actions_test
