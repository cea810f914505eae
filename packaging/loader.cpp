// The front of setup.run. It checks its payload against the checksum the
// packer stored, unpacks the tool and its data/ into a private temporary
// folder, runs the tool from there in the user's own working folder with the
// user's arguments, and removes the folder once the tool has ended, whatever
// ended it. The tool finds data/ beside its own file, so it needs no
// hint about where it was unpacked.
//
// The loader is linked statically in release builds and uses nothing on the
// target machine, not even /bin/sh, tar or /proc.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "host/base/ending.h"
#include "host/base/probe.h"
#include "host/base/signals.h"
#include "loader_common.h"
#include "temp_folder.h"
#include "unpack.h"

extern char** environ;

using host::Descriptor;
using host::Ending;
using loader::Archive;
using loader::DamagedPackage;
using loader::describe;
using loader::holds_program;
using loader::LoaderError;
using loader::PrivateFolder;
using loader::read_archive;
using loader::unpack;

namespace {

// The package file itself. Without /proc (a bare chroot) it is found the way
// the shell that started it found it.
std::string own_file(const char* argv0) {
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length > 0) return std::string(buffer, static_cast<std::size_t>(length));

    std::string name = argv0 != nullptr ? argv0 : "";
    if (name.empty()) throw LoaderError("cannot find the package file: no program name");
    if (name.find('/') != std::string::npos) return name;
    if (auto found = host::find_program(name)) return *found;
    throw LoaderError("cannot find the package file " + name + " through PATH");
}

volatile sig_atomic_t running_tool = 0;

// A termination meant for setup.run is meant for the tool: passing it on lets
// the tool end as it would have alone, and the loader still cleans up after it.
void pass_on(int signal_number) {
    if (running_tool > 0) kill(static_cast<pid_t>(running_tool), signal_number);
}

constexpr int watched_signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
constexpr std::size_t watched_count = sizeof watched_signals / sizeof watched_signals[0];

// What the caller left these signals set to: the tool gets exactly that.
struct sigaction inherited[watched_count];

bool ignored_from_the_start(int signal_number) {
    for (std::size_t i = 0; i < watched_count; ++i) {
        if (watched_signals[i] == signal_number) return inherited[i].sa_handler == SIG_IGN;
    }
    return false;
}

// A signal that arrived while unpacking and was held back.
int held_back_signal() {
    sigset_t pending;
    sigpending(&pending);
    for (int signal_number : watched_signals) {
        if (sigismember(&pending, signal_number) && !ignored_from_the_start(signal_number)) {
            return signal_number;
        }
    }
    return 0;
}

// Runs `name` in the folder open as `folder`, reached through the descriptor
// rather than the folder's path. Returns only on failure, with the error.
int exec_in(int folder, const char* name, const std::string& path, char** argv) {
#ifdef SYS_execveat
    syscall(SYS_execveat, folder, name, argv, environ, 0);
    if (errno == ENOENT) {
        // A script (#!) reaches its interpreter as /dev/fd/N/<name>, which
        // needs the descriptor to stay open across the exec.
        fcntl(folder, F_SETFD, 0);
        syscall(SYS_execveat, folder, name, argv, environ, 0);
    }
    if (errno != ENOSYS) return errno;
#endif
    // Linux before 3.19 has no execveat: the same descriptor, through /proc.
    fcntl(folder, F_SETFD, 0);
    std::string through_proc = "/proc/self/fd/" + std::to_string(folder) + "/" + name;
    execve(through_proc.c_str(), argv, environ);
    if (errno != ENOENT) return errno;
    // Nor /proc (an old kernel in a bare chroot): by path. The temporary parent
    // lets no one else rename entries in it, so the path leads where the
    // descriptor does.
    execve(path.c_str(), argv, environ);
    return errno;
}

// The child's side of the fork. Nothing here may unwind into the parent's
// clean-up, hence noexcept.
[[noreturn]] void become_tool(const PrivateFolder& folder, const std::string& path, char** argv,
                              pid_t loader, const sigset_t& original_mask) noexcept {
    for (std::size_t i = 0; i < watched_count; ++i)
        sigaction(watched_signals[i], &inherited[i], nullptr);
    // The tool ends with its loader, however the loader ends, kill -9 included,
    // rather than run on from a folder that the next start removes. SIGTERM
    // lets it put the terminal back first; a tool handed SIGTERM ignored would
    // not end by it.
    prctl(PR_SET_PDEATHSIG, ignored_from_the_start(SIGTERM) ? SIGKILL : SIGTERM);
    if (getppid() != loader) _exit(1);  // gone before the line above took effect
    sigprocmask(SIG_SETMASK, &original_mask, nullptr);
    int error = exec_in(folder.fd(), "setup", path, argv);
    std::fprintf(stderr, "setup.run: %s\n", describe("cannot run " + path, error).c_str());
    _exit(127);
}

