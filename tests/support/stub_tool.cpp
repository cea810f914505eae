// A stand-in for any outside tool (sudo, pacman, flatpak, git, ...). Tests put
// links to it under the tools' names in a folder that is the whole PATH.
//
// Each call appends one record to $STUB_DIR/calls.log:
//   working folder, tool name, arguments..., separated by \x1f, ended by \n.
// Then it follows the directives of $STUB_DIR/<name>.<n>.do for its n-th call
// (counting from 1), or else of $STUB_DIR/<name>.do, one a line:
//   exit N         end with status N
//   refuse WORD    end with status 100, as apt does for a name it cannot
//                  install, where WORD is one of the arguments
//   mkdir DIR      make a folder (relative to the working folder)
//   provide NAME   make the tool NAME appear in $STUB_DIR (as this stub)
//   signals        print whether SIGINT and SIGQUIT came ignored or default
//   readline       read one line from standard input and print it as
//                  "read: LINE", a carriage return shown as ^M
//   print TEXT     write TEXT and a line break to standard output; TEXT is
//                  all after "print ", blanks at its start included
//   interrupt      send SIGINT to the whole process group, as Ctrl-C would
//   kill SIGNAL    end killed by SIGNAL (TERM, KILL, SEGV, INT), itself alone
//   env NAME       print "NAME=value", or "NAME unset"
//   waitkey        wait (10 s at most) until something typed can be read from
//                  standard input, and leave it there unread
//   parent FILE    append the ID of the process that started this one to FILE
//   save FILE COPY append what FILE holds to COPY, or "cannot open FILE"
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace {

std::string base_name(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

int count_calls(const std::string& log, const std::string& name) {
    std::ifstream in(log);
    std::string record;
    int count = 0;
    while (std::getline(in, record)) {
        auto first = record.find('\x1f');
        if (first == std::string::npos) continue;
        auto second = record.find('\x1f', first + 1);
        if (record.compare(first + 1, second - first - 1, name) == 0) ++count;
    }
    return count;
}

void record(const std::string& log, int argc, char** argv, const std::string& name) {
    char cwd[PATH_MAX];
    std::string line = getcwd(cwd, sizeof cwd) != nullptr ? cwd : "?";
    line += '\x1f';
    line += name;
    for (int i = 1; i < argc; ++i) {
        line += '\x1f';
        line += argv[i];
    }
    line += '\n';
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0 || write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        std::perror("stub_tool: calls.log");
        std::exit(99);
    }
    close(fd);
}

}  // namespace

int main(int argc, char** argv) {
    const char* dir = std::getenv("STUB_DIR");
    if (dir == nullptr || argc < 1) {
        std::fprintf(stderr, "stub_tool: STUB_DIR is not set\n");
        return 99;
    }
    std::string stub_dir = dir;
    std::string name = base_name(argv[0]);
    std::string log = stub_dir + "/calls.log";
    int call_number = count_calls(log, name) + 1;
    record(log, argc, argv, name);

    std::ifstream directives(stub_dir + "/" + name + "." + std::to_string(call_number) + ".do");
    if (!directives) directives.open(stub_dir + "/" + name + ".do");
    std::string line;
    while (std::getline(directives, line)) {
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        std::string rest;
        std::getline(words >> std::ws, rest);
        if (verb == "exit") return std::atoi(rest.c_str());
        if (verb == "refuse" && std::find(argv + 1, argv + argc, rest) != argv + argc) return 100;
        // As git makes its folders: the umask decides.
        if (verb == "mkdir") mkdir(rest.c_str(), 0777);
        if (verb == "print")
            std::printf("%s\n", line.substr(std::min<std::size_t>(line.size(), 6)).c_str());
        if (verb == "provide") {
            char self[PATH_MAX];
            ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
            if (length > 0) {
                self[length] = '\0';
                symlink(self, (stub_dir + "/" + rest).c_str());
            }
        }
        if (verb == "signals") {
            // How this process was handed SIGINT and SIGQUIT.
            for (auto [number, shown] : {std::pair{SIGINT, "INT"}, std::pair{SIGQUIT, "QUIT"}}) {
                struct sigaction current {};
                sigaction(number, nullptr, &current);
                std::printf("%s %s\n", shown,
                            current.sa_handler == SIG_IGN ? "ignored" : "default");
            }
        }
        if (verb == "readline") {
            std::string typed;
            char byte = 0;
            while (read(STDIN_FILENO, &byte, 1) == 1 && byte != '\n')
                typed += byte == '\r' ? std::string("^M") : std::string(1, byte);
            std::printf("read: %s\n", typed.c_str());
            std::fflush(stdout);
        }
        if (verb == "env") {
            const char* value = std::getenv(rest.c_str());
            if (value != nullptr) {
                std::printf("%s=%s\n", rest.c_str(), value);
            } else {
                std::printf("%s unset\n", rest.c_str());
            }
        }
        if (verb == "kill") {
            int number = rest == "KILL"   ? SIGKILL
                         : rest == "SEGV" ? SIGSEGV
                         : rest == "INT"  ? SIGINT
                                          : SIGTERM;
            std::fflush(stdout);
            signal(number, SIG_DFL);
            kill(getpid(), number);
            for (int i = 0; i < 100; ++i)
                usleep(10000);
            return 97;
        }
        if (verb == "waitkey") {
            struct pollfd input {
                STDIN_FILENO, POLLIN, 0
            };
            poll(&input, 1, 10000);
        }
        if (verb == "save") {
            std::istringstream paths(rest);
            std::string from, to;
            paths >> from >> to;
            std::ifstream in(from, std::ios::binary);
            std::ofstream out(to, std::ios::app | std::ios::binary);
            if (in) {
                out << in.rdbuf();
            } else {
                out << "cannot open " << from;
            }
        }
        if (verb == "parent") {
            std::ofstream(rest, std::ios::app) << getppid() << '\n';
        }
        if (verb == "interrupt") {
            std::fflush(stdout);
            kill(0, SIGINT);
            // The signal is on its way; wait for it rather than race it.
            for (int i = 0; i < 100; ++i)
                usleep(10000);
            return 98;
        }
    }
    return 0;
}
