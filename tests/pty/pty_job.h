#pragma once

// Runs the built binary on a pseudo-terminal the way a shell runs a job: in
// its own process group, made the terminal's foreground group, under a small
// parent that waits for it (so that Ctrl-Z really stops it). Also a model of
// the few terminal controls the list prompt uses, to read the screen it leaves.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"

namespace pty_test {

class PtyJob {
  public:
    PtyJob(const harness::Sandbox& box, unsigned short rows = 24, unsigned short columns = 80,
           const std::map<std::string, std::string>& extra_environment = {}) {
        struct winsize size {};
        size.ws_row = rows;
        size.ws_col = columns;
        if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
            throw std::runtime_error("openpty failed");
        }
        tcgetattr(slave_, &modes_before_);

        std::map<std::string, std::string> variables{{"TERM", "xterm-256color"}};
        for (const auto& [key, value] : extra_environment)
            variables[key] = value;
        std::vector<std::string> env_words = box.environment(variables);
        std::vector<char*> envp;
        for (auto& word : env_words)
            envp.push_back(word.data());
        envp.push_back(nullptr);
        std::string binary = box.binary();
        std::string work = box.work();
        char* argv[] = {binary.data(), nullptr};

        int pid_pipe[2];
        if (pipe2(pid_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        parent_ = fork();
        if (parent_ < 0) throw std::runtime_error("fork failed");
        if (parent_ == 0) {
            close(master_);
            close(pid_pipe[0]);
            if (login_tty(slave_) != 0) _exit(120);
            signal(SIGTTOU, SIG_IGN);
            pid_t tool = fork();
            if (tool == 0) {
                // Both sides set the foreground group, so the tool never
                // meets its terminal from the background.
                setpgid(0, 0);
                tcsetpgrp(STDIN_FILENO, getpid());
                signal(SIGTTOU, SIG_DFL);
                if (chdir(work.c_str()) != 0) _exit(121);
                execve(binary.c_str(), argv, envp.data());
                _exit(122);
            }
            setpgid(tool, tool);
            tcsetpgrp(STDIN_FILENO, tool);
            if (write(pid_pipe[1], &tool, sizeof tool) != sizeof tool) _exit(123);
            int status = 0;
            while (waitpid(tool, &status, 0) < 0) {
            }
            _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
        }
        close(pid_pipe[1]);
        if (read(pid_pipe[0], &tool_, sizeof tool_) != sizeof tool_) tool_ = -1;
        close(pid_pipe[0]);
    }

    ~PtyJob() {
        if (parent_ > 0 && !exited_) {
            if (tool_ > 0) kill(tool_, SIGKILL);
            kill(parent_, SIGKILL);
            waitpid(parent_, nullptr, 0);
        }
        close(master_);
        close(slave_);
    }

    PtyJob(const PtyJob&) = delete;
    PtyJob& operator=(const PtyJob&) = delete;

    // Reads until `text` shows up in what the tool wrote since the last match.
    bool wait_for(std::string_view text, double seconds = 10) {
        auto deadline = clock::now() + to_duration(seconds);
        for (;;) {
            auto found = output_.find(text, seen_);
            if (found != std::string::npos) {
                seen_ = found + text.size();
                return true;
            }
            if (clock::now() > deadline || !pump(50)) return false;
        }
    }

    void send(std::string_view bytes) {
        if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            throw std::runtime_error("writing to the terminal failed");
        }
    }

    void signal_tool(int signal_number) const { kill(tool_, signal_number); }

    // The kernel tells the foreground group with SIGWINCH, as for a real window.
    void resize(unsigned short rows, unsigned short columns) const {
        struct winsize size {};
        size.ws_row = rows;
        size.ws_col = columns;
        ioctl(master_, TIOCSWINSZ, &size);
    }

    bool wait_stopped(double seconds = 10) {
        auto deadline = clock::now() + to_duration(seconds);
        while (clock::now() < deadline) {
            std::ifstream stat("/proc/" + std::to_string(tool_) + "/stat");
            std::string pid, name, state;
            stat >> pid >> name >> state;
            if (state == "T") {
                drain();
                return true;
            }
            pump(20);
        }
        return false;
    }

    // The tool's exit status (128 + signal when a signal ended it), or -1.
    int wait_exit(double seconds = 10) {
        auto deadline = clock::now() + to_duration(seconds);
        while (clock::now() < deadline) {
            int status = 0;
            if (waitpid(parent_, &status, WNOHANG) == parent_) {
                exited_ = true;
                drain();
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            pump(20);
        }
        return -1;
    }

    struct termios modes() const {
        struct termios now {};
        tcgetattr(slave_, &now);
        return now;
    }
    const struct termios& modes_before() const { return modes_before_; }
    const std::string& output() const { return output_; }

  private:
    using clock = std::chrono::steady_clock;

    static clock::duration to_duration(double seconds) {
        return std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(seconds));
    }

