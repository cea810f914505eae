#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace packaging {

// A private folder, removed with its contents when the test ends.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

struct Identity {
    uid_t uid;
    gid_t gid;
};

struct Process {
    std::string program;                              // the file run
    std::vector<std::string> argv;                    // argv[0] included, as a shell would set it
    std::vector<std::string> environment;             // "NAME=value"; nothing else is passed
    std::string input;                                // small: written before the output is read
    std::string chroot_folder;                        // when set, the process runs with this as "/"
    std::optional<mode_t> umask = std::nullopt;       // else the test's own
    std::optional<Identity> identity = std::nullopt;  // else the test's user (dropping needs root)
    std::vector<int> ignored_signals = {};            // set to SIG_IGN before the program starts
};

struct ProcessResult {
    int status = -1;  // exit status, or 128 + signal
    int signal = 0;   // the signal that ended it, if one did
    std::string out;
    std::string err;
    int chroot_error = 0;  // errno of a chroot() that failed
};

ProcessResult run_process(const Process& process);

// Starts the process with no input and its output thrown away, and returns at
// once; the caller waits for it.
pid_t start_process(const Process& process);

// Whether `pid` still runs: a zombie nobody reaps counts as ended.
bool is_running(pid_t pid);

// The user "nobody", for runs that must not have root's powers.
Identity nobody();

void write_file(const std::string& path, const std::string& content, bool executable = false);

// Every file and folder under `folder`, as sorted relative paths.
std::vector<std::string> list_tree(const std::string& folder);

// A single-file package like setup.run around `program` and the `data` folder,
// made with the build's own packer and loader.
void pack(const std::string& output, const std::string& program, const std::string& data);

}  // namespace packaging
