#include "menu/menu.h"

#include <algorithm>
#include <optional>

#include "host/data_root.h"
#include "host/output.h"
#include "host/probe.h"
#include "host/text_file.h"
#include "menu/actions.h"
#include "menu/line_list.h"
#include "menu/prompt.h"

namespace menu {
namespace {

constexpr std::string_view back_entry = "Back to Main Menu";

enum class Outcome { next_turn, end_of_run };

// The marked entries of a sub-list, or nothing when "Back to Main Menu" is
// among them: Back wins over everything else marked.
std::vector<std::string> select_from_list(std::string_view message, std::string_view path) {
    host::TextFile file(host::data_root() + std::string(path));
    auto entries = read_line_list(file.text());
    entries.push_back(back_entry);
    auto marked = prompt_select(message, entries, true);
    if (std::find(marked.begin(), marked.end(), back_entry) != marked.end()) return {};
    return marked;
}

Outcome run_turn() {
    // The entries point into the file's text, which stays open for the turn.
    std::optional<host::TextFile> file;
    auto entries = read_line_list(choices(file));
    entries.push_back("Exit");
    auto chosen = prompt_one("Main Menu", entries);

    if (chosen == "Exit") return Outcome::end_of_run;
    if (chosen == "Select and Install Programs") {
        auto selection =
            select_from_list("Select programs to install", "data/prompts/programs.txt");
        if (selection.empty()) return Outcome::next_turn;
        install_programs(selection);
        return Outcome::end_of_run;
    }
    if (chosen == "Select and Install Flatpak Apps") {
        install_flatpaks();
        return Outcome::next_turn;
    }
    if (chosen == "Update System") {
        update_system();
        return Outcome::next_turn;
    }
    if (chosen == "Install Programs not Included in Distro repos") {
        auto selection =
            select_from_list("Select programs to install", "data/prompts/third-party.txt");
        if (selection.empty()) return Outcome::next_turn;
        install_other(selection);
        return Outcome::end_of_run;
    }
    if (chosen == "Drivers") {
        auto vendor = prompt_one("Select your GPU vendor", {"NVIDIA", "AMD", "Intel", back_entry});
        if (vendor != back_entry) install_drivers(vendor);
        return Outcome::next_turn;
    }
    if (chosen == "Enable RPM Fusion") {
        enable_rpmfusion();
        return Outcome::next_turn;
    }
    if (chosen == "Install Programs from AUR") {
        auto selection =
            select_from_list("Select programs to install from AUR", "data/prompts/aur.txt");
        if (!selection.empty()) install_aur(selection);
        return Outcome::next_turn;
    }
    // Anything else, "Unsupported distro" and empty lines included, ends the run.
    return Outcome::end_of_run;
}

}  // namespace

std::string_view choices(std::optional<host::TextFile>& file) {
    auto family = host::detect_distro();
    if (family == "unknown") return "Unsupported distro";
    file.emplace(host::data_root() + "data/prompts/" + family + ".txt");
    return file->text();
}

void menu() {
    while (run_turn() == Outcome::next_turn) {
    }
}

}  // namespace menu
