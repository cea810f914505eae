#pragma once

// Small helpers shared by the tests of the main-menu actions.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>

#include "harness.h"
#include "host/data_root.h"
#include "host/failure.h"
#include "host/output.h"

namespace actions_test {

inline int count_of(std::string_view text, std::string_view needle) {
    int count = 0;
    for (auto at = text.find(needle); at != std::string_view::npos;
         at = text.find(needle, at + needle.size())) {
        ++count;
    }
    return count;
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

inline std::string read_all(int fd) {
    std::string text;
    char buffer[4096];
    lseek(fd, 0, SEEK_SET);
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

// Runs one action of the tool in a child of the test process, with the
// sandbox's PATH, data root and working folder, and `input` as its answers.
// This reaches machines the main menu never leads to an action on, such as one
// without any package tool (whose menu offers only "Unsupported distro").
inline harness::RunResult run_action(const harness::Sandbox& box, const std::string& input,
                                     const std::function<void()>& action) {
    std::string input_path = box.work() + "/../action-input";
    {
        std::FILE* file = std::fopen(input_path.c_str(), "w");
        std::fputs(input.c_str(), file);
        std::fclose(file);
    }
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    std::cout.flush();
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t child = fork();
    if (child == 0) {
        int in = open(input_path.c_str(), O_RDONLY);
        dup2(in, STDIN_FILENO);
        dup2(fileno(out), STDOUT_FILENO);
        dup2(fileno(err), STDERR_FILENO);
        setenv("PATH", box.stubs().c_str(), 1);
        setenv("STUB_DIR", box.stubs().c_str(), 1);
        if (chdir(box.work().c_str()) != 0) _exit(121);
        host::set_data_root(box.root() + "/");
        int status = 0;
        try {
            action();
        } catch (const Failure& failure) {
            host::report_error(failure.what());
            status = static_cast<int>(failure.status());
        }
        host::flush_output();
        std::fflush(stderr);
        _exit(status);
    }
    int wait_status = 0;
    waitpid(child, &wait_status, 0);
    harness::RunResult result;
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    result.out = read_all(fileno(out));
    result.err = read_all(fileno(err));
    std::fclose(out);
    std::fclose(err);
    result.calls = box.calls();
    return result;
}

}  // namespace actions_test
