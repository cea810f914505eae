#include "actions/family/removal_plan.h"

#include <algorithm>

#include "host/failure.h"
#include "host/system_state.h"
#include "host/text_file.h"
#include "text/name_sets.h"
#include "text/ostree_status.h"
#include "text/removal_texts.h"

namespace actions {
namespace {

// Where apt keeps which packages were installed automatically.
constexpr const char* apt_auto_marks = "/var/lib/apt/extended_states";

// A question whose output is read by its words, which package tools
// translate.
PackageQuery in_c_locale(std::vector<std::string> words) {
    return {program_in_c_locale(std::move(words))};
}

bool among(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::vector<std::string> free_of_others(
    std::vector<std::string> names, const std::map<std::string, std::vector<std::string>>& needs,
    std::vector<std::pair<std::string, std::string>>& kept) {
    for (bool changed = true; changed;) {
        changed = false;
        for (auto name = names.begin(); name != names.end(); ++name) {
            auto found = needs.find(*name);
            if (found == needs.end()) continue;
            auto other = std::find_if(found->second.begin(), found->second.end(),
                                      [&](const std::string& by) { return !among(names, by); });
            if (other == found->second.end()) continue;
            kept.emplace_back(*name, "needed by " + *other);
            names.erase(name);
            changed = true;
            break;
        }
    }
    return names;
}

// apt removes exactly what its autoremove would list once the run's packages
// are marked as installed automatically, and did not list before: the
// marking is tried on a copy of apt's record, handed to apt-get -s, so that
// nothing changes before the person agrees.
RemovalPlan debian_removal(const Family& family, const std::vector<std::string>& names,
                           const QueryAnswer& answer) {
    RemovalPlan plan;
    auto packages = text::installed_architectures(answer(family.installed_packages), names);
    auto listed_before =
        text::simulated_removals(answer(in_c_locale({"apt-get", "-s", "autoremove"})));
    std::string marks = host::system_file_exists(apt_auto_marks)
                            ? host::read_text_file(host::system_path(apt_auto_marks))
                            : std::string();
    std::string marked = text::marked_auto(marks, packages);
    auto after =
        in_c_locale({"apt-get", "-s", "-o", "Dir::State::extended_states=/dev/fd/3", "autoremove"});
    after.command.handed.push_back({3, "extended_states", marked});
    for (auto& name : text::simulated_removals(answer(after))) {
        if (!among(listed_before, name)) plan.removed.push_back(std::move(name));
    }
    plan.removed = text::sorted_once(std::move(plan.removed));
    plan.names = plan.removed;
    for (const auto& name : names) {
        if (!among(plan.removed, name)) plan.kept.emplace_back(name, "another package needs it");
    }
    return plan;
}

// pacman -Rs removes what only the names needed and nothing installed
// explicitly; it refuses a name another package needs, which stays.
RemovalPlan arch_removal(const Family&, const std::vector<std::string>& names,
                         const QueryAnswer& answer) {
    RemovalPlan plan;
    auto info = in_c_locale({"pacman", "-Qi"});
    info.command = with_words(info.command, names);
    plan.names = free_of_others(names, text::required_by(answer(info)), plan.kept);
    if (plan.names.empty()) return plan;
    auto print = in_c_locale({"pacman", "-Rsp", "--print-format", "%n"});
    print.command = with_words(print.command, plan.names);
    plan.removed = text::names_in(answer(print));
    return plan;
}

// dnf remove takes along the dependencies nothing else needs, and the
// packages that need what it removes: those names stay.
RemovalPlan fedora_removal(const Family&, const std::vector<std::string>& names,
                           const QueryAnswer& answer) {
    RemovalPlan plan;
    std::map<std::string, std::vector<std::string>> needs;
    for (const auto& name : names) {
        auto query = program({"dnf", "repoquery", "--installed", "--whatrequires", name,
                              "--queryformat", "%{name} "});
        for (auto& by : text::names_in(answer({query}))) {
            if (by != name) needs[name].push_back(std::move(by));
        }
    }
    plan.names = free_of_others(names, needs, plan.kept);
    plan.removed = plan.names;
    plan.tool_adds_dependencies = true;
    return plan;
}

// Only what was layered can be taken off the image.
RemovalPlan layered_removal(const Family&, const std::vector<std::string>& names,
                            const QueryAnswer& answer) {
    RemovalPlan plan;
    auto status = program({"rpm-ostree", "status", "--booted", "--json"});
    auto layered = text::booted_layered_packages(answer({status}));
    if (!layered || !*layered) {
        throw Failure("cannot undo: \"" + shell_text(status) +
                      "\" shows no booted deployment it could read");
    }
    for (const auto& name : names) {
        if (among(**layered, name)) {
            plan.names.push_back(name);
        } else {
            plan.kept.emplace_back(name, "part of the image, not layered");
        }
    }
    plan.removed = plan.names;
    return plan;
}

}  // namespace actions
