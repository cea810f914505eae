#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace menu {

enum class Outcome { next_turn, end_of_run };

// A sub-list asked before an entry's action: its message and its catalogue.
struct SubList {
    std::string_view message;
    std::string_view path;  // as shipped under the data root
};

// One entry the main menu knows. An entry with a sub-list asks it first; Back
// marked there means the next turn and nothing else. Otherwise the action
// runs with what was marked (nothing, for entries without a list), and the
// outcome says what follows.
struct MenuEntry {
    std::string_view label;
    std::optional<SubList> list;
    void (*action)(const std::vector<std::string>& selection);
    Outcome outcome;
};

// Every label the main-menu files may use, in the order they are compared.
// An entry matching none of them ends the run.
std::span<const MenuEntry> menu_entries();

// The main-menu text of the machine's family and the file it came from, read
// afresh each call; on a machine without a known package tool, the one entry
// "Unsupported distro" and no file.
struct MainMenuText {
    std::string path;  // the file read; empty when none was
    std::string text;
};
MainMenuText choices();

// Shows the main menu turn after turn until an entry ends the run.
void menu();

}  // namespace menu
