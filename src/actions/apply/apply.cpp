#include "actions/apply/apply.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "actions/apply/apply_scripts.h"
#include "actions/apply/argument_batches.h"
#include "actions/apply/ask_about.h"
#include "actions/apply/crossing.h"
#include "actions/apply/hardware_advice.h"
#include "actions/apply/read_lists.h"
#include "actions/ask/preflight.h"
#include "actions/export/list_texts.h"
#include "actions/family/families.h"
#include "actions/run/history.h"
#include "actions/run/pulled_in.h"
#include "actions/run/run.h"
#include "actions/run/summary.h"
#include "catalogue/catalogue_files.h"
#include "catalogue/words.h"
#include "host/base/probe.h"
#include "host/failure.h"
#include "host/output.h"
#include "host/result.h"
#include "host/run.h"
#include "host/safe_file.h"
#include "host/xdg_folders.h"
#include "text/escape.h"
#include "text/name_sets.h"
#include "text/package_names.h"
#include "text/text_error.h"

namespace actions {
namespace {

using Names = std::vector<std::string>;

// Nothing of `names`, of the list at `path`, is installed: the question they
// hang on has no answer.
void hold_back(const std::string& path, const Names& names, const std::string& failure,
               ApplyTally& tally) {
    host::report_error(failure + ": nothing of " + path + " is installed");
    for (const auto& name : names)
        tally.not_tried.push_back(shown(name));
}

// One run of apply: the runner its commands go through, what it did with
// each name, and how many commands Ctrl-C had ended before it began.
struct Apply {
    Runner& runner;
    std::string folder;
    ApplyOptions crossing{};  // `from` set only where programs.txt came from another family
    ApplyTally tally{};
    int interrupted_before = host::interrupted_commands();
};

// What becomes of a list's names: those to install, those installed
// already, those the repositories do not know.
struct Plan {
    Names install, there, unknown;
};

// The plan of a list: its names not in `installed`, and of those the ones
// `known` knows, are to install. Its count line is said, and the others are
// counted. None where `known` has no answer: then nothing of the list
// installs.
std::optional<Plan> left_to_install(Apply& apply, const List& list, const text::NameSet& installed,
                                    const std::optional<PackageQuery>& known) {
    ApplyTally& tally = apply.tally;
    Plan plan;
    for (const auto& name : list.names)
        (text::holds(installed, name) ? plan.there : plan.install).push_back(name);
    tally.already_there += static_cast<int>(plan.there.size());
    if (known && !plan.install.empty()) {
        auto answer = ask_about(apply.runner, *known, plan.install);
        if (!answer) {
            hold_back(list.path, plan.install, answer.error(), tally);
            return std::nullopt;
        }
        Names rest = std::move(plan.install);
        plan.install.clear();
        for (const auto& name : rest)
            (text::holds(*answer, name) ? plan.install : plan.unknown).push_back(name);
        for (const auto& name : plan.unknown)
            tally.not_known.push_back(shown(name));
    }
    std::string line = list.path + ": " + std::to_string(plan.install.size()) + " to install, " +
                       std::to_string(plan.there.size()) + " already there";
    if (!plan.unknown.empty()) {
        line += ", " + std::to_string(plan.unknown.size()) + " not known here";
    }
    host::say(line + ".");
    return plan;
}

// A dry run's plan of a list under its count line: one line a kind of name
// where there are such, what the installs pull in among them.
void say_plan(const Plan& plan, const std::optional<text::NameSet>& pulled) {
    auto say = [](std::string_view lead, const Names& names) {
        if (!names.empty()) host::say(names_line(lead, names));
    };
    say("  to install:", plan.install);
    if (pulled) say("  pulled in:", *pulled);
    say("  already there:", plan.there);
    say("  not known here:", plan.unknown);
}

void fail_all(const Names& names, const std::string& why, ApplyTally& tally) {
    for (const auto& name : names)
        tally.failed.emplace_back(shown(name), why);
}

// Whether Ctrl-C came during a command of apply: then nothing further starts
// once that command has ended. Noted for the summary.
bool stopped(Apply& apply) {
    if (host::interrupted_commands() != apply.interrupted_before) apply.tally.interrupted = true;
    return apply.tally.interrupted;
}

using Install = std::function<Command(const Names&)>;

// All of `names` in one command; where that fails, each half the same way,
// so that one bad name holds back none of the others and k bad names among n
// cost about 2k·log2(n) commands. A single name that fails is failed with how
// it ended; the names of an interrupted command are neither.
void install_or_halve(Apply& apply, const Names& names, const Install& install,
                      std::string_view kind, bool whole = true) {
    if (names.empty() || stopped(apply)) return;
    if (apply.runner.run(install(names)) == 0) {
        apply.tally.installed += static_cast<int>(names.size());
        // Every name asked for was not installed before.
        apply.runner.record_installed(kind, names);
        return;
    }
    if (stopped(apply)) return;
    if (names.size() == 1) {
        apply.tally.failed.emplace_back(shown(names.front()), apply.runner.last_ending());
        return;
    }
    if (whole) {
        host::say("Installing all " + std::to_string(names.size()) +
                  " at once failed: trying them in halves to find the names at fault.");
    }
    auto middle = names.begin() + static_cast<std::ptrdiff_t>(names.size() / 2);
    install_or_halve(apply, Names(names.begin(), middle), install, kind, false);
    install_or_halve(apply, Names(middle, names.end()), install, kind, false);
}

// The transactions of `names`: as few as keep within the limit on a
// command's arguments.
std::vector<Names> transactions(const Names& names, const Install& install) {
    std::size_t fixed = 0;
    for (const auto& word : install({}).words)
        fixed += word.size() + 1;
    return batches_within(names, argument_bytes_limit - fixed);
}

// What the transactions of `names` pull in beyond all of them; none where
// one question has no answer.
std::optional<text::NameSet> pulled_in_by(Apply& apply, const Family& family, const Names& names,
                                          const Install& install) {
    text::NameSet beyond;
    for (const auto& batch : transactions(names, install)) {
        auto part = pulled_in(apply.runner, family, batch);
        if (!part) return std::nullopt;
        for (auto& name : *part) {
            if (std::find(names.begin(), names.end(), name) == names.end())
                beyond.push_back(std::move(name));
        }
    }
    return text::sorted_once(std::move(beyond));
}

// `names` in their transactions, each halved where it fails; the history
// notes them as `kind`. Where `family` is given, a real run first says what
// each transaction pulls in beyond its names (a dry run's plan has said it).
void install_together(Apply& apply, const Names& names, const Install& install,
                      std::string_view kind, const Family* family = nullptr) {
    for (const auto& batch : transactions(names, install)) {
        if (family && !apply.runner.dry_run() && !stopped(apply)) {
            auto pulled = pulled_in(apply.runner, *family, batch);
            if (pulled && !pulled->empty()) host::say(names_line("  pulled in:", *pulled));
        }
        install_or_halve(apply, batch, install, kind);
    }
}

// A dry run's plan lines of `plan`, where it is one.
void say_plan_in_dry_run(Apply& apply, const Plan& plan,
                         const std::optional<text::NameSet>& pulled = std::nullopt) {
    if (apply.runner.dry_run()) say_plan(plan, pulled);
}

// The family's packages of programs.txt.
void apply_programs(Apply& apply, const Family& family, const List& list,
                    const Result<text::NameSet>& installed) {
    if (!installed) {
        hold_back(list.path, list.names, installed.error(), apply.tally);
        return;
    }
    std::optional<List> resolved;
    if (apply.crossing.from != nullptr) {
        resolved = List{list.path,
                        resolved_here(apply.runner, family, *apply.crossing.from, list.names,
                                      apply.folder, apply.crossing.accept_guesses, apply.tally)};
    }
    auto plan =
        left_to_install(apply, resolved ? *resolved : list, *installed, family.known_packages);
    if (!plan) return;
    Install install = [&](const Names& some) { return list_install_command(family, some); };
    if (apply.runner.dry_run()) {
        say_plan(*plan, pulled_in_by(apply, family, plan->install, install));
    }
    install_together(apply, plan->install, install, packages_kind, &family);
}

// The AUR's packages of aur.txt, through yay, where the family installs
// from the AUR only.
void apply_aur(Apply& apply, const Family& family, const List& list,
               const Result<text::NameSet>& installed) {
    ApplyTally& tally = apply.tally;
    if (!family.aur_packages) {
        host::say(list.path + ": not known here: the AUR serves Arch-like machines only.");
        for (const auto& name : list.names)
            tally.not_known.push_back(shown(name));
        return;
    }
    if (!installed) {
        hold_back(list.path, list.names, installed.error(), tally);
        return;
    }
    auto plan = left_to_install(apply, list, *installed, std::nullopt);
    if (!plan) return;
    say_plan_in_dry_run(apply, *plan);
    const Names& names = plan->install;
    if (names.empty()) return;
    if (!aur_allowed()) {
        fail_all(names, "the AUR is not installed as root", tally);
    } else if (!host::on_path("yay")) {
        fail_all(names, "yay is not installed", tally);
    } else {
        install_together(apply, names, yay_list_install, aur_kind);
    }
}

// Whether Flathub is among flatpak's remotes; a failed question counts as no.
bool flathub_registered(Apply& apply) {
    auto remotes = ask_about(apply.runner, flatpak_remotes_query(), {});
    return remotes && text::holds(*remotes, "flathub");
}

// The Flathub apps of flatpaks.txt; flatpak itself first where it is missing.
// A dry run cannot ask a flatpak it only showed the install of, nor a
// Flathub it only showed the registration of: one line says so.
void apply_apps(Apply& apply, const Family& family, const List& list) {
    if (!host::on_path("flatpak")) {
        apply.runner.run(install_command(family, {"flatpak"}));
        if (stopped(apply)) return;
        if (!host::on_path("flatpak")) {
            if (apply.runner.dry_run()) {
                host::say(list.path +
                          ": flatpak would be installed by the command above, so a dry run "
                          "cannot ask which apps are there and which Flathub has.");
                return;
            }
            fail_all(list.names, "flatpak is not installed", apply.tally);
            return;
        }
    }
    auto installed = ask_about(apply.runner, flatpak_installed_query(), {});
    if (!installed) {
        hold_back(list.path, list.names, installed.error(), apply.tally);
        return;
    }
    if (stopped(apply)) return;
    // Flathub is registered only where there is something to install from it,
    // so that a machine that holds every app sees nothing run.
    std::optional<PackageQuery> known = flathub_known_query();
    if (std::any_of(list.names.begin(), list.names.end(),
                    [&](const std::string& name) { return !text::holds(*installed, name); })) {
        bool registered = !apply.runner.dry_run() || flathub_registered(apply);
        apply.runner.run(flathub_registration());
        if (stopped(apply)) return;
        if (!registered) {
            host::say(list.path +
                      ": Flathub would be registered by the command above, so a dry run cannot "
                      "ask which apps it has; a real run leaves out those it does not.");
            known.reset();
        }
    }
    auto plan = left_to_install(apply, list, *installed, known);
    if (!plan) return;
    say_plan_in_dry_run(apply, *plan);
    install_together(apply, plan->install, flatpak_install_by_id, flatpaks_kind);
}

// Every list in turn, its failures reported at its end; none after Ctrl-C.
void apply_all(Apply& apply, const Family& family, const std::optional<List>& programs,
               const std::optional<List>& aur, const std::optional<List>& apps) {
    auto report = apply.runner.report();
    // One question for both lists: pacman knows the AUR's packages it holds.
    Result<text::NameSet> installed = text::NameSet{};
    if (programs || (aur && family.aur_packages)) {
        installed = ask_about(apply.runner, family.installed_packages, {});
    }
    if (programs && !stopped(apply)) apply_programs(apply, family, *programs, installed);
    if (aur && !stopped(apply)) apply_aur(apply, family, *aur, installed);
    if (apps && !stopped(apply)) apply_apps(apply, family, *apps);
}

}  // namespace

int apply_lists(Runner& runner, const Family& family, const std::string& folder,
                const ApplyOptions& options) {
    if (folder.empty()) throw Failure("cannot apply: the folder's name is empty");
    // Every list is read and checked before anything runs.
    bool refused = false;
    Apply apply{runner, folder, options};
    apply.crossing.from = written_elsewhere(family, folder, options.from);
    ApplyTally& tally = apply.tally;
    const Family& written = apply.crossing.from != nullptr ? *apply.crossing.from : family;
    auto programs = read_list(folder, "programs.txt", *written.names, tally, refused);
    auto aur = read_list(folder, "aur.txt", text::arch_names, tally, refused);
    auto apps = read_list(folder, "flatpaks.txt", text::flatpak_ids, tally, refused);
    auto scripts = read_scripts(folder, tally, refused);
    std::vector<std::string> skipped;
    for (auto* list : {&programs, &aur}) {
        if (!*list) continue;
        auto hardware = hardware_taken_out((*list)->names);
        skipped.insert(skipped.end(), hardware.begin(), hardware.end());
    }
    if (!programs && !aur && !apps && !scripts) {
        if (refused) return static_cast<int>(ExitStatus::failure);
        throw Failure("cannot apply: " + folder +
                      " holds none of programs.txt, aur.txt and flatpaks.txt");
    }
    apply_all(apply, family, programs, aur, apps);
    if (scripts && !stopped(apply))
        run_scripts(runner, family, *scripts, tally, [&] { return stopped(apply); });
    advise_on_hardware(family, folder, skipped);
    stopped(apply);  // notes Ctrl-C during the last command too
    bool whole =
        tally.failed.empty() && tally.refused.empty() && tally.not_tried.empty() && !refused;
    int status = whole ? 0 : static_cast<int>(ExitStatus::failure);
    if (runner.dry_run()) {
        runner.say_summary(dry_run_summary(tally));
        return status;
    }
    runner.say_summary(apply_summary(tally, runner.elapsed()));
    if (tally.interrupted) return static_cast<int>(ExitStatus::interrupted);
    return status;
}

}  // namespace actions
