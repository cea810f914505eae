#include <string>

#include "actions/ask/ask.h"
#include "actions/family/families.h"
#include "actions/install/actions.h"
#include "actions/install/before_installs.h"
#include "actions/run/history.h"
#include "actions/run/newly_installed.h"
#include "actions/run/run.h"
#include "actions/run/steps.h"
#include "catalogue/catalogue_files.h"
#include "catalogue/shipped_files.h"
#include "catalogue/words.h"
#include "host/base/probe.h"
#include "host/failure.h"
#include "host/folder_modes.h"
#include "host/output.h"
#include "host/own_folder.h"
#include "host/xdg_folders.h"

namespace actions {
namespace {

// How the person makes a refused yay folder fit to build in.
std::string fix_for(const std::string& folder, const std::string& refusal) {
    if (refusal == host::refusal_others_may_change) {
        return "if it is yours, run \"chmod -R go-w " + folder + "\" and try again";
    }
    return "move it away (mv " + folder + " " + folder + ".old) and try again";
}

void bootstrap_yay(Runner& runner) {
    const std::string folder(yay_folder);
    bool folder_was_there = host::something_at(folder);
    Steps steps(runner);
    int status = 0;
    for (const auto& command : yay_bootstrap_before_build())
        status = steps.run(command);
    // pacman's database is locked: no clone, and no build of an older one
    // (makepkg -si would need the database too).
    if (steps.held()) return;
    // A clone made under umask 002 (the default where each user has a group
    // of their own) is group-writable: the tool's own fresh clone is made the
    // person's alone before it is checked like any other.
    if (!runner.dry_run() && status == 0 && !folder_was_there) host::remove_others_write(folder);
    // The clone may have failed, but a yay folder left from an earlier try is
    // as good: build whatever is there, as long as it is the person's own. A
    // folder someone else made (in /tmp, say) would run their build script.
    auto entered = runner.enter_folder(folder);
    if (!entered) {
        const auto& refusal = entered.error();
        host::report_error("not building yay: the folder " + folder + " " + refusal + "; " +
                           fix_for(folder, refusal));
        return;
    }
    runner.run(yay_build());
    runner.say_in_dry_run(
        "yay would be installed by the commands above; the next turn finds the "
        "machine as it is.");
}

}  // namespace

void install_programs(Runner& runner, const Family& family, const std::vector<Entry>& selection) {
    std::vector<std::string> names;
    for (const auto& entry : selection)
        names.insert(names.end(), entry.words.begin(), entry.words.end());
    say_pulled_in(runner, family, names);
    auto before = installed_before(runner, family.installed_packages);
    // One command a package, so that one that fails holds back none of the others.
    for (std::size_t at = 0; at < selection.size(); ++at) {
        say_progress(at, selection.size(), selection[at].label);
        if (runner.run(install_command(family, selection[at].words)) == 0) {
            record_new(runner, packages_kind, before, selection[at].words);
        }
    }
}

int install_system_packages(Runner& runner, const Family& family,
                            const std::vector<std::string>& names) {
    say_pulled_in(runner, family, names);
    auto before = installed_before(runner, family.installed_packages);
    int status = runner.run(install_command(family, names));
    if (status == 0) record_new(runner, packages_kind, before, names);
    return status;
}

void install_aur(Runner& runner, const std::vector<Entry>& selection) {
    if (!host::on_path("yay")) {
        offer_to_install("Yay is not installed. Do you want to install it?",
                         "Yay installation aborted.", [&] { bootstrap_yay(runner); });
        return;
    }
    auto before = installed_before(runner, arch.installed_packages);
    for (std::size_t at = 0; at < selection.size(); ++at) {
        say_progress(at, selection.size(), selection[at].label);
        if (runner.run(yay_install(selection[at].words)) == 0) {
            record_new(runner, aur_kind, before, selection[at].words);
        }
    }
}

namespace {

// The person's own copy of the script `name` (in scripts/), else the built-in
// one; a name that is neither ends the run before any script starts.
ScriptFile script_named(const std::string& name) {
    std::string shipped = "data/scripts/" + name;
    if (auto own = catalogue::own_copy(shipped)) return {name, *own, {}};
    if (auto built_in = catalogue::shipped_file("scripts/" + name)) {
        return {name, {}, built_in->text};
    }
    auto folders = host::config_folders();
    throw Failure(
        "no install script " + name + ": none ships with setup" +
        (folders.empty() ? std::string() : ", and none is in " + folders.front() + "scripts/"));
}

}  // namespace

void install_scripts(Runner& runner, const Family& family, const std::vector<Entry>& selection) {
    std::vector<ScriptFile> scripts;
    for (const auto& entry : selection)
        scripts.push_back(script_named(entry.label + ".sh"));
    auto common = script_named("common.bash");
    for (const auto& script : scripts) {
        runner.run(script_run(script, common, family));
        if (!script.path.empty()) {
            runner.say_in_dry_run(
                "(your own script: a dry run does not start it, so what it would do is not "
                "previewed)");
        }
    }
}

}  // namespace actions
