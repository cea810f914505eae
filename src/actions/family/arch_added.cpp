/*
 * Builds a dependency graph from pacman's package stanzas, walks it from the base metapackages and
 * the kernels, and keeps the explicitly installed names the walk does not reach. The parsed
 * packages are views into the `installed` text, which must outlive them; the names returned are
 * copies. A package name or listed word that breaks the grammar ends the work with an error.
 */
#include <map>
#include <set>

#include "actions/family/added_packages.h"
#include "actions/family/dependency_graph.h"
#include "text/tool_text.h"

namespace actions {
namespace {

// The fields of one package in `pacman -Qi` output that the rule reads.
struct PacmanPackage {
    std::string_view name, description;
    std::vector<std::string_view> provides, depends;
};

// "None" stands for an empty list.
std::vector<std::string_view> package_names_in(const std::vector<std::string_view>& words) {
    std::vector<std::string_view> names;
    for (auto word : words) {
        // Cuts a version constraint off, so that "glibc>=2.38" is looked up as "glibc".
        if (word != "None") names.push_back(text::name_before(word, "<>="));
    }
    return names;
}

// Stanzas of "Key   : value" lines, a value going on in indented lines, a
// blank line between packages.
Result<std::vector<PacmanPackage>, text::NotAName> read_packages(std::string_view installed,
                                                                 const text::NameGrammar& names) {
    std::vector<PacmanPackage> packages;
    PacmanPackage package;
    std::string_view key;
    // Runs for a field's first line and its indented continuations alike: `key` keeps the last
    // field seen, so further names join the same list.
    auto take = [&](std::string_view value) -> Result<void, text::NotAName> {
        auto words = text::words_of(value);
        if (key == "Name") {
            // Input 1 is the second text, which the caller maps back to its `pacman -Qi` command.
            auto name = text::taken_name(names, text::trimmed(value), 1);
            if (!name) return Unexpected{name.error()};
            package.name = *name;
        }
        if (key == "Description") package.description = text::trimmed(value);
        if (key == "Provides") {
            for (auto name : package_names_in(words))
                package.provides.push_back(name);
        }
        if (key == "Depends On") {
            for (auto name : package_names_in(words))
                package.depends.push_back(name);
        }
        return {};
    };
    auto finish = [&] {
        // Skips the empty package that repeated blank lines would leave.
        if (!package.name.empty()) packages.push_back(package);
        package = {};
        key = {};
    };
    for (auto line : text::lines_of(installed)) {
        Result<void, text::NotAName> taken;
        // Tested first because line.front() below needs a non-empty line.
        if (text::trimmed(line).empty()) {
            finish();
        } else if (text::is_blank(line.front())) {
            taken = take(line);
        } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
            key = text::trimmed(line.substr(0, colon));
            taken = take(line.substr(colon + 1));
        }
        if (!taken) return Unexpected{taken.error()};
    }
    // The last stanza may have no blank line after it.
    finish();
    return packages;
}

// The name alone would also take in linux-firmware and linux-headers.
bool is_kernel(const PacmanPackage& package) {
    return (package.name == "linux" || package.name.starts_with("linux-")) &&
           package.description.ends_with("kernel and modules");
}

}  // namespace

Result<AddedPackages, text::NotAName> arch_added(const text::NameGrammar& names,
                                                 std::string_view explicit_names,
                                                 std::string_view installed) {
    auto read = read_packages(installed, names);
    if (!read) return Unexpected{read.error()};
    const auto& packages = *read;
    DependencyGraph graph;
    // Every package goes in before the first dependency, since an edge to one not yet added would
    // be dropped.
    for (const auto& package : packages)
        graph.add_package(package.name, package.provides);
    std::vector<std::string> base;
    for (const auto& package : packages) {
        for (auto needed : package.depends)
            graph.add_dependency(package.name, needed);
        if (package.name == "base" || package.name == "base-devel" || is_kernel(package)) {
            base.emplace_back(package.name);
        }
    }
    auto pulled = graph.pulled_in_by(base);
    // The walk reports a seed only where some package pulls it in, so the seeds are added here.
    pulled.insert(base.begin(), base.end());

    std::set<std::string_view> listed;
    for (auto word : text::words_of(explicit_names)) {
        auto name = text::taken_name(names, word, 0);
        if (!name) return Unexpected{name.error()};
        listed.insert(*name);
    }
    AddedPackages added;
    for (auto name : listed) {
        if (!pulled.contains(name)) added.names.emplace_back(name);
    }
    // Counts distinct names: with base, git and linux listed and only git kept, 3 - 1 = 2.
    added.left_out = listed.size() - added.names.size();
    return added;
}

}  // namespace actions
