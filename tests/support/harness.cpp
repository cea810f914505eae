/*
 * Builds a throwaway folder tree around a copy of the binary, runs that copy in it and gathers its
 * output together with the stub calls logged. A test first fills the tree with data, stub links
 * and directive files; a run then turns its arguments into an Invocation, hands that to
 * run_process and reads the log back from disk. Tree and log are shared by the runs of one
 * Sandbox, so a later run sees what an earlier one left. The free functions at the end work on
 * captured text, chiefly the summary line, whose time varies.
 */
#include "harness.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace harness {
namespace {

// std::getline reports no empty part after a final separator, so that one is added by hand: with
// ',' as separator, "a," gives "a" and "". Without it a recorded call would lose an empty last
// argument. Empty text gives no parts.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    if (!text.empty() && text.back() == separator) parts.emplace_back();
    return parts;
}

}  // namespace

std::string Call::line() const {
    std::string joined = name;
    for (const auto& arg : args)
        joined += " " + arg;
    return joined;
}

std::vector<std::string> RunResult::lines() const {
    std::vector<std::string> all;
    for (const auto& call : calls)
        all.push_back(call.line());
    return all;
}

// top_ is declared before the path members and so is built first; the initializers below depend on
// that order.
Sandbox::Sandbox()
    : root_(top_.path() + "/etc-xdg/setup"),
      stubs_(top_.path() + "/stubs"),
      work_(top_.path() + "/work"),
      binary_(top_.path() + "/bin/setup"),
      system_(top_.path() + "/system") {
    fs::create_directories(root_ + "/prompts");
    fs::create_directories(root_ + "/scripts");
    fs::create_directories(top_.path() + "/bin");
    fs::create_directories(stubs_);
    fs::create_directories(work_);
    fs::create_directories(system_);
    fs::copy_file(SETUP_BINARY, binary_);
}

std::string Sandbox::data_path(const std::string& relative_path) const {
    std::string_view below = relative_path;
    // Only a leading "data/" is dropped: "data/prompts/arch.txt" and "prompts/arch.txt" both end
    // up as root_ + "/prompts/arch.txt".
    if (below.starts_with("data/")) below.remove_prefix(5);
    return root_ + "/" + std::string(below);
}

void Sandbox::write_data(const std::string& relative_path, const std::string& content) const {
    write_file(data_path(relative_path), content);
}

void Sandbox::write_system_file(const std::string& relative_path,
                                const std::string& content) const {
    fs::path path = system_ + "/" + relative_path;
    fs::create_directories(path.parent_path());
    write_file(path.string(), content);
}

void Sandbox::remove_data(const std::string& relative_path) const {
    // Removing a file that is not there is no error, so a test need not have written it first.
    fs::remove(data_path(relative_path));
}

void Sandbox::add_tools(const std::vector<std::string>& names) const {
    for (const auto& name : names) {
        fs::path link = stubs_ + "/" + name;
        // symlink_status looks at the link itself, not at its target, so a name added before is
        // skipped, where create_symlink would throw. The links share one target and differ only in
        // name.
        if (!fs::exists(fs::symlink_status(link))) fs::create_symlink(STUB_TOOL_BINARY, link);
    }
}

void Sandbox::on_call(const std::string& tool, const std::string& directives,
                      int call_number) const {
    // The file name carries the call it is for: for a tool "foo", call 0 writes "foo.do" and call
    // 2 writes "foo.2.do". Writing the same pair again addresses the same file.
    std::string name =
        call_number == 0 ? tool + ".do" : tool + "." + std::to_string(call_number) + ".do";
    write_file(stubs_ + "/" + name, directives);
}

void Sandbox::on_calls(const std::vector<std::pair<std::string, std::string>>& directives) const {
    for (const auto& [tool, text] : directives) {
        // The first dot parts tool from call number, so "foo.2" becomes on_call("foo", text, 2).
        // What follows the dot has to start with a number, or std::stoi throws.
        auto dot = tool.find('.');
        if (dot == std::string::npos) {
            on_call(tool, text);
        } else {
            on_call(tool.substr(0, dot), text, std::stoi(tool.substr(dot + 1)));
        }
    }
}

// Each line of the log is one call: folder, tool name, then the arguments, parted by the byte
// 0x1f, which lets an argument hold spaces. With no log yet the stream fails to open and the
// result is empty.
std::vector<Call> Sandbox::calls() const {
    std::ifstream in(stubs_ + "/calls.log", std::ios::binary);
    std::vector<Call> calls;
    std::string record;
    while (std::getline(in, record)) {
        auto fields = split(record, '\x1f');
        // The first two fields are read without a further check, and the arguments start at the
        // third, so a shorter record has to be passed over here.
        if (fields.size() < 2) continue;
        Call call{fields[0], fields[1], {fields.begin() + 2, fields.end()}};
        calls.push_back(std::move(call));
    }
    return calls;
}

