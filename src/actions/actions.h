#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "actions/families.h"

// What the main-menu entries and the command line's installs do. The menu's
// actions run their commands through the host layer and ignore their
// statuses: the person reads the tools' own output. Whether the menu comes
// back afterwards is the menu's business. The command line's installs return
// the status of the first command that failed, so that scripts can trust it.
namespace actions {

// packages.cpp: the turn's marked entries, in the order they were returned.
void install_programs(const std::vector<std::string>& selection);
void install_aur(const std::vector<std::string>& selection);
void install_other(const std::vector<std::string>& selection);
// `install --system`: all names in one install command of the machine's
// family (Fedora's where none is found), each one argument.
int install_system_packages(const std::vector<std::string>& names);

// flatpaks.cpp
void install_flatpaks();
// `install --flatpak`: the IDs in one flatpak command, after installing
// flatpak itself when the person agrees.
int install_flatpaks_by_id(const std::vector<std::string>& ids);

// system.cpp
void update_system();
void install_drivers(const Driver& driver);
// `install --drivers`: the vendor's driver on the machine's family, as the
// menu installs it; on Fedora and where no family is found, dnf's one
// package, asked for first.
int install_driver_package(const Driver& driver);
void enable_rpmfusion();

// export.cpp: `export FOLDER`: the catalogue files that replay this machine
// (programs.txt, aur.txt on Arch, flatpaks.txt where flatpak is), written
// into FOLDER, made if missing. A file already there stops it before anything
// is written; a failing query stops it with a Failure. `with_ansible` adds
// the playbook that applies the lists with Ansible (actions/playbook.h).
int export_catalogues(const std::string& folder, bool with_ansible);

}  // namespace actions
