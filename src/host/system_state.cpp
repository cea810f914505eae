#include "host/system_state.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "host/base/descriptor.h"

namespace host {
namespace {

const std::string& system_root() {
    static const std::string root = [] {
        const char* value = std::getenv("SETUP_SYSTEM_ROOT");
        std::string folder = value != nullptr ? value : "";
        while (!folder.empty() && folder.back() == '/')
            folder.pop_back();
        return folder;
    }();
    return root;
}

std::string command_name(long pid) {
    std::ifstream comm(system_path("/proc/" + std::to_string(pid) + "/comm"));
    std::string name;
    if (!std::getline(comm, name) || name.empty()) return "?";
    return name;
}

}  // namespace

std::string system_path(std::string_view path) {
    return system_root() + std::string(path);
}

bool system_file_exists(std::string_view path) {
    return access(system_path(path).c_str(), F_OK) == 0;
}

bool image_based_system() {
    if (system_file_exists("/run/ostree-booted")) return true;
    std::ifstream release(system_path("/etc/os-release"));
    std::string line;
    while (std::getline(release, line)) {
        if (line.starts_with("OSTREE_VERSION=")) return true;
    }
    return false;
}

bool secure_boot_on() {
    // Four bytes of attributes, then the value: 1 is on.
    std::ifstream variable(
        system_path("/sys/firmware/efi/efivars/SecureBoot-8be4df61-93ca-11d2-aa0d-00e098032b8c"),
        std::ios::binary);
    char bytes[5] = {};
    if (!variable.read(bytes, sizeof bytes)) return false;
    return bytes[4] == 1;
}

std::optional<LockHolder> record_lock_holder(std::string_view path) {
    Descriptor file(open(system_path(path).c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) return std::nullopt;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    int result = fcntl(file.get(), F_GETLK, &probe);
    if (result != 0 || probe.l_type == F_UNLCK) return std::nullopt;
    // An open-file-description lock has no single owner: pid -1.
    if (probe.l_pid <= 0) return LockHolder{"?", 0};
    return LockHolder{command_name(probe.l_pid), static_cast<long>(probe.l_pid)};
}

std::optional<LockHolder> process_named(std::string_view name) {
    DIR* folder = opendir(system_path("/proc").c_str());
    if (folder == nullptr) return std::nullopt;
    std::optional<LockHolder> found;
    while (dirent* entry = readdir(folder)) {
        std::string_view pid_text = entry->d_name;
        bool numeric = !pid_text.empty();
        for (char c : pid_text)
            numeric = numeric && std::isdigit(static_cast<unsigned char>(c)) != 0;
        if (!numeric) continue;
        long pid = std::atol(entry->d_name);
        if (command_name(pid) == name) {
            found = LockHolder{std::string(name), pid};
            break;
        }
    }
    closedir(folder);
    return found;
}

}  // namespace host
