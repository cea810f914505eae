#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files.h"
#include "process.h"

namespace harness {

// One recorded call of a stub tool.
struct Call {
    std::string cwd;
    std::string name;
    std::vector<std::string> args;
    // "name arg1 arg2", for comparing whole command lines at a glance.
    std::string line() const;
};

struct RunResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
    std::vector<Call> calls;
    std::vector<std::string> lines() const;  // every call's line()
};

// A private folder holding a copy of the built binary, a system configuration
// folder (XDG_CONFIG_DIRS) for the catalogues and scripts a test puts in place
// of the built-in ones, a folder of stub tools that is the whole PATH, and a working folder
// to run in. Removed again when the test ends.
class Sandbox {
  public:
    Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    // A catalogue or script in place of the built-in one, named as it ships,
    // e.g. write_data("data/prompts/arch.txt", "Update System\n"): it goes to
    // root() + "/prompts/arch.txt", which data_path gives.
    void write_data(const std::string& relative_path, const std::string& content) const;
    std::string data_path(const std::string& relative_path) const;
    void remove_data(const std::string& relative_path) const;

    // Stub tools under these names, all recording to the same log.
    void add_tools(const std::vector<std::string>& names) const;
    // Directives for a tool's calls (see stub_tool.cpp); call_number 0 means every call.
    void on_call(const std::string& tool, const std::string& directives, int call_number = 0) const;
    // The same for a table's column of (tool, directives) pairs, where the
    // tool may name one call of it as "tool.N".
    void on_calls(const std::vector<std::pair<std::string, std::string>>& directives) const;

    // Runs the copied binary with these arguments from the working folder,
    // feeding `input` to its standard input.
    RunResult run(const std::vector<std::string>& arguments, const std::string& input = "",
                  const std::map<std::string, std::string>& extra_environment = {}) const;

    // The same, started as `program` (a link to the copy, say).
    RunResult run_as(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& input = "",
                     const std::map<std::string, std::string>& extra_environment = {}) const;

    // The same as an ordinary user: as nobody, the sandbox handed over to it,
    // when the tests run as root (root is let past sudo's absence, and kept
    // away from the AUR).
    RunResult run_unprivileged(const std::vector<std::string>& arguments,
                               const std::string& input = "") const;

    // What run_unprivileged starts, for a run on a terminal.
    Invocation unprivileged_command(
        const std::vector<std::string>& arguments,
        const std::map<std::string, std::string>& extra_environment) const;

    std::vector<Call> calls() const;
    // Empties the log of calls, and the stubs count their calls from 1 again.
    void forget_calls() const;

    // The environment a run gets, as KEY=VALUE words: the stub folder as the
    // whole PATH, the system root, XDG_CONFIG_DIRS in the sandbox (top() +
    // "/etc-xdg"), no HOME, the sanitizers' options passed on, then `extra`.
    std::vector<std::string> environment(const std::map<std::string, std::string>& extra) const;

    // `program` (the copied binary when empty) with these arguments and that
    // environment, in the working folder: what run_as and the terminal runs start.
    Invocation command(const std::string& program, const std::vector<std::string>& arguments,
                       const std::map<std::string, std::string>& extra_environment) const;

    // The configuration folder write_data writes to, no trailing slash.
    const std::string& root() const { return root_; }
    const std::string& stubs() const { return stubs_; }  // the PATH
    const std::string& work() const { return work_; }    // where the binary runs
    const std::string& binary() const { return binary_; }
    // The tool's system root (SETUP_SYSTEM_ROOT): empty unless a test puts
    // system files there, so that no run reads the machine's own.
    const std::string& system() const { return system_; }
    // A file under the system root, its folders made as needed.
    void write_system_file(const std::string& relative_path, const std::string& content) const;
    const std::string& top() const { return top_.path(); }  // holds all of the above

  private:
    RunResult run_command(const Invocation& started, const std::string& input) const;

    TempFolder top_;
    std::string root_;
    std::string stubs_;
    std::string work_;
    std::string binary_;
    std::string system_;
};

// How many times `needle` occurs in `text`, the occurrences not overlapping.
int count_of(std::string_view text, std::string_view needle);

// Whether `line` is the summary that ends a run that started commands, such
// as "Summary: 2 commands ran, 1 failed, in 0.1 s."; it holds a time.
bool is_run_summary(std::string_view line);

// `out` without its last line where that line is such a summary; else `out`
// as it stands, so that a comparison of the whole shows the summary missing.
std::string without_run_summary(const std::string& out);

// `out` with each summary's time made "T" ("in T."), which no test can know.
std::string timeless(const std::string& out);

}  // namespace harness
