/*
 * Lets a person mark apps from a catalogue and installs them through flatpak. Where flatpak itself
 * is not there, the call offers to install it and then ends, so the app list appears only on a
 * later call. A catalogue entry's value is the name shown and its key holds the words handed to
 * flatpak; the prompt returns names, which are then matched against the entries again.
 */
#include <algorithm>
#include <string>
#include <variant>

#include "host/data_root.h"
#include "host/failure.h"
#include "host/flathub.h"
#include "host/output.h"
#include "host/probe.h"
#include "host/run.h"
#include "host/split.h"
#include "host/text_file.h"
#include "menu/actions.h"
#include "menu/mapping.h"
#include "menu/prompt.h"

namespace menu {
namespace {

constexpr std::string_view back_entry = "Back to Main Menu";

Mapping read_flatpak_catalogue() {
    std::string path = host::data_root() + "data/prompts/flatpaks.txt";
    host::TextFile file(path);
    auto result = read_mapping(file.text());
    // A catalogue that does not parse throws here, before the list is shown or an app is
    // installed.
    if (auto* error = std::get_if<MappingError>(&result)) {
        throw Failure("setup: " + describe_mapping_error(path, *error));
    }
    return std::get<Mapping>(std::move(result));
}

// This order differs from the family's on purpose: apt first, then dnf, then pacman.
void install_flatpak_itself() {
    if (host::on_path("apt")) {
        host::run_shell("sudo apt install -y flatpak");
    } else if (host::on_path("dnf") || host::on_path("yum")) {
        host::run_shell("sudo dnf install -y flatpak");
    } else if (host::on_path("pacman")) {
        host::run_shell("sudo pacman -S --noconfirm flatpak");
    }
    host::register_flathub();
}

}  // namespace

void install_flatpaks() {
    if (!host::on_path("flatpak")) {
        if (prompt_one("Flatpak is not installed. Do you want to install it?", {"Yes", "No"}) ==
            "Yes") {
            install_flatpak_itself();
        } else {
            host::say("Flatpak installation aborted.");
        }
        return;
    }

    auto catalogue = read_flatpak_catalogue();
    // These are views of the catalogue's values, so the catalogue must stay unchanged while they
    // are in use.
    std::vector<std::string_view> names;
    names.reserve(catalogue.entries.size() + 1);
    for (const auto& app : catalogue.entries)
        names.push_back(app.value);
    names.push_back(back_entry);

    auto marked = prompt_select("Select Flatpak apps to install", names, true);
    // Checked for the whole selection before the first install: marking the back entry along with
    // apps installs none of them.
    for (const auto& name : marked) {
        if (name == back_entry) return;
    }
    // A display name shared by several apps installs every one of them, and
    // marking two equal names installs them once.
    std::vector<std::string_view> done;
    for (const auto& name : marked) {
        if (std::find(done.begin(), done.end(), name) != done.end()) continue;
        done.push_back(name);
        for (const auto& app : catalogue.entries) {
            if (app.value != name) continue;
            std::vector<std::string> arguments{"install", "-y", "flathub"};
            // A key may hold several words, each its own argument: "one two" runs flatpak with
            // install, -y, flathub, one, two.
            for (auto& word : host::split_words(app.key))
                arguments.push_back(std::move(word));
            host::run_args("flatpak", arguments);
        }
    }
}

}  // namespace menu