std::vector<std::string> Sandbox::environment(
    const std::map<std::string, std::string>& extra) const {
    // The machine's own /etc/xdg never reaches a test: the system's
    // configuration folder is one of the sandbox's, empty unless a test fills it.
    std::map<std::string, std::string> variables{{"PATH", stubs_},
                                                 {"STUB_DIR", stubs_},
                                                 {"SETUP_SYSTEM_ROOT", system_},
                                                 {"XDG_CONFIG_DIRS", top_.path() + "/etc-xdg"}};
    // Passed on only where the test's own environment sets them; otherwise the run does not get
    // the variable at all.
    for (const char* passed : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char* value = std::getenv(passed)) variables[passed] = value;
    }
    // Applied last, so that a test can replace any of the values above, PATH included. The map
    // keeps one value for each name.
    for (const auto& [key, value] : extra)
        variables[key] = value;
    std::vector<std::string> words;
    for (const auto& [key, value] : variables)
        words.push_back(key + "=" + value);
    return words;
}

RunResult Sandbox::run(const std::vector<std::string>& arguments, const std::string& input,
                       const std::map<std::string, std::string>& extra_environment) const {
    return run_as(binary_, arguments, input, extra_environment);
}

Invocation Sandbox::command(const std::string& program, const std::vector<std::string>& arguments,
                            const std::map<std::string, std::string>& extra_environment) const {
    Invocation command;
    // argv[0] repeats the path that is run, so a run started through a link sees the link's path
    // as its own name.
    command.program = program.empty() ? binary_ : program;
    command.argv.push_back(command.program);
    command.argv.insert(command.argv.end(), arguments.begin(), arguments.end());
    command.environment = environment(extra_environment);
    command.folder = work_;
    return command;
}

RunResult Sandbox::run_as(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& input,
                          const std::map<std::string, std::string>& extra_environment) const {
    return run_command(command(program, arguments, extra_environment), input);
}

RunResult Sandbox::run_unprivileged(const std::vector<std::string>& arguments,
                                    const std::string& input) const {
    return run_command(unprivileged_command(arguments, {}), input);
}

RunResult Sandbox::run_command(const Invocation& started, const std::string& input) const {
    auto outcome = run_process(started, input);
    // A failed start is recorded as a test failure without throwing, so the caller still gets a
    // result and the test goes on to its own checks.
    if (outcome.start.step != StartFailure::Step::none) {
        ADD_FAILURE() << "could not run " << started.program << ": " << describe(outcome.start);
    }
    RunResult result;
    result.status = outcome.status;
    result.out = std::move(outcome.out);
    result.err = std::move(outcome.err);
    // This reads the whole log, not just this run's part: after two runs the second result holds
    // the calls of both, unless forget_calls came between them.
    result.calls = calls();
    return result;
}

Invocation Sandbox::unprivileged_command(
    const std::vector<std::string>& arguments,
    const std::map<std::string, std::string>& extra_environment) const {
    auto started = command("", arguments, extra_environment);
    // Without root there is no identity to change to, so the command stays as command() built it
    // and the tree keeps its owner.
    if (geteuid() == 0) {
        // The sandbox becomes nobody's, but for what a test gave to yet
        // another user on purpose; modes stay as the test set them.
        const Identity user = nobody();
        auto hand_over = [&user](const fs::path& path) {
            struct stat info {};
            // lstat and lchown act on a link itself. The stub links point to a binary outside the
            // sandbox, whose owner must not change. An entry that root does not own is left alone,
            // which also makes repeated hand-overs harmless.
            if (lstat(path.c_str(), &info) == 0 && info.st_uid == 0) {
                if (lchown(path.c_str(), user.uid, user.gid) != 0) {
                    throw std::runtime_error("cannot hand " + path.string() + " to nobody");
                }
            }
        };
        hand_over(top_.path());
        // The walk is done anew for each command, so files that root wrote since the last run are
        // handed over too. It covers what exists now; a file written between this call and the
        // start stays root's.
        for (const auto& entry : fs::recursive_directory_iterator(top_.path()))
            hand_over(entry.path());
        started.identity = user;
    }
    return started;
}

void Sandbox::forget_calls() const {
    fs::remove(stubs_ + "/calls.log");
}

int count_of(std::string_view text, std::string_view needle) {
    int count = 0;
    // The search goes on behind the whole match: "aaaa" holds "aa" twice, at 0 and at 2, not three
    // times.
    for (auto at = text.find(needle); at != std::string_view::npos;
         at = text.find(needle, at + needle.size())) {
        ++count;
    }
    return count;
}

bool is_run_summary(std::string_view line) {
    // regex_match has to cover the whole line, so the text must come without its newline and with
    // nothing before "Summary". The expression is static because building it is slow compared with
    // matching.
    static const std::regex summary(
        R"(Summary: (1 command|[0-9]+ commands) ran, [0-9]+ failed, in [0-9.]+ s\.)");
    return std::regex_match(line.begin(), line.end(), summary);
}

std::string without_run_summary(const std::string& out) {
    if (!out.ends_with('\n')) return out;
    // Starting two from the end steps over the final newline and finds the one before the last
    // line. For "ok\nSummary: ...\n" that is index 2, so start becomes 3 and "ok\n" is what
    // remains. With no earlier newline the last line starts at 0.
    auto start = out.rfind('\n', out.size() - 2);
    start = start == std::string::npos ? 0 : start + 1;
    std::string_view last(out.data() + start, out.size() - 1 - start);
    return is_run_summary(last) ? out.substr(0, start) : out;
}

std::string timeless(const std::string& out) {
    // The pattern is not tied to the summary: wherever "in 0.1 s." or the like stands in the
    // output, it becomes "in T.".
    static const std::regex time(R"(in [0-9.]+ s\.)");
    return std::regex_replace(out, time, "in T.");
}

}  // namespace harness