// Runs the tool in the foreground the way a shell would, and waits for it
// like system() does: Ctrl-C and Ctrl-\ reach the whole foreground group, so
// the loader ignores them and lets the tool decide. How the tool ended is how
// the loader ends once it has cleaned up.
Ending run_tool(const PrivateFolder& folder, int argc, char** argv, const sigset_t& original_mask) {
    std::string tool = folder.path() + "/setup";
    std::vector<char*> words{const_cast<char*>(tool.c_str())};
    for (int i = 1; i < argc; ++i)
        words.push_back(argv[i]);
    words.push_back(nullptr);

    pid_t loader = getpid();
    pid_t child = fork();
    if (child < 0) throw LoaderError(describe("cannot run " + tool, errno));
    if (child == 0) become_tool(folder, tool, words.data(), loader, original_mask);

    running_tool = child;
    for (int signal_number : watched_signals) {
        if (ignored_from_the_start(signal_number)) continue;
        struct sigaction action {};
        sigemptyset(&action.sa_mask);
        bool terminal_key = signal_number == SIGINT || signal_number == SIGQUIT;
        action.sa_handler = terminal_key ? SIG_IGN : pass_on;
        sigaction(signal_number, &action, nullptr);
    }
    sigprocmask(SIG_SETMASK, &original_mask, nullptr);

    // Waited for without reaping first, so that no signal is passed on to a
    // process id the system has already handed to someone else.
    siginfo_t ended{};
    while (waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT) < 0) {
        if (errno != EINTR) return {Ending::Kind::exited, 1};
    }
    running_tool = 0;
    int wait_status = 0;
    while (waitpid(child, &wait_status, 0) < 0) {
        if (errno != EINTR) return {Ending::Kind::exited, 1};
    }
    return host::ending_of(wait_status);
}

Ending unpack_and_run(int argc, char** argv, const sigset_t& original_mask) {
    std::optional<PrivateFolder> folder;
    {
        // Checked whole before a folder is made or anything in it can run;
        // let go of once written out, as the loader waits out the whole run.
        std::string package_path = own_file(argc > 0 ? argv[0] : nullptr);
        Descriptor package(open(package_path.c_str(), O_RDONLY | O_CLOEXEC));
        if (package.get() < 0) throw LoaderError(describe("cannot open " + package_path, errno));
        Archive archive = read_archive(package.get(), package_path);
        folder.emplace(archive.longest_path);
        unpack(archive, *folder);
    }
    if (!holds_program(*folder, "setup")) throw LoaderError("the package file holds no program");
    if (int signal_number = held_back_signal()) return {Ending::Kind::killed, signal_number};
    return run_tool(*folder, argc, argv, original_mask);
}

// Ends the loader by the signal that ended the tool, so that the caller sees
// what it would have seen of the tool alone: a shell script stops after Ctrl-C
// instead of going on as after an ordinary failure.
[[noreturn]] void end_by(int signal_number) {
    // A core file of the loader would only mislead.
    struct rlimit no_core {};
    setrlimit(RLIMIT_CORE, &no_core);
    prctl(PR_SET_DUMPABLE, 0);
    host::raise_by_default(signal_number);
    _exit(128 + signal_number);  // a signal whose default is to carry on
}

}  // namespace

int main(int argc, char** argv) {
    // A caller that set SIGCHLD to be ignored would have the tool reaped unseen
    // and its status lost.
    host::set_default({SIGCHLD});

    // Held back until the tool runs, so that an interrupt while unpacking still
    // leads to the clean-up below.
    sigset_t watched, original_mask;
    sigemptyset(&watched);
    for (std::size_t i = 0; i < watched_count; ++i) {
        sigaction(watched_signals[i], nullptr, &inherited[i]);
        sigaddset(&watched, watched_signals[i]);
    }
    sigprocmask(SIG_BLOCK, &watched, &original_mask);

    Ending ending;
    try {
        ending = unpack_and_run(argc, argv, original_mask);
    } catch (const DamagedPackage& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    } catch (const LoaderError& error) {
        std::fprintf(stderr, "setup.run: %s\n", error.what());
        return 1;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "setup.run: out of memory\n");
        return 1;
    }
    if (ending.kind == Ending::Kind::killed) end_by(ending.number);
    return ending.status();
}
