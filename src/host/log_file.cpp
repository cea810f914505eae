#include "host/log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "host/base/descriptor.h"
#include "host/failure.h"
#include "host/new_file.h"

namespace host {

std::string append_line(const std::string& path, std::string_view line) {
    auto slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        try {
            make_folders(path.substr(0, slash), 0700);
        } catch (const Failure& failure) {
            return failure.what();
        }
    }
    Descriptor file(open(path.c_str(),
                         O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600));
    if (file.get() < 0) return std::strerror(errno);
    std::string whole(line);
    whole += '\n';
    // One write: a line cut in two would mix with another run's.
    ssize_t done = write(file.get(), whole.data(), whole.size());
    if (done < 0) return std::strerror(errno);
    if (static_cast<std::size_t>(done) != whole.size()) return std::strerror(ENOSPC);
    return "";
}

std::string time_stamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    return std::string(text, length);
}

}  // namespace host
