#include <string>

#include "actions/ask/ask.h"
#include "actions/ask/preflight.h"
#include "actions/family/families.h"
#include "actions/install/actions.h"
#include "actions/run/run.h"
#include "actions/run/steps.h"
#include "host/base/probe.h"
#include "host/output.h"

namespace actions {
namespace {

// The command line's last entry of a driver chooser: it has no menu to go
// back to.
constexpr std::string_view install_nothing = "Install nothing";

// Where the family has several packages of the driver, for older and newer
// chips, the person picks one; `leave`, the last entry, installs nothing and
// is no failure.
int install_driver_packages(Runner& runner, const Family& family, const Driver& driver,
                            std::string_view leave) {
    const auto& of_family = driver_packages(family, driver);
    auto packages = of_family.packages;
    if (of_family.pick_one) {
        auto choice =
            choose_one_or_back("Choose driver", {packages.begin(), packages.end()}, leave);
        if (!choice) return 0;
        packages = {packages[*choice]};
    }
    if (!secure_boot_agreed(family, driver)) return 0;
    return runner.run(install_command(family, packages));
}

}  // namespace

void update_system(Runner& runner, const Family& family) {
    // A stale lock leaves the whole update for the person's next try, after
    // they removed it: the apps are not updated without the system.
    Steps steps(runner);
    // Only one upgrade: yay upgrades the repository packages too.
    if (host::on_path("yay")) {
        steps.run(yay_upgrade());
    } else {
        steps.run(upgrade_command(family));
    }
    if (host::on_path("flatpak")) steps.run(flatpak_update());
}

void install_driver(Runner& runner, const Family& family, const Driver& driver) {
    install_driver_packages(runner, family, driver, back_entry);
}

int install_driver_from_command_line(Runner& runner, const Family& family, const Driver& driver) {
    if (!family.asking_driver_install)
        return install_driver_packages(runner, family, driver, install_nothing);
    if (!secure_boot_agreed(family, driver)) return 0;
    return runner.run(asking_driver_command(family, driver));
}

void enable_rpmfusion(Runner& runner, const Family& family) {
    int free_status = runner.run(rpmfusion_release_install(family, "free"));
    int nonfree_status = runner.run(rpmfusion_release_install(family, "nonfree"));
    // Claim success only when both release packages went in; a dry run
    // claims nothing of commands it only showed.
    if (runner.dry_run()) {
        host::say("RPM Fusion would be enabled by the commands above.");
    } else if (free_status == 0 && nonfree_status == 0) {
        host::say("RPM Fusion has been enabled.");
    } else {
        host::say("RPM Fusion could not be enabled.");
    }
}

}  // namespace actions
