#include "menu/menu.h"

#include <array>

#include "actions/actions.h"
#include "actions/ask.h"
#include "actions/catalogue_files.h"
#include "actions/families.h"
#include "actions/run.h"
#include "prompt/prompt.h"

namespace menu {
namespace {

void nothing(const std::vector<std::string>&) {}

void flatpaks(const std::vector<std::string>&) {
    actions::install_flatpaks();
}

void update(const std::vector<std::string>&) {
    actions::update_system();
}

void drivers(const std::vector<std::string>&) {
    auto vendor = actions::choose_one_or_back("Select your GPU vendor", actions::driver_vendors());
    if (vendor) actions::install_drivers(actions::drivers[*vendor]);
}

void rpmfusion(const std::vector<std::string>&) {
    actions::enable_rpmfusion();
}

constexpr SubList programs_list{"Select programs to install", "data/prompts/programs.txt"};
constexpr SubList scripts_list{"Select programs to install", "data/prompts/third-party.txt"};
constexpr SubList aur_list{"Select programs to install from AUR", "data/prompts/aur.txt"};

const std::array<MenuEntry, 8> entries{{
    {"Exit", std::nullopt, nothing, Outcome::end_of_run},
    {"Select and Install Programs", programs_list, actions::install_programs, Outcome::end_of_run},
    {"Select and Install Flatpak Apps", std::nullopt, flatpaks, Outcome::next_turn},
    {"Update System", std::nullopt, update, Outcome::next_turn},
    {"Install Programs not Included in Distro repos", scripts_list, actions::install_other,
     Outcome::end_of_run},
    {"Drivers", std::nullopt, drivers, Outcome::next_turn},
    {"Enable RPM Fusion", std::nullopt, rpmfusion, Outcome::next_turn},
    {"Install Programs from AUR", aur_list, actions::install_aur, Outcome::next_turn},
}};

Outcome carry_out(const MenuEntry& entry) {
    std::vector<std::string> selection;
    if (entry.list) {
        // The entries point into the text, which lives until they are chosen.
        auto catalogue = actions::read_catalogue(entry.list->path);
        auto entries = actions::argument_list_of(catalogue.path, catalogue.text);
        auto marked = actions::choose_or_back(entry.list->message, entries);
        if (!marked) return Outcome::next_turn;
        for (auto position : *marked)
            selection.emplace_back(entries[position]);
    }
    try {
        entry.action(selection);
    } catch (...) {
        actions::report_failures();
        throw;
    }
    actions::report_failures();
    return entry.outcome;
}

Outcome run_turn() {
    auto main_menu = choices();
    auto labels = main_menu.path.empty() ? std::vector<std::string_view>{main_menu.text}
                                         : actions::line_list_of(main_menu.path, main_menu.text);
    labels.push_back("Exit");
    auto chosen = labels[prompt::prompt_one("Main Menu", labels)];
    for (const auto& entry : entries) {
        if (entry.label == chosen) return carry_out(entry);
    }
    // Anything else, "Unsupported distro" and empty lines included, ends the run.
    return Outcome::end_of_run;
}

}  // namespace

std::span<const MenuEntry> menu_entries() {
    return entries;
}

MainMenuText choices() {
    const actions::Family* family = actions::detect_distro();
    if (family == nullptr) return {"", "Unsupported distro"};
    auto catalogue = actions::read_catalogue(family->menu_file);
    return {std::move(catalogue.path), std::move(catalogue.text)};
}

void menu() {
    while (run_turn() == Outcome::next_turn) {
    }
}

}  // namespace menu
