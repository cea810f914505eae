#include "host/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/failure.h"
#include "host/new_file.h"
#include "host/safe_file.h"

namespace host {

Result<void> append_line(const std::string& path, std::string_view line) {
    auto slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        try {
            make_folders(path.substr(0, slash), 0700);
        } catch (const Failure& failure) {
            return Unexpected{std::string(failure.what())};
        }
    }
    // A log that someone else could read or change, or a FIFO that would
    // hold the run, is not written.
    auto opened = open_safe_file(path, O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (opened.file.get() < 0) return Unexpected{std::string(opened.why_not)};
    struct stat info {};
    if (fstat(opened.file.get(), &info) != 0) return Unexpected{std::string(std::strerror(errno))};
    if (info.st_uid != geteuid()) {
        return Unexpected{path + " is owned by another user (uid " + std::to_string(info.st_uid) +
                          ")"};
    }
    std::string whole(line);
    whole += '\n';
    // One write: a line cut in two would mix with another run's.
    ssize_t done = write(opened.file.get(), whole.data(), whole.size());
    if (done < 0) return Unexpected{std::string(std::strerror(errno))};
    if (static_cast<std::size_t>(done) != whole.size())
        return Unexpected{std::string(std::strerror(ENOSPC))};
    return {};
}

}  // namespace host
