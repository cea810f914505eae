/*
 * Checks what could stop a command before it starts: a locked package database, Secure Boot for a
 * driver, root for the AUR. Each check returns true to go on; on false it has already told the
 * person why, so the caller only has to stop. The lock check looks, waits while one process holds
 * the lock, and looks again until it is free or stale.
 */
#include "actions/preflight.h"

#include <optional>
#include <string>

#include "actions/ask.h"
#include "host/output.h"
#include "host/system_state.h"
#include "host/user.h"
#include "host/wait_while.h"

namespace actions {
namespace {

enum class LockState { free, held, stale };

struct LockCheck {
    LockState state = LockState::free;
    host::LockHolder holder;
};

LockCheck check_lock(const PackageLock& lock) {
    // Without an owner the lock is a record lock, so the file merely existing means nothing. With
    // one, the file itself is the lock, and it is stale when no process of that name runs.
    if (lock.owner.empty()) {
        auto holder = host::record_lock_holder(lock.path);
        if (holder) return {LockState::held, *holder};
        return {};
    }
    if (!host::system_file_exists(lock.path)) return {};
    auto holder = host::process_named(lock.owner);
    if (holder) return {LockState::held, *holder};
    return {LockState::stale, {}};
}

std::string holder_text(const host::LockHolder& holder) {
    // A pid of 0 or less names no process to show.
    if (holder.pid <= 0) return "another program";
    return holder.name + " (pid " + std::to_string(holder.pid) + ")";
}

}  // namespace

bool package_database_ready(const PackageLock& lock) {
    if (lock.path.empty()) return true;
    for (;;) {
        auto check = check_lock(lock);
        if (check.state == LockState::free) return true;
        if (check.state == LockState::stale) {
            std::string path(lock.path);
            host::report_error(path + " is left from an interrupted " + std::string(lock.owner) +
                               " run (no " + std::string(lock.owner) +
                               " is running): remove it with \"sudo rm " + path +
                               "\" and try again");
            return false;
        }
        // Wait for the same holder only: whoever comes next is named anew.
        host::wait_while("Waiting for " + holder_text(check.holder) + " to release " +
                             std::string(lock.path) + "...",
                         [&] {
                             // A lock that turns stale ends the wait too; the next round reports
                             // it.
                             auto now = check_lock(lock);
                             return now.state == LockState::held &&
                                    now.holder.pid == check.holder.pid;
                         });
    }
}

bool secure_boot_agreed(const Family& family, const Driver& driver) {
    // The person is asked only when all three conditions hold.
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
