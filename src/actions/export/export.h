#pragma once

#include <string>

#include "actions/family/families.h"
#include "actions/run/run.h"

namespace actions {

// `export [--all] [--ansible] FOLDER`: the catalogue files that
// replay this machine (programs.txt, aur.txt on Arch, flatpaks.txt where
// flatpak is), written into FOLDER, made if missing: the packages the person
// added to the base system and the apps from Flathub, or with `all` every
// package the package tool lists as explicitly installed and every app;
// with `ansible` also the playbook that applies the lists.
// A file already there stops it before anything is written; a failing query
// stops it with a Failure; an empty list writes no file. The files appear
// together or not at all.
struct ExportOptions {
    bool all = false;
    bool ansible = false;
};
int export_lists(Runner& runner, const Family& family, const std::string& folder,
                 const ExportOptions& options);

}  // namespace actions
