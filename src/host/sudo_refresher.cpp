#include "host/sudo_refresher.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "host/base/probe.h"
#include "host/base/signals.h"

extern char** environ;

namespace host {
namespace {

unsigned refresh_seconds() {
    const char* value = std::getenv("SETUP_SUDO_REFRESH_SECONDS");
    if (value != nullptr) {
        long seconds = std::atol(value);
        if (seconds > 0 && seconds <= 3600) return static_cast<unsigned>(seconds);
    }
    return 60;
}

// One `sudo -n -v`: whether sudo renewed the credentials.
bool refresh_once(const std::string& sudo) {
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        const char* argv[] = {"sudo", "-n", "-v", nullptr};
        execve(sudo.c_str(), const_cast<char**>(argv), environ);
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

[[noreturn]] void refresh_until_refused(pid_t tool, const std::string& sudo, unsigned seconds) {
    // Dies with the tool, even under SIGKILL; the tool may be gone already.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != tool) _exit(0);
    // Out of the terminal's foreground group and off its files, but still
    // under the same controlling terminal: sudo keeps its credentials per
    // terminal.
    setpgid(0, 0);
    int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nothing >= 0) {
        for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
            dup2(nothing, fd);
    }
    set_default({SIGINT, SIGQUIT, SIGTERM, SIGCHLD});
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (;;) {
        unsigned left = seconds;
        while (left > 0)
            left = sleep(left);
        if (!refresh_once(sudo)) _exit(0);
    }
}

bool started = false;

}  // namespace

void keep_sudo_fresh() {
    if (started) return;
    auto sudo = find_program("sudo");
    if (!sudo) return;
    started = true;
    unsigned seconds = refresh_seconds();
    pid_t tool = getpid();
    pid_t child = fork();
    if (child == 0) refresh_until_refused(tool, *sudo, seconds);
    // The child's status is never collected; it ends with the tool.
}

}  // namespace host
