#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "actions/family/families.h"
#include "actions/run/run.h"
#include "catalogue/words.h"

// What the main-menu entries and the command line's installs do, each with
// the run's runner and family handed down. The menu's actions run their commands through
// the runner and ignore their statuses: the person reads the tools' own
// output. Whether the menu comes back afterwards is the menu's business. The
// command line's installs return the status of the first command that
// failed, so that scripts can trust it.
namespace actions {

using catalogue::Entry;

// Package installs: the turn's marked entries, in the order they were returned.
void install_programs(Runner& runner, const Family& family, const std::vector<Entry>& selection);
// Where aur_allowed says yes, asked before the list is shown.
void install_aur(Runner& runner, const std::vector<Entry>& selection);
void install_scripts(Runner& runner, const Family& family, const std::vector<Entry>& selection);
// `install --system`: all names in one install command, each one argument.
int install_system_packages(Runner& runner, const Family& family,
                            const std::vector<std::string>& names);

// Flathub apps.
void install_flatpaks(Runner& runner, const Family& family);
// `install --flatpak`: the IDs (one at least) in one flatpak command, after
// installing flatpak itself when the person agrees.
int install_flatpaks_by_id(Runner& runner, const Family& family,
                           const std::vector<std::string>& ids);

// The system: updates, drivers, RPM Fusion.
void update_system(Runner& runner, const Family& family);
void install_driver(Runner& runner, const Family& family, const Driver& driver);
// `install --drivers`: the vendor's driver as the menu installs it; where the
// family has an asking_driver_install (Fedora's dnf), its one package, asked
// for first.
int install_driver_from_command_line(Runner& runner, const Family& family, const Driver& driver);
void enable_rpmfusion(Runner& runner, const Family& family);

}  // namespace actions
