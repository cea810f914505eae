#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "actions/family/families.h"
#include "actions/run/run.h"
#include "catalogue/words.h"

namespace menu {

enum class Outcome { next_turn, end_of_run };

// A sub-list asked before an entry's action: its message and its catalogue.
struct SubList {
    std::string_view message;
    std::string_view path;  // named as it ships: "data/prompts/programs.txt"
};

// One entry the main menu knows. An entry with a check asks it first: where
// it says no (and why, in its own line), the next turn follows and nothing
// else. An entry with a sub-list asks it next; Back marked there means the
// next turn and nothing else. Otherwise the action runs with the run's runner
// and family and what was marked (nothing, for entries without a list), and the outcome
// says what follows.
struct MenuEntry {
    std::string_view label;
    std::optional<SubList> list;
    void (*action)(actions::Runner& runner, const actions::Family& family,
                   const std::vector<catalogue::Entry>& selection);
    Outcome outcome;
    bool (*allowed)() = nullptr;
};

// Every label the main-menu files may use, in the order they are compared.
std::span<const MenuEntry> menu_entries();

// The main menu of the run's family, read afresh each call: its entries in
// the file's order. A line that names no entry the tool knows is a Failure
// naming the file and the line. On a machine without a known package tool
// (no family), the one entry "Unsupported distro", which ends the run.
std::vector<const MenuEntry*> choices(const actions::Family* family);

// Says which family the run found, then shows the main menu turn after turn
// until an entry ends the run; each turn's action reports at its end.
void menu(actions::Runner& runner, const actions::Family* family);

}  // namespace menu
