#include <map>
#include <set>

#include "actions/family/added_packages.h"
#include "text/dpkg_packages.h"
#include "text/tool_text.h"

namespace actions {
namespace {

bool is_base_priority(std::string_view priority) {
    return priority == "required" || priority == "important" || priority == "standard";
}

std::set<std::string_view> stanza_packages(std::string_view status) {
    std::set<std::string_view> names;
    for (auto line : text::lines_of(status)) {
        if (line.starts_with("Package:")) names.insert(text::trimmed(line.substr(8)));
    }
    return names;
}

using Indices = std::set<std::size_t>;

// What a fresh machine holding `base` gains for one dependency of package
// `from`, as apt resolves it: nothing where any alternative is already
// there, otherwise the first alternative, whatever else is installed now.
std::vector<std::size_t> brought(const text::DpkgPackages& packages, std::size_t from,
                                 const text::Alternatives& group, const Indices& base) {
    const auto& package = packages.installed[from];
    for (const auto& relation : group) {
        for (auto index : text::answering(packages, relation, package)) {
            if (base.contains(index)) return {};
        }
    }
    return text::answering(packages, group.front(), package);
}

// The base system: the packages of Priority required, important or
// standard, the Essential ones and those the installer put down, with what
// they depend on. Not what they recommend: a root built without
// Recommends lacks those, and where the person installs one it is theirs.
Indices base_of(const text::DpkgPackages& packages, std::string_view initial_status) {
    auto installer = stanza_packages(initial_status);
    Indices base;
    std::vector<std::size_t> pending;
    for (std::size_t i = 0; i < packages.installed.size(); ++i) {
        const auto& package = packages.installed[i];
        if (is_base_priority(package.priority) || package.essential == "yes" ||
            installer.contains(package.name)) {
            base.insert(i);
            pending.push_back(i);
        }
    }
    while (!pending.empty()) {
        auto from = pending.back();
        pending.pop_back();
        for (const auto& group : packages.installed[from].depends) {
            for (auto index : brought(packages, from, group, base)) {
                if (base.insert(index).second) pending.push_back(index);
            }
        }
    }
    return base;
}

// What installing package `start` on the base system brings along, through
// Pre-Depends, Depends and Recommends.
Indices pulled_in_by(const text::DpkgPackages& packages, std::size_t start, const Indices& base) {
    Indices reached;
    std::vector<std::size_t> pending{start};
    while (!pending.empty()) {
        auto from = pending.back();
        pending.pop_back();
        const auto& package = packages.installed[from];
        for (const auto* field : {&package.depends, &package.recommends}) {
            for (const auto& group : *field) {
                for (auto index : brought(packages, from, group, base)) {
                    if (reached.insert(index).second) pending.push_back(index);
                }
            }
        }
    }
    return reached;
}

}  // namespace

Result<AddedPackages, text::NotAName> debian_added(const text::NameGrammar& names,
                                                   std::string_view manual,
                                                   std::string_view packages,
                                                   std::string_view initial_status) {
    auto read = text::read_dpkg_packages(packages, names, 1);
    if (!read) return Unexpected{read.error()};
    const auto& installed = *read;
    auto base = base_of(installed, initial_status);

    std::set<std::string_view> listed;
    for (auto word : text::words_of(manual)) {
        auto name = text::taken_name(names, word, 0);
        if (!name) return Unexpected{name.error()};
        listed.insert(*name);
    }
    // A name apt-mark lists that dpkg does not know as installed pulls in
    // nothing and is pulled in by nothing.
    std::map<std::string_view, std::optional<std::size_t>> candidates;
    for (auto word : listed) {
        auto index = text::package_named(installed, word);
        if (!index || !base.contains(*index)) candidates.emplace(word, index);
    }

    // A candidate another candidate pulls in came with it; only two
    // candidates that pull in each other both stay, neither being more the
    // other's dependency than its own.
    std::map<std::string_view, Indices> pulled;
    for (const auto& [word, index] : candidates) {
        if (index) pulled.emplace(word, pulled_in_by(installed, *index, base));
    }
    AddedPackages added;
    for (const auto& [word, index] : candidates) {
        bool brought_along = false;
        for (const auto& [other, reached] : pulled) {
            if (other == word || !index || !reached.contains(*index)) continue;
            auto other_index = *candidates.at(other);
            bool mutual = pulled.contains(word) && pulled.at(word).contains(other_index);
            if (!mutual) {
                brought_along = true;
                break;
            }
        }
        if (!brought_along) added.names.emplace_back(word);
    }
    added.left_out = listed.size() - added.names.size();
    return added;
}

}  // namespace actions
