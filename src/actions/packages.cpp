#include <string>

#include "actions/actions.h"
#include "actions/ask.h"
#include "actions/families.h"
#include "actions/preflight.h"
#include "actions/run.h"
#include "catalogue/catalogue_files.h"
#include "catalogue/words.h"
#include "host/base/probe.h"
#include "host/output.h"

namespace actions {
namespace {

void bootstrap_yay() {
    for (const auto& command : yay_bootstrap_before_build())
        run(command);
    // The clone may have failed, but a yay folder left from an earlier try is
    // as good: build whatever is there, as long as it is the person's own. A
    // folder someone else made (in /tmp, say) would run their build script.
    const std::string folder(yay_folder);
    auto refusal = enter_folder(folder);
    if (!refusal.empty()) {
        host::report_error("not building yay: the folder " + folder + " " + refusal);
        return;
    }
    run(yay_build());
    say_in_dry_run(
        "yay would be installed by the commands above; the next turn finds the "
        "machine as it is.");
}

}  // namespace

void install_programs(const Family& family, const std::vector<Entry>& selection) {
    // One command a package, so that one that fails holds back none of the others.
    for (const auto& entry : selection)
        run(install_command(family, entry.words));
}

int install_system_packages(const Family& family, const std::vector<std::string>& names) {
    return run(install_command(family, names));
}

void install_aur(const std::vector<Entry>& selection) {
    if (!aur_allowed()) return;
    if (!host::on_path("yay")) {
        offer_to_install("Yay is not installed. Do you want to install it?",
                         "Yay installation aborted.", bootstrap_yay);
        return;
    }
    for (const auto& entry : selection)
        run(yay_install(entry.words));
}

void install_other(const Family& family, const std::vector<Entry>& selection) {
    for (const auto& entry : selection)
        run(script_run(catalogue::catalogue_path("data/scripts/" + entry.label + ".sh"), family));
}

}  // namespace actions
