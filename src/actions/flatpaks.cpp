#include <algorithm>
#include <string>

#include "actions/actions.h"
#include "actions/ask.h"
#include "actions/catalogue_files.h"
#include "actions/families.h"
#include "actions/run_command.h"
#include "catalogue/mapping.h"
#include "catalogue/words.h"
#include "host/addresses.h"
#include "host/failure.h"
#include "host/input.h"
#include "host/output.h"
#include "host/probe.h"
#include "host/run.h"

namespace actions {
namespace {

// Registers the Flathub remote for the person, as the person (no sudo). It
// changes nothing where the remote is there already.
int register_flathub() {
    return run_line(std::string("flatpak remote-add --if-not-exists flathub ") +
                    host::flathub_repo_address);
}

// flatpak itself, with the first package tool of the bootstrap order.
void install_flatpak_itself() {
    if (const Family* family = find_family(bootstrap_order)) {
        run_line(install_line(*family, "flatpak"));
    }
    register_flathub();
}

// Keeps the first failure: later commands still run, but the run's status
// reports what went wrong first.
class FirstFailure {
  public:
    void add(int status) {
        if (status_ == 0) status_ = status;
    }
    int value() const { return status_; }

  private:
    int status_ = 0;
};

}  // namespace

void install_flatpaks() {
    if (!host::on_path("flatpak")) {
        if (ask_yes("Flatpak is not installed. Do you want to install it?")) {
            install_flatpak_itself();
        } else {
            host::say("Flatpak installation aborted.");
        }
        return;
    }

    auto catalogue = read_flatpak_catalogue();
    std::vector<std::string_view> names;
    names.reserve(catalogue.entries.size());
    for (const auto& app : catalogue.entries)
        names.push_back(app.value);

    auto marked = choose_or_back("Select Flatpak apps to install", names);
    if (!marked) return;
    // flatpak may have come without the remote, or an earlier registration
    // may have failed: without it every install below would fail.
    register_flathub();
    // A display name shared by several apps installs every one of them, and
    // marking two equal names installs them once.
    std::vector<std::string_view> done;
    for (const auto& name : *marked) {
        if (std::find(done.begin(), done.end(), name) != done.end()) continue;
        done.push_back(name);
        for (const auto& app : catalogue.entries) {
            if (app.value != name) continue;
            std::vector<std::string> arguments{"install", "-y", "flathub"};
            for (auto& word : catalogue::split_words(app.key))
                arguments.push_back(std::move(word));
            host::run_args("flatpak", arguments);
        }
    }
}

int install_flatpaks_by_id(const std::vector<std::string>& ids) {
    FirstFailure status;
    bool registered = false;
    if (!host::on_path("flatpak")) {
        host::discard_input_left_by_commands();
        host::say("Flatpak is not installed. Install Flatpak? (y/n)");
        auto answer = host::read_input_line();
        if (!answer) throw Failure("end of input while waiting for the answer y or n");
        if (*answer != "y") {
            host::say("Exiting...");
            return 0;
        }
        status.add(run_line("sudo dnf install flatpak -y"));
        status.add(register_flathub());
        registered = true;
    }
    if (ids.empty()) {
        host::say("No packages specified for flatpak install.");
        return status.value();
    }
    if (!registered) status.add(register_flathub());
    std::vector<std::string> arguments{"install", "flathub"};
    arguments.insert(arguments.end(), ids.begin(), ids.end());
    arguments.emplace_back("-y");
    status.add(host::run_args("flatpak", arguments));
    return status.value();
}

}  // namespace actions
