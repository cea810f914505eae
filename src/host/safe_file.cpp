#include "host/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "host/base/safe_path.h"
#include "host/failure.h"
#include "host/text_file.h"

namespace host {
namespace {

SafeFile refuse(std::string why) {
    return {Descriptor(), std::move(why), true};
}

SafeFile fail(int error) {
    return {Descriptor(), std::strerror(error), false};
}

// Why `path`, which could not be opened without following a link, is not a
// file to use; nothing where it is one and the system's error stands.
std::string not_a_file(const std::string& path) {
    struct stat entry {};
    if (lstat(path.c_str(), &entry) != 0) return "";
    if (S_ISLNK(entry.st_mode)) return path + " is a link";
    if (!S_ISREG(entry.st_mode)) return path + " is not a regular file";
    return "";
}

}  // namespace

SafeFile open_safe_file(const std::string& path, int flags, mode_t mode) {
    auto slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The way to the folder is checked where its links lead, so that no link
    // on it is left for someone else to turn elsewhere after the check.
    char resolved[PATH_MAX];
    if (realpath(folder.c_str(), resolved) == nullptr) return fail(errno);
    std::string place = resolved;
    struct stat info {};
    if (auto why = unsafe_way_to(place, info); !why.empty()) return refuse(why);
    // Nobody else may change that folder now, but the file in it can still be
    // a link or a FIFO someone else made: what was opened is what is checked.
    std::string file_path = (place == "/" ? "" : place) + "/" + name;
    Descriptor file(
        open(file_path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode));
    if (file.get() < 0) {
        int error = errno;
        if (auto why = not_a_file(file_path); !why.empty()) return refuse(why);
        return fail(error);
    }
    if (fstat(file.get(), &info) != 0) return fail(errno);
    if (!S_ISREG(info.st_mode)) return refuse(file_path + " is not a regular file");
    if (auto why = unsafe_because(info); !why.empty()) return refuse(file_path + " " + why);
    return {std::move(file), "", false};
}

Result<std::string> read_safe_text_file(const std::string& path) {
    auto opened = open_safe_file(path, O_RDONLY);
    if (opened.refused) return Unexpected{opened.why_not};
    if (opened.file.get() < 0) throw Failure("cannot read " + path + ": " + opened.why_not);
    return read_text_from(opened.file.get(), path);
}

}  // namespace host
