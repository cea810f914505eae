#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "actions/ask/ask.h"
#include "actions/family/families.h"
#include "actions/install/actions.h"
#include "actions/install/before_installs.h"
#include "actions/run/history.h"
#include "actions/run/newly_installed.h"
#include "actions/run/run.h"
#include "actions/run/steps.h"
#include "catalogue/catalogue_files.h"
#include "catalogue/mapping.h"
#include "catalogue/words.h"
#include "host/base/probe.h"
#include "host/output.h"

namespace actions {
namespace {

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

// flatpak itself, with the family's package tool, then the remote for the
// person (no sudo): the first failure's status. In a dry run one line says
// that later steps would find flatpak there; held back by a locked package
// database, nothing more is started or said.
int install_flatpak_itself(Runner& runner, const Family& family, Steps& steps) {
    FirstFailure status;
    status.add(steps.run(install_command(family, {"flatpak"})));
    status.add(steps.run(flathub_registration()));
    if (!steps.held()) {
        runner.say_in_dry_run(
            "flatpak would be installed by the commands above; the next turn finds the machine "
            "as it is.");
    }
    return status.value();
}

}  // namespace

void install_flatpaks(Runner& runner, const Family& family) {
    if (!host::on_path("flatpak")) {
        offer_to_install("Flatpak is not installed. Do you want to install it?",
                         "Flatpak installation aborted.", [&] {
                             Steps steps(runner);
                             install_flatpak_itself(runner, family, steps);
                         });
        return;
    }

    auto catalogue = catalogue::read_flatpak_catalogue();
    std::vector<std::string_view> names;
    names.reserve(catalogue.entries.size());
    for (const auto& app : catalogue.entries)
        names.push_back(app.value);

    auto marked = choose_or_back("Select Flatpak apps to install", names);
    if (!marked) return;
    // flatpak may have come without the remote, or an earlier registration
    // may have failed: without it every install below would fail.
    runner.run(flathub_registration());
    auto before = installed_before(runner, flatpak_installed_query());
    // A display name shared by several apps installs every one of them, and
    // marking two equal names installs them once.
    std::vector<std::string_view> done;
    std::vector<std::pair<std::string_view, std::vector<std::string>>> installs;
    for (auto position : *marked) {
        std::string_view name = names[position];
        if (std::find(done.begin(), done.end(), name) != done.end()) continue;
        done.push_back(name);
        for (const auto& app : catalogue.entries) {
            if (app.value == name) installs.emplace_back(name, catalogue::split_words(app.key));
        }
    }
    for (std::size_t at = 0; at < installs.size(); ++at) {
        say_progress(at, installs.size(), installs[at].first);
        const auto& ids = installs[at].second;
        if (runner.run(flatpak_install(ids)) == 0) record_new(runner, flatpaks_kind, before, ids);
    }
}

int install_flatpaks_by_id(Runner& runner, const Family& family,
                           const std::vector<std::string>& ids) {
    FirstFailure status;
    Steps steps(runner);
    bool registered = false;
    if (!host::on_path("flatpak")) {
        if (!ask_y_or_n("Flatpak is not installed. Install Flatpak?")) {
            host::say("Exiting...");
            return 0;
        }
        status.add(install_flatpak_itself(runner, family, steps));
        registered = true;
    }
    if (!registered) status.add(steps.run(flathub_registration()));
    auto before = installed_before(runner, flatpak_installed_query());
    int installed = steps.run(flatpak_install_by_id(ids));
    if (installed == 0) record_new(runner, flatpaks_kind, before, ids);
    status.add(installed);
    return status.value();
}

}  // namespace actions
