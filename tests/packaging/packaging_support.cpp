#include "packaging_support.h"

#include <pwd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "process.h"

namespace fs = std::filesystem;

namespace packaging {
namespace {

harness::Command command_of(const Process& process) {
    harness::Command command{process.program, process.argv, process.environment, "",
                             process.chroot_folder};
    command.umask = process.umask;
    if (process.identity) command.identity = {process.identity->uid, process.identity->gid};
    command.ignored_signals = process.ignored_signals;
    return command;
}

}  // namespace

TempFolder::TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "setup-packaging-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

ProcessResult run_process(const Process& process) {
    auto outcome = harness::run_process(command_of(process), process.input);
    ProcessResult result;
    result.status = outcome.status;
    result.signal = outcome.signal;
    result.out = std::move(outcome.out);
    result.err = std::move(outcome.err);
    if (outcome.start.step == harness::StartFailure::Step::chroot) {
        result.chroot_error = outcome.start.error;
    }
    return result;
}

pid_t start_process(const Process& process) {
    return harness::start_background(command_of(process));
}

bool is_running(pid_t pid) {
    std::ifstream stat_file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat_file)), std::istreambuf_iterator<char>());
    auto after_name = text.rfind(')');
    if (after_name == std::string::npos || after_name + 2 >= text.size()) return false;
    char state = text[after_name + 2];
    return state != 'Z' && state != 'X';
}

Identity nobody() {
    const passwd* entry = getpwnam("nobody");
    if (entry == nullptr) throw std::runtime_error("no user nobody");
    return {entry->pw_uid, entry->pw_gid};
}

void write_file(const std::string& path, const std::string& content, bool executable) {
    fs::create_directories(fs::path(path).parent_path());
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out) throw std::runtime_error("cannot write " + path);
    }
    if (executable) fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
}

std::vector<std::string> list_tree(const std::string& folder) {
    std::vector<std::string> paths;
    for (const auto& item : fs::recursive_directory_iterator(
             folder, fs::directory_options::follow_directory_symlink)) {
        paths.push_back(fs::relative(item.path(), folder).generic_string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

void pack(const std::string& output, const std::string& program, const std::string& data) {
    Process packer;
    packer.program = SETUP_PACK_BINARY;
    packer.argv = {SETUP_PACK_BINARY, output, SETUP_LOADER_BINARY, "setup=" + program,
                   "data=" + data};
    auto result = run_process(packer);
    if (result.status != 0) throw std::runtime_error("packing failed: " + result.err);
}

}  // namespace packaging
