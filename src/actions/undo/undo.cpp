/*
 * Takes back one recorded run by removing what it installed and is still there. The history gives
 * the names; plan_packages and plan_apps sort out what is gone, kept or left alone, say so, and
 * add their commands to one Undo. Nothing is removed while planning, so a failed query or a bad
 * name ends the undo with the machine unchanged. Then undo_run asks once, runs the commands and
 * marks the run as taken back, the mark coming last because it must follow only removals that
 * succeeded.
 */
#include "actions/undo/undo.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "actions/ask/ask.h"
#include "actions/family/removal_plan.h"
#include "actions/run/history.h"
#include "actions/run/pulled_in.h"
#include "actions/undo/past_runs.h"
#include "host/base/probe.h"
#include "host/clock.h"
#include "host/failure.h"
#include "host/history_file.h"
#include "host/output.h"
#include "host/system_state.h"
#include "host/text_file.h"
#include "text/hardware_names.h"
#include "text/name_sets.h"
#include "text/package_names.h"
#include "text/removal_texts.h"

namespace actions {
namespace {

using Names = std::vector<std::string>;

// The names the run installed of `kinds`, each once.
Names names_of(const PastRun& run, std::initializer_list<std::string_view> kinds) {
    // A name recorded twice, or under two of the kinds, is kept at its first place, so that counts
    // and commands hold it once.
    Names names;
    for (const auto& installed : run.installed) {
        if (std::find(kinds.begin(), kinds.end(), installed.kind) == kinds.end()) continue;
        for (const auto& name : installed.names) {
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        }
    }
    return names;
}

// The run `number` names, else the last that installed something.
const PastRun* run_to_undo(const History& history, std::optional<int> number) {
    // The pointer returned points into `history.runs`, so the history must outlive it and stay
    // unchanged. A number that is asked for but not found is a Failure, never a fall back to the
    // last run.
    if (number) {
        for (const auto& run : history.runs) {
            if (run.number == *number) return &run;
        }
        throw Failure("no run " + std::to_string(*number) + " in the history " +
                      history.place.path + ": setup history lists them");
    }
    // From the newest back, passing over runs without installed names; null means that no run has
    // any.
    for (auto run = history.runs.rbegin(); run != history.runs.rend(); ++run) {
        if (!run->installed.empty()) return &*run;
    }
    return nullptr;
}

// Of `names`, those that meet `grammar`; the others are said and left alone.
Names checked(const Names& names, const text::NameGrammar& grammar) {
    // The history is a text file, and its names end up as words of a removal command, so each must
    // fit the grammar first. One bad name does not stop the others.
    Names good;
    for (const auto& name : names) {
        if (auto fault = text::name_fault(grammar, name)) {
            host::report_error("the history names " + *fault + ": left alone");
        } else {
            good.push_back(name);
        }
    }
    return good;
}

// A runtime as flatpak lists it, "org.gnome.Platform/x86_64/46": an ID, an
// architecture and a branch, none of which starts with "-".
bool is_runtime_ref(std::string_view ref) {
    auto slash = ref.find('/');
    if (slash == std::string_view::npos ||
        text::name_fault(text::flatpak_ids, ref.substr(0, slash)))
        return false;
    // Takes one part a turn: "x86_64/46" gives "x86_64", then "46", which is all that is left and
    // ends the loop. An empty part fails, so a slash at the end or two in a row are refused.
    for (auto rest = ref.substr(slash + 1);;) {
        auto part = rest.substr(0, rest.find('/'));
        if (part.empty() || part.front() == '-') return false;
        for (char c : part) {
            bool fits = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
            if (!fits) return false;
        }
        if (part.size() == rest.size()) return true;
        // The part was shorter than the rest, so a slash follows it and the extra 1 stays within
        // the text.
        rest.remove_prefix(part.size() + 1);
    }
}

// What undo will do: the commands, and the lines that show it first.
struct Undo {
    // In the order they run: at most one removal of packages, then at most one of Flatpak apps and
    // runtimes.
    std::vector<Command> commands;
    std::size_t count = 0;  // packages, apps and runtimes removed
};

void say_list(std::string_view label, const Names& names) {
    if (!names.empty()) host::say(names_line(label, names));
}

// Of the run's packages still installed, those the package tool's log does
// not show removed since the run: one removed and installed again since is
// the person's now, and stays.
Names not_installed_again(const Family& family, const PastRun& run, const Names& still) {
    // Without a reader for the tool's log, or without the log itself, nothing can be told about
    // later removals, and every name still installed stays in the plan.
    if (family.removed_since == nullptr || !host::system_file_exists(family.tool_log)) return still;
    // The history's time is local, as the tools' logs are: "2026-12-18T04:20:31+0100".
    std::string since = run.time.substr(0, 19);
    // The first 19 characters drop the zone, and the T becomes a blank: the example turns into
    // "2026-12-18 04:20:31".
    std::replace(since.begin(), since.end(), 'T', ' ');
    auto removed =
        family.removed_since(host::read_text_file(host::system_path(family.tool_log)), since);
    Names left;
    for (const auto& name : still) {
        if (std::find(removed.begin(), removed.end(), name) == removed.end()) {
            left.push_back(name);
        } else {
            host::say("Kept: " + name + " (removed and installed again since run " +
                      std::to_string(run.number) + ")");
        }
    }
    return left;
}

// The run's packages (and AUR packages, which the same tool holds) on this
// family.
void plan_packages(Undo& undo, const Family& family, const PastRun& run,
                   const QueryAnswer& answer) {
    // Where the family has AUR packages, both kinds go through the same steps as one list;
    // elsewhere the AUR names are only reported.
    Names recorded = family.aur_packages ? names_of(run, {packages_kind, aur_kind})
                                         : names_of(run, {packages_kind});
    if (!family.aur_packages) {
        say_list("Left alone, as this family has no AUR:", names_of(run, {aur_kind}));
    }
    if (recorded.empty()) return;
    // Package names belong to one family, so the same word may mean another package here. Only the
    // packages are left alone: plan_apps still handles the run's apps.
    if (run.family != family.word) {
        host::say("Left alone: run " + std::to_string(run.number) +
                  " installed its packages on a " + run.family + " machine, and this one is " +
                  std::string(family.word) + ":" + names_line("", recorded));
        return;
    }
    recorded = checked(recorded, *family.names);
    Names machine;
    // The test also collects what it takes out: a hardware name moves from `recorded` to
    // `machine`, and so never reaches the query or the removal.
    std::erase_if(recorded, [&](const std::string& name) {
        if (!text::is_hardware_name(name)) return false;
        machine.push_back(name);
        return true;
    });
    say_list("Left alone, as they belong to this machine (drivers, microcode, kernels):", machine);
    auto installed = family.installed_packages.read(answer(family.installed_packages));
    // Only names still installed may go on to the removal plan; the others are just reported.
    Names still, gone;
    for (const auto& name : recorded)
        (text::holds(installed, name) ? still : gone).push_back(name);
    say_list("Already gone:", gone);
    still = not_installed_again(family, run, still);
    if (still.empty() || family.plan_removal == nullptr) return;
    auto plan = family.plan_removal(family, still, answer);
    for (const auto& [name, why] : plan.kept)
        host::say("Kept: " + name + " (" + why + ")");
    // Everything may have been kept, and a removal command without names must not be added.
    if (plan.names.empty()) return;
    // Where the names to remove come from the package tool's answer (apt's),
    // a word of it that is no package name stops the undo: nothing is removed.
    for (const auto& name : plan.names) {
        if (auto fault = text::name_fault(*family.names, name)) {
            throw Failure("cannot undo run " + std::to_string(run.number) +
                          ": the package tool's answer holds " + *fault);
        }
    }
    std::string line = names_line("To remove:", plan.removed);
    if (plan.tool_adds_dependencies)
        line += ", and what only they needed, as the package tool finds it";
    host::say(line);
    // The count follows `removed`, the names shown to the person, while the command is given
    // `names`; the two lists come separately from the plan.
    undo.count += plan.removed.size();
    undo.commands.push_back(remove_command(family, plan.names));
}

// The run's Flatpak apps still installed, and the runtimes that no other app
// runs on.
void plan_apps(Undo& undo, const PastRun& run, const QueryAnswer& answer) {
    Names recorded = checked(names_of(run, {flatpaks_kind}), text::flatpak_ids);
    if (recorded.empty()) return;
    if (!host::on_path("flatpak")) {
        say_list("Already gone, with flatpak itself:", recorded);
        return;
    }
    // Maps each installed app to its runtime. It covers all apps, not just the run's, as the test
    // for shared runtimes below needs the others too.
    auto apps = text::app_runtimes(answer({flatpak_runtimes_query()}));
    Names still, gone, runtimes;
    for (const auto& id : recorded)
        (apps.count(id) != 0 ? still : gone).push_back(id);
    say_list("Already gone:", gone);
    if (still.empty()) return;
    for (const auto& id : still) {
        const auto& runtime = apps.at(id);
        // A runtime that does not read as a ref is left out of the command; its app is still
        // removed.
        if (!is_runtime_ref(runtime)) continue;
        // Only apps that stay count as others. If two apps of this run share a runtime, it goes,
        // once; if an app outside the run uses it too, it stays.
        bool others = std::any_of(apps.begin(), apps.end(), [&](const auto& app) {
            return app.second == runtime &&
                   std::find(still.begin(), still.end(), app.first) == still.end();
        });
        if (!others && std::find(runtimes.begin(), runtimes.end(), runtime) == runtimes.end())
            runtimes.push_back(runtime);
    }
    std::string line = names_line("Flatpak apps to remove:", still);
    if (!runtimes.empty()) line += names_line(", with the runtimes no other app uses:", runtimes);
    host::say(line);
    undo.count += still.size() + runtimes.size();
    Names refs = still;
    // Apps and runtimes go into one command, apps first.
    refs.insert(refs.end(), runtimes.begin(), runtimes.end());
    undo.commands.push_back(flatpak_uninstall(refs));
}

void mark_undone(const History& history, int number) {
    // The mark is a line added at the end; the run's own entry is not rewritten.
    auto written =
        host::append_history_line(history.place, undone_line(number, host::time_stamp()));
    if (!written) {
        throw Failure("cannot write the history " + history.place.path + ": " + written.error());
    }
}

}  // namespace

// Returns 0 also when there is nothing to do or the person declines; a failed removal gives the
// failure status. What cannot be read, planned or marked leaves as a Failure.
int undo_run(Runner& runner, const Family* family, std::optional<int> number) {
    auto history = load_history();
    const PastRun* run = run_to_undo(history, number);
    if (run == nullptr) {
        host::say("Nothing to take back: no run has installed anything yet (" + history.place.path +
                  ").");
        return 0;
    }
    std::string name = "run " + std::to_string(run->number);
    if (!run->undone.empty()) {
        host::say("Run " + std::to_string(run->number) + " was taken back " + run->undone +
                  ": nothing to remove.");
        return 0;
    }
    host::say("Taking back run " + std::to_string(run->number) + ", " + run->time + ", " +
              run->family + ": " + run->command);
    // The planners get plain text and need no error handling: a failed query throws from here
    // through them, before any removal has started. The queries run in a dry run too, so its plan
    // rests on real answers.
    QueryAnswer answer = [&](const PackageQuery& query) {
        auto answered = runner.answer(query, query.command);
        if (!answered) throw Failure("cannot undo " + name + ": " + answered.error());
        return *std::move(answered);
    };
    Undo undo;
    if (family != nullptr) {
        plan_packages(undo, *family, *run, answer);
    } else if (!names_of(*run, {packages_kind, aur_kind}).empty()) {
        host::say("Left alone: no package tool is found to remove the packages with.");
    }
    plan_apps(undo, *run, answer);
    host::say("Drivers, kernels, RPM Fusion and the extra install scripts are never taken back.");
    if (undo.count == 0) {
        host::say("Nothing of " + name + " is left to remove.");
        if (!runner.dry_run()) mark_undone(history, run->number);
        return 0;
    }
    // Comes before the question, as the runner only shows these commands in a dry run; the history
    // is not marked either.
    if (runner.dry_run()) {
        for (const auto& command : undo.commands)
            runner.run(command);
        return 0;
    }
    if (!ask_y_or_n("Remove these " + std::to_string(undo.count) + " packages?")) {
        host::say("Nothing removed.");
        return 0;
    }
    bool whole = true;
    // The command stands left of && so that it runs even after an earlier failure: if the package
    // removal fails, the Flatpak one is still tried, and `whole` stays false.
    for (const auto& command : undo.commands)
        whole = runner.run(command) == 0 && whole;
    // Left unmarked, the run can be undone again; what did get removed is then found as already
    // gone.
    if (!whole) {
        host::say("Run " + std::to_string(run->number) +
                  " is not marked as taken back, as a removal failed: undo it again once that "
                  "is mended.");
        return static_cast<int>(ExitStatus::failure);
    }
    mark_undone(history, run->number);
    host::say("Run " + std::to_string(run->number) + " is taken back.");
    return 0;
}

}  // namespace actions
