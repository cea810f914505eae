#pragma once

// What the parts of the loader share: its errors and a descriptor that closes
// itself.

#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace loader {

// Reported as one line, "setup.run: <what>", and ends the loader with status 1.
struct LoaderError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A package file that fails its own check. Reported as the whole line
// "setup.run is damaged: <file>: <what>", and ends the loader with status 1.
struct DamagedPackage : LoaderError {
    DamagedPackage(const std::string& file, const std::string& what)
        : LoaderError("setup.run is damaged: " + file + ": " + what) {}
};

inline std::string describe(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

class FileDescriptor {
  public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) close(fd_);
    }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_ = -1;
};

}  // namespace loader
