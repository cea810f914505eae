/*
 * Works out which manually installed packages were added beyond the base system. The installed
 * packages become a dependency graph; manual names that belong to the base fall away, and so do
 * those that another manual package pulls in. The working sets and maps mostly hold views into the
 * three texts passed in, so those must stay alive throughout the call.
 */
#include <array>
#include <map>
#include <set>

#include "actions/added_packages.h"
#include "actions/dependency_closure.h"
#include "actions/tool_text.h"

namespace actions {
namespace {

// One line of dpkg_query_format.
struct DpkgPackage {
    std::string_view name, status, priority, essential, provides;
    std::array<std::string_view, 3> pulls;  // Pre-Depends, Depends, Recommends
};

// Needs at least seven tabs for the eight fields, which may be empty; with fewer it returns false
// and leaves `package` untouched. Text after an eighth tab is dropped.
bool read_line(std::string_view line, DpkgPackage& package) {
    std::array<std::string_view, 8> fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        auto tab = line.find('\t');
        if (tab == std::string_view::npos && i + 1 < fields.size()) return false;
        fields[i] = line.substr(0, tab);
        line.remove_prefix(tab == std::string_view::npos ? line.size() : tab + 1);
    }
    package = {fields[0], fields[1], fields[2],
               fields[3], fields[4], {fields[5], fields[6], fields[7]}};
    return true;
}

// The names in a relation field ("a (>= 1), b:any | c"), alternatives
// included, each without version or architecture.
std::vector<std::string_view> relation_names(std::string_view field) {
    std::vector<std::string_view> names;
    while (!field.empty()) {
        // Commas and bars cut alike: "a (>= 1), b:any | c" falls into three pieces, which give a,
        // b and c.
        auto end = field.find_first_of(",|");
        auto name = name_before(field.substr(0, end), " (:[<");
        if (!name.empty()) names.push_back(name);
        if (end == std::string_view::npos) break;
        field.remove_prefix(end + 1);
    }
    return names;
}

bool is_base_priority(std::string_view priority) {
    return priority == "required" || priority == "important" || priority == "standard";
}

std::set<std::string_view> stanza_packages(std::string_view status) {
    std::set<std::string_view> names;
    for (auto line : lines_of(status)) {
        if (line.starts_with("Package:")) names.insert(trimmed(line.substr(8)));
    }
    return names;
}

}  // namespace

AddedPackages debian_added(std::string_view manual, std::string_view packages,
                           std::string_view initial_status) {
    std::vector<DpkgPackage> installed;
    std::map<std::string_view, const DpkgPackage*> by_name;
    for (auto line : lines_of(packages)) {
        DpkgPackage package;
        if (read_line(line, package) && package.status == "installed") installed.push_back(package);
    }
    DependencyGraph graph;
    for (const auto& package : installed) {
        // All packages and what they provide go into the graph before the first dependency does,
        // so the order of the lines does not matter.
        graph.add_package(package.name, relation_names(package.provides));
        // Points into `installed`, which must not grow from here on: a reallocation would leave
        // these pointers dangling.
        by_name.emplace(package.name, &package);
    }
    for (const auto& package : installed) {
        for (auto field : package.pulls) {
            for (auto name : relation_names(field))
                graph.add_dependency(package.name, name);
        }
    }

    auto base = stanza_packages(initial_status);
    // showmanual names a package of a foreign architecture with it
    // ("wine32:i386"); dpkg's fields name it without.
    std::map<std::string_view, std::string_view> manual_names;  // as listed: the package
    for (auto word : words_of(manual))
        manual_names.emplace(word, name_before(word, ":"));
    std::map<std::string_view, std::string_view> candidates;
    for (const auto& [listed, name] : manual_names) {
        auto found = by_name.find(name);
        // A manual name without an installed package has no priority to judge by, so only the
        // initial status can rule it out.
        if (found != by_name.end() &&
            (is_base_priority(found->second->priority) || found->second->essential == "yes")) {
            continue;
        }
        if (!base.contains(name)) candidates.emplace(listed, name);
    }

    // A candidate another manual package pulls in came with it; only two
    // candidates that pull in each other both stay, neither being more the
    // other's dependency than its own.
    std::map<std::string_view, std::set<std::string, std::less<>>> pulled;
    // Computed for base packages too, not just candidates: a package that a manual base package
    // pulls in was also brought.
    for (const auto& [listed, name] : manual_names)
        pulled.emplace(listed, graph.pulled_in_by({std::string(name)}));
    AddedPackages added;
    for (const auto& [listed, name] : candidates) {
        bool brought = false;
        for (const auto& [other, reached] : pulled) {
            if (other == listed || !reached.contains(name)) continue;
            auto other_candidate = candidates.find(other);
            // If a pulls in b but b does not pull in a, only b is dropped. A puller that is no
            // candidate never counts as mutual, so what it reaches is dropped.
            bool mutual = other_candidate != candidates.end() &&
                          pulled.at(listed).contains(other_candidate->second);
            if (!mutual) {
                brought = true;
                break;
            }
        }
        if (!brought) added.names.emplace_back(listed);
    }
    // Counts distinct names, since the map merged repeats: 100 listed and 11 kept make 89.
    added.left_out = manual_names.size() - added.names.size();
    return added;
}

}  // namespace actions
