#pragma once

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

struct Process {
    std::string program;                   // the file run
    std::vector<std::string> argv;         // argv[0] included, as a shell would set it
    std::vector<std::string> environment;  // "NAME=value"; nothing else is passed
    std::string input;                     // standard input, then its end
    std::string chroot_folder;             // when set, the process runs with this as "/"
};

struct ProcessResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
    int chroot_error = 0;  // errno of a chroot() that failed
};

// harness::run_process (tests/support/process.h) in the shape these tests use.
ProcessResult run_process(const Process& process);

void write_file(const std::string& path, const std::string& content, bool executable = false);

// Every file and folder under `folder`, as sorted relative paths.
std::vector<std::string> list_tree(const std::string& folder);

// A single-file package like setup.run around `program` and the `data` folder,
// made with the build's own packer and loader.
void pack(const std::string& output, const std::string& program, const std::string& data);

}  // namespace packaging