    // Reads whatever the tool wrote until it has been quiet for a moment.
    void drain() {
        pollfd fd{master_, POLLIN, 0};
        char buffer[4096];
        while (poll(&fd, 1, 100) > 0) {
            ssize_t got = read(master_, buffer, sizeof buffer);
            if (got <= 0) return;
            output_.append(buffer, static_cast<std::size_t>(got));
        }
    }

    // Reads what is there within `timeout_ms`; false once nothing more can come.
    bool pump(int timeout_ms) {
        pollfd fd{master_, POLLIN, 0};
        int ready = poll(&fd, 1, timeout_ms);
        if (ready <= 0) return ready == 0 && !exited_;
        char buffer[4096];
        ssize_t got = read(master_, buffer, sizeof buffer);
        if (got <= 0) return false;
        output_.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    int master_ = -1;
    int slave_ = -1;
    pid_t parent_ = -1;
    pid_t tool_ = -1;
    bool exited_ = false;
    struct termios modes_before_ {};
    std::string output_;
    std::size_t seen_ = 0;
};

// Whether two sets of terminal modes are the same in every field a program
// can change.
inline bool same_modes(const struct termios& a, const struct termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

inline bool raw_modes(const struct termios& modes) {
    return (modes.c_lflag & (ICANON | ECHO | ISIG)) == 0;
}

// What a terminal shows after the bytes it was sent: the lines scrolled off
// the top, then the screen. Knows carriage return, line feed, cursor up,
// erase in line and erase below, colours (ignored) and cursor visibility;
// every character takes one cell.
class ScreenModel {
  public:
    ScreenModel(std::size_t rows, std::size_t columns)
        : rows_(rows), columns_(columns), screen_(rows, std::vector<std::string>(columns)) {}

    void feed(std::string_view bytes) {
        for (std::size_t at = 0; at < bytes.size();)
            at = step(bytes, at);
    }

    // Every line, scroll-back first, without trailing blanks or empty lines at the end.
    std::vector<std::string> lines() const {
        std::vector<std::string> all = history_;
        for (const auto& row : screen_)
            all.push_back(join(row));
        while (!all.empty() && all.back().empty())
            all.pop_back();
        return all;
    }

    bool cursor_visible() const { return cursor_visible_; }

  private:
    static std::string join(const std::vector<std::string>& row) {
        std::string line;
        for (const auto& cell : row)
            line += cell.empty() ? " " : cell;
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        return line;
    }

    void line_feed() {
        if (row_ + 1 < rows_) {
            ++row_;
            return;
        }
        history_.push_back(join(screen_.front()));
        screen_.erase(screen_.begin());
        screen_.emplace_back(columns_);
    }

    std::size_t step(std::string_view bytes, std::size_t at) {
        unsigned char byte = static_cast<unsigned char>(bytes[at]);
        if (byte == '\r') {
            column_ = 0;
            return at + 1;
        }
        if (byte == '\n') {
            line_feed();
            return at + 1;
        }
        if (byte == 0x1b && at + 1 < bytes.size() && bytes[at + 1] == '[') {
            std::size_t end = at + 2;
            while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e))
                ++end;
            if (end == bytes.size()) return end;
            control(bytes.substr(at + 2, end - at - 2), bytes[end]);
            return end + 1;
        }
        if (byte < 0x20 || byte == 0x7f) return at + 1;
        std::size_t length = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc0 ? 2 : 1;
        if (column_ >= columns_) {
            column_ = 0;
            line_feed();
        }
        screen_[row_][column_++] = std::string(bytes.substr(at, length));
        return at + length;
    }

    void control(std::string_view parameters, char final) {
        std::size_t count = parameters.empty() || parameters[0] == '?'
                                ? 1
                                : std::strtoul(std::string(parameters).c_str(), nullptr, 10);
        switch (final) {
            case 'A':
                row_ = row_ > count ? row_ - count : 0;
                break;
            case 'K':
                for (std::size_t c = column_; c < columns_; ++c)
                    screen_[row_][c].clear();
                break;
            case 'J':
                for (std::size_t c = column_; c < columns_; ++c)
                    screen_[row_][c].clear();
                for (std::size_t r = row_ + 1; r < rows_; ++r) {
                    screen_[r].assign(columns_, std::string());
                }
                break;
            case 'h':
            case 'l':
                if (parameters == "?25") cursor_visible_ = final == 'h';
                break;
            default:
                break;
        }
    }

    std::size_t rows_;
    std::size_t columns_;
    std::vector<std::vector<std::string>> screen_;
    std::vector<std::string> history_;
    std::size_t row_ = 0;
    std::size_t column_ = 0;
    bool cursor_visible_ = true;
};

}  // namespace pty_test
