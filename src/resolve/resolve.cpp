#include "resolve/resolve.h"

#include <array>

#include "resolve/guesses.h"

namespace resolve {
namespace {

std::optional<std::string> lookup(const std::map<std::string, std::string, std::less<>>& packages,
                                  const std::optional<std::string>& key) {
    if (!key) return std::nullopt;
    auto at = packages.find(*key);
    if (at == packages.end()) return std::nullopt;
    return at->second;
}

}  // namespace

std::string_view found_word(Found found) {
    constexpr std::array<std::string_view, 6> words{"table",     "AppStream", "command",
                                                    "same name", "guess",     "not known here"};
    return words[static_cast<std::size_t>(found)];
}

bool sure(const Resolution& resolution) {
    return resolution.found != Found::guess && resolution.found != Found::none;
}

std::vector<std::string> names_to_ask(const Crossing& crossing, std::string_view name) {
    std::vector<std::string> names{std::string(name)};
    for (auto& guess : guessed_names(name, crossing.from, crossing.here))
        names.push_back(std::move(guess));
    return names;
}

Resolution resolve_name(const Crossing& crossing, std::string_view name, const Leads& leads,
                        const LeadsHere& leads_here, const text::NameSet& known) {
    Resolution resolution{std::string(name), {}, Found::none};
    if (const NameRow* row = row_of(crossing.table, crossing.from, name)) {
        // A row without this family says it has no such program: its same
        // name, if any, is something else.
        resolution.here = row->names[static_cast<std::size_t>(crossing.here)];
        if (!resolution.here.empty()) resolution.found = Found::table;
        return resolution;
    }
    if (auto package = lookup(leads_here.component_packages, leads.component)) {
        return {std::string(name), {*package}, Found::appstream};
    }
    if (auto package = lookup(leads_here.command_packages, leads.command)) {
        return {std::string(name), {*package}, Found::command};
    }
    // A component or command recorded but found here in another package's
    // hands, or in none, makes the same name a guess; only where nothing of
    // the kind could be looked up is the same name sure.
    bool contradicted = (leads.component && leads_here.components_looked_up) ||
                        (leads.command && leads_here.commands_looked_up);
    if (text::holds(known, name)) {
        return {
            std::string(name), {std::string(name)}, contradicted ? Found::guess : Found::same_name};
    }
    for (auto& guess : guessed_names(name, crossing.from, crossing.here)) {
        if (text::holds(known, guess)) return {std::string(name), {std::move(guess)}, Found::guess};
    }
    return resolution;
}

}  // namespace resolve
