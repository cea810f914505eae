#include "actions/ask/preflight.h"

#include <optional>
#include <string>

#include "actions/ask/ask.h"
#include "host/output.h"
#include "host/system_state.h"
#include "host/user.h"
#include "host/wait_while.h"

namespace actions {
namespace {

// A lock nobody holds is only called stale when every process could be seen:
// removing one that some unseen process still holds can break the database in
// the middle of its work.
enum class LockState { free, held, stale, maybe_held };

struct LockCheck {
    LockState state = LockState::free;
    host::LockHolder holder;
};

LockCheck check_lock(const PackageLock& lock) {
    if (lock.owner.empty()) {
        auto holder = host::record_lock_holder(lock.path);
        if (holder) return {LockState::held, *holder};
        return {};
    }
    if (!host::system_file_exists(lock.path)) return {};
    auto open_by = host::open_file_holder(lock.path);
    if (open_by.holder) return {LockState::held, *open_by.holder};
    if (open_by.every_process_seen) return {LockState::stale, {}};
    // An ordinary user cannot see which files root's processes have open: a
    // running `owner` is taken for the holder, as it most likely is.
    if (auto owner = host::process_named(lock.owner)) return {LockState::held, *owner};
    return {LockState::maybe_held, {}};
}

std::string holder_text(const host::LockHolder& holder) {
    if (holder.pid <= 0) return "another program";
    return holder.name + " (pid " + std::to_string(holder.pid) + ")";
}

}  // namespace

bool package_database_ready(const PackageLock& lock) {
    if (lock.path.empty()) return true;
    for (;;) {
        auto check = check_lock(lock);
        if (check.state == LockState::free) return true;
        const std::string path(lock.path);
        if (check.state == LockState::stale) {
            host::report_error(path + " is left from an interrupted " + std::string(lock.owner) +
                               " run (no program has it open): remove it with \"sudo rm " + path +
                               "\" and try again");
            return false;
        }
        if (check.state == LockState::maybe_held) {
            host::report_error(path + " may be in use (not every program's open files could " +
                               "be read): see which program has it open with \"sudo fuser -v " +
                               path + "\", and try again when it is done");
            return false;
        }
        // Wait for the same holder only: whoever comes next is named anew.
        host::wait_while(
            "Waiting for " + holder_text(check.holder) + " to release " + path + "...", [&] {
                auto now = check_lock(lock);
                return now.state == LockState::held && now.holder.pid == check.holder.pid;
            });
    }
}

bool secure_boot_agreed(const Family& family, const Driver& driver) {
    if (!driver.kernel_module || family.secure_boot_note.empty() || !host::secure_boot_on()) {
        return true;
    }
    host::say(family.secure_boot_note);
    if (ask_yes("Install the " + std::string(driver.vendor) + " driver anyway?")) return true;
    host::say("The " + std::string(driver.vendor) + " driver was not installed.");
    return false;
}

bool aur_allowed() {
    if (!host::running_as_root()) return true;
    host::say("The AUR is not installed as root: run setup as your own user.");
    return false;
}

}  // namespace actions
