#pragma once

#include "actions/family/command.h"
#include "actions/family/families.h"

// What an action checks before it runs its commands, on a machine that may
// still be busy with its first hours: another package tool at work, Secure
// Boot, root where the AUR wants a user. Each says in one line what it found.
namespace actions {

// Whether the package database behind `lock` may be used now (no path: no
// lock). While another process holds it, says who and waits until it is
// released (Ctrl-C ends the run). A lock left by an interrupted run: says how
// to remove it, and false. Only the runner asks, before each command.
bool package_database_ready(const PackageLock& lock);

// Before `driver` installs on `family`: where Secure Boot is on and the driver
// is a kernel module, says what the module needs to load and asks whether to
// go on. True otherwise.
bool secure_boot_agreed(const Family& family, const Driver& driver);

// yay and makepkg refuse root: as root, says so, and false.
bool aur_allowed();

}  // namespace actions
