/*
 * Drives the main menu as a loop of turns: each turn reads the family's menu file, maps its lines
 * to rows of a fixed table, asks for one and runs it. A row may be gated by a check and may ask a
 * sub-list first; its outcome decides whether the loop goes on. The small functions at the top
 * give differing actions one signature, so the table can hold them as plain function pointers. A
 * Failure thrown on the way is not caught here and leaves the loop.
 */
#include "menu/menu.h"

#include <array>
#include <string_view>
#include <vector>

#include "actions/ask/ask.h"
#include "actions/ask/preflight.h"
#include "actions/family/families.h"
#include "actions/install/actions.h"
#include "catalogue/catalogue_files.h"
#include "host/failure.h"
#include "host/output.h"
#include "prompt/prompt.h"
#include "text/text_error.h"

namespace menu {
namespace {

using actions::Family;
using actions::Runner;
using Selection = std::vector<catalogue::Entry>;

// Rows without work still need a target, since run_entry calls the action pointer without testing
// it for null.
void nothing(Runner&, const Family&, const Selection&) {}

void programs(Runner& runner, const Family& family, const Selection& selection) {
    actions::install_programs(runner, family, selection);
}

void flatpaks(Runner& runner, const Family& family, const Selection&) {
    actions::install_flatpaks(runner, family);
}

void update(Runner& runner, const Family& family, const Selection&) {
    actions::update_system(runner, family);
}

void scripts(Runner& runner, const Family& family, const Selection& selection) {
    actions::install_scripts(runner, family, selection);
}

void drivers(Runner& runner, const Family& family, const Selection&) {
    // Without a chosen vendor nothing is installed. Otherwise the position indexes
    // actions::drivers, which must therefore keep the order of driver_vendors().
    auto vendor = actions::choose_one_or_back("Select your GPU vendor", actions::driver_vendors());
    if (vendor) actions::install_driver(runner, family, actions::drivers[*vendor]);
}

void rpmfusion(Runner& runner, const Family& family, const Selection&) {
    actions::enable_rpmfusion(runner, family);
}

void aur(Runner& runner, const Family&, const Selection& selection) {
    actions::install_aur(runner, selection);
}

constexpr SubList programs_list{"Select programs to install", "data/prompts/programs.txt"};
constexpr SubList scripts_list{"Select programs to install", "data/prompts/third-party.txt"};
constexpr SubList aur_list{"Select programs to install from AUR", "data/prompts/aur.txt"};

// Labels must equal the menu files' lines exactly. Row order affects only the lookup, where the
// first match wins; what is displayed follows the file.
const std::array<MenuEntry, 8> entries{{
    {"Exit", std::nullopt, nothing, Outcome::end_of_run},
    {"Select and Install Programs", programs_list, programs, Outcome::end_of_run},
    {"Select and Install Flatpak Apps", std::nullopt, flatpaks, Outcome::next_turn},
    {"Update System", std::nullopt, update, Outcome::next_turn},
    {"Install Programs not Included in Distro repos", scripts_list, scripts, Outcome::end_of_run},
    {"Drivers", std::nullopt, drivers, Outcome::next_turn},
    {"Enable RPM Fusion", std::nullopt, rpmfusion, Outcome::next_turn},
    // Refused as root before its list is shown, rather than after the marks.
    {"Install Programs from AUR", aur_list, aur, Outcome::next_turn, actions::aur_allowed},
}};

// Offered where no family was found; no file can name it.
const MenuEntry unsupported{"Unsupported distro", std::nullopt, nothing, Outcome::end_of_run};

const MenuEntry* entry_named(std::string_view label) {
    for (const auto& entry : entries) {
        if (entry.label == label) return &entry;
    }
    return nullptr;
}

Outcome run_entry(Runner& runner, const Family& family, const MenuEntry& entry) {
    if (entry.allowed != nullptr && !entry.allowed()) return Outcome::next_turn;
    Selection selection;
    if (entry.list) {
        auto catalogue = catalogue::read_catalogue(entry.list->path);
        auto lines = catalogue::argument_list_of(catalogue.path, catalogue.text);
        // The labels are views and own no text, so the catalogue and its lines have to stay in
        // scope until the question is answered.
        std::vector<std::string_view> labels;
        labels.reserve(lines.size() + 1);
        for (const auto& line : lines)
            labels.push_back(line.text);
        auto marked = actions::choose_or_back(entry.list->message, std::move(labels));
        if (!marked) return Outcome::next_turn;
        // Marked positions count lines, so the cut entries must match the lines one for one and in
        // order. Each marked entry is moved out, so no position may come twice.
        auto cut = catalogue::cut_entries(lines);
        for (auto position : *marked)
            selection.push_back(std::move(cut[position]));
    }
    // Held in a local so that it outlives the action and is destroyed on leaving the function,
    // also when the action throws. The early returns above create no report.
    auto report = runner.report();
    entry.action(runner, family, selection);
    return entry.outcome;
}

Outcome run_turn(Runner& runner, const Family* family) {
    auto known = choices(family);
    std::vector<std::string_view> labels;
    for (const MenuEntry* entry : known)
        labels.push_back(entry->label);
    // Exit goes last, so its position equals known.size(): with five entries from the file, 0 to 4
    // are entries and 5 is Exit.
    labels.push_back("Exit");
    auto chosen = prompt::prompt_one("Main Menu", labels);
    // Both tests must precede the next line, which indexes known and dereferences family. Without
    // a family either answer ends the run.
    if (chosen == known.size() || family == nullptr) return Outcome::end_of_run;
    return run_entry(runner, *family, *known[chosen]);
}

}  // namespace

std::span<const MenuEntry> menu_entries() {
    return entries;
}

std::vector<const MenuEntry*> choices(const Family* family) {
    if (family == nullptr) return {&unsupported};
    auto catalogue = catalogue::read_catalogue(family->menu_file);
    auto lines = catalogue::line_list_of(catalogue.path, catalogue.text);
    // These pointers lead into the static table, not into the catalogue text, so they stay valid
    // after this function returns.
    std::vector<const MenuEntry*> known;
    for (const auto& line : lines) {
        const MenuEntry* entry = entry_named(line.text);
        if (entry == nullptr) {
            throw Failure(text::describe_text_error(
                catalogue.path, {line.number, 1, "the main menu has no entry of this name"}));
        }
        known.push_back(entry);
    }
    return known;
}

void menu(Runner& runner, const Family* family) {
    if (family != nullptr) host::say(family->described);
    while (run_turn(runner, family) == Outcome::next_turn) {
    }
}

}  // namespace menu
