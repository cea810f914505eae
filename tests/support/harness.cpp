#include "harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace harness {
namespace {

std::string make_temp_folder() {
    std::string pattern = (fs::temp_directory_path() / "setup-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

void write_file(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + path);
}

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

Sandbox::Sandbox()
    : top_(make_temp_folder()),
      root_(top_ + "/root"),
      stubs_(top_ + "/stubs"),
      work_(top_ + "/work"),
      binary_(root_ + "/setup") {
    fs::create_directories(root_ + "/data/prompts");
    fs::create_directories(root_ + "/data/scripts");
    fs::create_directories(stubs_);
    fs::create_directories(work_);
    // A copy, not a link: the binary finds data/ beside its real file.
    fs::copy_file(SETUP_BINARY, binary_);
}

Sandbox::~Sandbox() {
    std::error_code ignored;
    fs::remove_all(top_, ignored);
}

void Sandbox::write_data(const std::string& relative_path, const std::string& content) const {
    write_file(root_ + "/" + relative_path, content);
}

void Sandbox::remove_data(const std::string& relative_path) const {
    fs::remove(root_ + "/" + relative_path);
}

void Sandbox::add_tools(const std::vector<std::string>& names) const {
    for (const auto& name : names) {
        fs::path link = stubs_ + "/" + name;
        if (!fs::exists(fs::symlink_status(link))) fs::create_symlink(STUB_TOOL_BINARY, link);
    }
}

void Sandbox::on_call(const std::string& tool, const std::string& directives,
                      int call_number) const {
    std::string name =
        call_number == 0 ? tool + ".do" : tool + "." + std::to_string(call_number) + ".do";
    write_file(stubs_ + "/" + name, directives);
}

std::vector<Call> Sandbox::calls() const {
    std::ifstream in(stubs_ + "/calls.log", std::ios::binary);
    std::vector<Call> calls;
    std::string record;
    while (std::getline(in, record)) {
        auto fields = split(record, '\x1f');
        if (fields.size() < 2) continue;
        Call call{fields[0], fields[1], {fields.begin() + 2, fields.end()}};
        calls.push_back(std::move(call));
    }
    return calls;
}

std::vector<std::string> Sandbox::environment(
    const std::map<std::string, std::string>& extra) const {
    std::map<std::string, std::string> variables{{"PATH", stubs_}, {"STUB_DIR", stubs_}};
    for (const char* passed : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char* value = std::getenv(passed)) variables[passed] = value;
    }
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

RunResult Sandbox::run_as(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& input,
                          const std::map<std::string, std::string>& extra_environment) const {
    std::vector<std::string> env_words = environment(extra_environment);
    std::vector<char*> envp;
    for (auto& word : env_words)
        envp.push_back(word.data());
    envp.push_back(nullptr);

    std::vector<std::string> argv_words{program};
    argv_words.insert(argv_words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : argv_words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 ||
        pipe2(err_pipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        // Its own process group, so that an interrupt a stub sends stays there.
        setpgid(0, 0);
        dup2(in_pipe[0], STDIN_FILENO);
        dup2(out_pipe[1], STDOUT_FILENO);
        dup2(err_pipe[1], STDERR_FILENO);
        signal(SIGPIPE, SIG_DFL);
        if (chdir(work_.c_str()) != 0) _exit(121);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(122);
    }
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);

    // Feed the input while draining both outputs, so that neither side blocks.
    RunResult result;
    std::size_t written = 0;
    int in_fd = in_pipe[1];
    if (input.empty()) {
        close(in_fd);
        in_fd = -1;
    }
    signal(SIGPIPE, SIG_IGN);
    struct Stream {
        int fd;
        std::string* text;
    } streams[] = {{out_pipe[0], &result.out}, {err_pipe[0], &result.err}};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int open_streams = 2;
    while (open_streams > 0) {
        pollfd fds[3];
        int count = 0;
        for (auto& stream : streams) {
            if (stream.fd >= 0) fds[count++] = {stream.fd, POLLIN, 0};
        }
        if (in_fd >= 0) fds[count++] = {in_fd, POLLOUT, 0};
        if (std::chrono::steady_clock::now() > deadline) {
            kill(-child, SIGKILL);
            break;
        }
        if (poll(fds, count, 1000) < 0) continue;
        for (int i = 0; i < count; ++i) {
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == in_fd) {
                ssize_t put = write(in_fd, input.data() + written, input.size() - written);
                if (put > 0) written += static_cast<std::size_t>(put);
                if (put < 0 || written == input.size()) {
                    close(in_fd);
                    in_fd = -1;
                }
                continue;
            }
            for (auto& stream : streams) {
                if (stream.fd != fds[i].fd) continue;
                char buffer[4096];
                ssize_t got = read(stream.fd, buffer, sizeof buffer);
                if (got > 0) {
                    stream.text->append(buffer, static_cast<std::size_t>(got));
                } else {
                    close(stream.fd);
                    stream.fd = -1;
                    --open_streams;
                }
            }
        }
    }
    if (in_fd >= 0) close(in_fd);
    for (auto& stream : streams) {
        if (stream.fd >= 0) close(stream.fd);
    }
    int wait_status = 0;
    waitpid(child, &wait_status, 0);
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    result.calls = calls();
    return result;
}

}  // namespace harness
