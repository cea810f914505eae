#include "packaging_support.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace packaging {
namespace {

std::vector<char*> pointers(std::vector<std::string>& words) {
    std::vector<char*> result;
    for (auto& word : words)
        result.push_back(word.data());
    result.push_back(nullptr);
    return result;
}

void read_both(int out_fd, int err_fd, ProcessResult& result) {
    struct pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* texts[2] = {&result.out, &result.err};
    int open_streams = 2;
    while (open_streams > 0) {
        if (poll(fds, 2, 30000) <= 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                texts[i]->append(buffer, static_cast<std::size_t>(got));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_streams;
            }
        }
    }
    for (auto& fd : fds) {
        if (fd.fd >= 0) close(fd.fd);
    }
}

// In the child between fork and exec: everything `process` asks for, then
// the program itself. A chroot that fails is reported through `report_fd`.
[[noreturn]] void become(const Process& process, char** argv, char** envp, int report_fd) {
    if (!process.chroot_folder.empty() &&
        (chroot(process.chroot_folder.c_str()) != 0 || chdir("/") != 0)) {
        int error = errno;
        (void)!write(report_fd, &error, sizeof error);
        _exit(126);
    }
    if (process.identity && (setgroups(0, nullptr) != 0 || setgid(process.identity->gid) != 0 ||
                             setuid(process.identity->uid) != 0)) {
        _exit(125);
    }
    if (process.umask) umask(*process.umask);
    for (int signal_number : process.ignored_signals)
        signal(signal_number, SIG_IGN);
    execve(process.program.c_str(), argv, envp);
    _exit(127);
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
    std::vector<std::string> argv_words = process.argv;
    std::vector<std::string> env_words = process.environment;
    auto argv = pointers(argv_words);
    auto envp = pointers(env_words);

    int in_pipe[2], out_pipe[2], err_pipe[2], report_pipe[2];
    if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 ||
        pipe2(err_pipe, O_CLOEXEC) != 0 || pipe2(report_pipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    if (process.input.size() > 60000) throw std::runtime_error("input too large for one pipe");
    if (write(in_pipe[1], process.input.data(), process.input.size()) !=
        static_cast<ssize_t>(process.input.size())) {
        throw std::runtime_error("cannot write the input");
    }
    close(in_pipe[1]);

    pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        dup2(in_pipe[0], STDIN_FILENO);
        dup2(out_pipe[1], STDOUT_FILENO);
        dup2(err_pipe[1], STDERR_FILENO);
        become(process, argv.data(), envp.data(), report_pipe[1]);
    }
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    close(report_pipe[1]);

    ProcessResult result;
    read_both(out_pipe[0], err_pipe[0], result);
    int error = 0;
    if (read(report_pipe[0], &error, sizeof error) == static_cast<ssize_t>(sizeof error)) {
        result.chroot_error = error;
    }
    close(report_pipe[0]);
    int wait_status = 0;
    waitpid(child, &wait_status, 0);
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
    return result;
}

pid_t start_process(const Process& process) {
    std::vector<std::string> argv_words = process.argv;
    std::vector<std::string> env_words = process.environment;
    auto argv = pointers(argv_words);
    auto envp = pointers(env_words);
    int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null_fd < 0) throw std::runtime_error("cannot open /dev/null");
    pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
            dup2(null_fd, fd);
        become(process, argv.data(), envp.data(), -1);
    }
    close(null_fd);
    return child;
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
