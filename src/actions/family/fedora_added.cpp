/*
 * Sorts lines of a package name and its install reason into the names the person asked for and a
 * count of the others.
 */
#include <set>

#include "actions/family/added_packages.h"
#include "text/tool_text.h"

namespace actions {

Result<AddedPackages, text::NotAName> fedora_added(const text::NameGrammar& names,
                                                   std::string_view repoquery) {
    // Sets, so a name listed twice counts once.
    std::set<std::string_view> all;
    std::set<std::string> own;
    for (auto line : text::lines_of(repoquery)) {
        line = text::trimmed(line);
        auto blank = line.find(' ');
        if (line.empty() || blank == std::string_view::npos) continue;
        auto name = text::taken_name(names, line.substr(0, blank));
        // One refused name ends the whole reading, with no partial list.
        if (!name) return Unexpected{name.error()};
        all.insert(*name);
        // dnf 4 says "user", dnf 5 "User"; "External User" is another's.
        auto reason = text::trimmed(line.substr(blank + 1));
        if (reason == "user" || reason == "User") own.emplace(*name);
    }
    AddedPackages added;
    added.names.assign(own.begin(), own.end());
    // Each name in own is also in all, so this cannot wrap: five names, two of them own, give 3.
    added.left_out = all.size() - own.size();
    return added;
}

}  // namespace actions
