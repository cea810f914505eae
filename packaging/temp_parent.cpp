#include "temp_parent.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "host/base/safe_path.h"

namespace loader {
namespace {

// Anyone who may rename entries in a folder on the way to the unpacked one
// could swap it for a folder of their own while the tool reads its data/ by
// path: the way must be safe (host/base/safe_path.h), and still lead to the folder
// open as `parent`.
std::string unsafe_way_to(const std::string& path, int parent) {
    struct stat info {};
    if (auto why = host::unsafe_way_to(path, info); !why.empty()) return why;
    struct stat opened {};
    if (fstat(parent, &opened) != 0 || opened.st_dev != info.st_dev ||
        opened.st_ino != info.st_ino) {
        return path + " changed while it was checked";
    }
    return "";
}

bool allows_running_programs(int folder) {
    struct statvfs info {};
    return fstatvfs(folder, &info) == 0 && (info.f_flag & ST_NOEXEC) == 0 &&
           faccessat(folder, ".", W_OK | X_OK, 0) == 0;
}

void refuse(const std::string& candidate, const std::string& why) {
    std::fprintf(stderr, "setup.run: not unpacking in %s: %s\n", candidate.c_str(), why.c_str());
}

}  // namespace

// A folder that is missing, read-only or mounted noexec is passed over
// without a word, as /tmp often is for /var/tmp.
void use_temporary_parent(std::size_t room, const std::function<bool(TemporaryParent&)>& make_in) {
    std::vector<std::string> candidates;
    if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir != nullptr && *tmpdir != '\0') {
        candidates.emplace_back(tmpdir);
    }
    candidates.emplace_back("/tmp");
    candidates.emplace_back("/var/tmp");
    const std::string too_long =
        "the paths unpacked there would be longer than the system allows (" +
        std::to_string(PATH_MAX) + " bytes)";
    for (const auto& candidate : candidates) {
        char resolved[PATH_MAX];
        if (realpath(candidate.c_str(), resolved) == nullptr) {
            if (errno == ENAMETOOLONG) refuse(candidate, too_long);
            continue;
        }
        std::string path = resolved;
        Descriptor parent(open(resolved, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (parent.get() < 0 || !allows_running_programs(parent.get())) continue;
        // PATH_MAX counts the final NUL.
        if (path.size() + room >= PATH_MAX) {
            refuse(candidate, too_long);
            continue;
        }
        if (auto why = unsafe_way_to(path, parent.get()); !why.empty()) {
            refuse(candidate, why);
            continue;
        }
        TemporaryParent chosen{std::move(parent), path};
        if (make_in(chosen)) return;
    }
    throw LoaderError(
        "no temporary folder that is safe and allows running programs; set TMPDIR to a folder of "
        "your own");
}

}  // namespace loader
