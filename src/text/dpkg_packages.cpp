/*
 * Parses dpkg-query's tab-separated lines into packages and an index from each name to the
 * packages that answer to it, then serves lookups from that index. read_dpkg_packages has to run
 * first; answering and package_named read its result and change nothing. Packages and relations
 * hold views, so the text they were read from must outlive them.
 */
#include "text/dpkg_packages.h"

#include <array>

#include "text/tool_text.h"

namespace text {
namespace {

// Must agree with the columns of dpkg_query_format and with the names unpacked in
// read_dpkg_packages.
constexpr std::size_t field_count = 10;

// The fields of one line; none where it has too few.
std::optional<std::array<std::string_view, field_count>> fields_of(std::string_view line) {
    std::array<std::string_view, field_count> fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        auto tab = line.find('\t');
        // The last field needs no tab after it; a tab missing any earlier means too few fields.
        if (tab == std::string_view::npos && i + 1 < fields.size()) return std::nullopt;
        fields[i] = line.substr(0, tab);
        line.remove_prefix(tab == std::string_view::npos ? line.size() : tab + 1);
    }
    return fields;
}

std::vector<std::string_view> provided_names(std::string_view field) {
    std::vector<std::string_view> names;
    for (const auto& group : relations_in(field)) {
        for (const auto& relation : group)
            names.push_back(relation.name);
    }
    return names;
}

// "perl:any (>= 5)" is "perl" of "any".
Relation relation_of(std::string_view text) {
    auto name = name_before(text, " (:[<");
    auto rest = trimmed(text).substr(name.size());
    std::string_view arch;
    if (rest.starts_with(':')) arch = name_before(rest.substr(1), " ([<");
    return {name, arch};
}

}  // namespace

// "a (>= 1), b:any | c" gives two groups, {a} and {b of any, c}. Empty names and empty groups are
// left out, so a trailing comma adds no group that nothing could satisfy.
std::vector<Alternatives> relations_in(std::string_view field) {
    std::vector<Alternatives> groups;
    while (!field.empty()) {
        auto comma = field.find(',');
        auto group_text = field.substr(0, comma);
        Alternatives group;
        while (true) {
            auto bar = group_text.find('|');
            auto relation = relation_of(group_text.substr(0, bar));
            if (!relation.name.empty()) group.push_back(relation);
            if (bar == std::string_view::npos) break;
            group_text.remove_prefix(bar + 1);
        }
        if (!group.empty()) groups.push_back(std::move(group));
        if (comma == std::string_view::npos) break;
        field.remove_prefix(comma + 1);
    }
    return groups;
}

Result<DpkgPackages, NotAName> read_dpkg_packages(std::string_view output, const NameGrammar& names,
                                                  std::size_t input) {
    DpkgPackages packages;
    for (auto line : lines_of(output)) {
        auto fields = fields_of(line);
        if (!fields) continue;
        auto& [name, arch, multi_arch, status, priority, essential, provides, pre_depends, depends,
               recommends] = *fields;
        // Checked before the status, so a bad name fails the whole reading even on a line whose
        // package is not installed.
        if (auto taken = taken_name(names, name, input); !taken) return Unexpected{taken.error()};
        if (status != "installed") continue;
        if (name == "dpkg") packages.native = arch;
        DpkgPackage package{name,
                            arch,
                            multi_arch,
                            priority,
                            essential,
                            provided_names(provides),
                            relations_in(pre_depends),
                            relations_in(recommends)};
        for (auto& group : relations_in(depends))
            package.depends.push_back(std::move(group));
        // Taken before the push, so it is the place the package is about to get. An index stays
        // good when installed grows and moves its elements; a pointer would not.
        auto index = packages.installed.size();
        packages.answering_to[name].push_back(index);
        for (auto provided : package.provides)
            packages.answering_to[provided].push_back(index);
        packages.installed.push_back(std::move(package));
    }
    return packages;
}

std::vector<std::size_t> answering(const DpkgPackages& packages, const Relation& relation,
                                   const DpkgPackage& from) {
    std::vector<std::size_t> found;
    auto named = packages.answering_to.find(relation.name);
    if (named == packages.answering_to.end()) return found;
    std::string_view wanted = relation.arch;
    // An unqualified relation of an i386 package wants i386; one of an "all" package wants the
    // native architecture. If that is unknown, wanted stays empty and the test below lets every
    // architecture through.
    if (wanted.empty()) wanted = from.arch == "all" ? packages.native : from.arch;
    if (wanted == "native") wanted = packages.native;
    for (auto index : named->second) {
        const auto& package = packages.installed[index];
        if (wanted == "any" || wanted.empty() || package.arch == wanted || package.arch == "all" ||
            package.multi_arch == "foreign") {
            found.push_back(index);
        }
    }
    return found;
}

std::optional<std::size_t> package_named(const DpkgPackages& packages, std::string_view word) {
    auto colon = word.find(':');
    auto name = word.substr(0, colon);
    auto named = packages.answering_to.find(name);
    if (named == packages.answering_to.end()) return std::nullopt;
    for (auto index : named->second) {
        const auto& package = packages.installed[index];
        // answering_to also leads to packages that merely provide the name; those are passed over.
        if (package.name != name) continue;
        bool native =
            package.arch == packages.native || package.arch == "all" || packages.native.empty();
        // "libjq1:i386" needs exactly i386, while a bare "jq" takes a native or "all" package, or
        // one of any architecture when native is unknown.
        if (colon == std::string_view::npos ? native : package.arch == word.substr(colon + 1)) {
            return index;
        }
    }
    return std::nullopt;
}

}  // namespace text
