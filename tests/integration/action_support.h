#pragma once

// Small helpers shared by the tests of the main-menu actions.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "harness.h"
#include "host/data_root.h"
#include "host/failure.h"
#include "host/output.h"
#include "process.h"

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

// Runs one action of the tool in a child of the test process, with the
// sandbox's PATH, data root and working folder, and `input` as its answers.
// This reaches machines the main menu never leads to an action on, such as one
// without any package tool (whose menu offers only "Unsupported distro").
inline harness::RunResult run_action(const harness::Sandbox& box, const std::string& input,
                                     const std::function<void()>& action) {
    auto outcome = harness::run_forked(
        [&] {
            setenv("PATH", box.stubs().c_str(), 1);
            setenv("STUB_DIR", box.stubs().c_str(), 1);
            setenv("SETUP_SYSTEM_ROOT", box.system().c_str(), 1);
            if (chdir(box.work().c_str()) != 0) return 121;
            host::set_data_root(box.root() + "/");
            int status = 0;
            try {
                action();
            } catch (const Failure& failure) {
                host::report_error(failure.what());
                status = static_cast<int>(failure.status());
            }
            host::flush_output();
            return status;
        },
        input);
    harness::RunResult result;
    result.status = outcome.status;
    result.out = std::move(outcome.out);
    result.err = std::move(outcome.err);
    result.calls = box.calls();
    return result;
}

}  // namespace actions_test
