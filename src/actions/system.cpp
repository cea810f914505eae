#include <string>

#include "actions/actions.h"
#include "actions/ask.h"
#include "actions/families.h"
#include "actions/preflight.h"
#include "actions/run.h"
#include "host/base/probe.h"
#include "host/output.h"

namespace actions {
namespace {

// Arch has two Intel drivers, for older and newer chips: the person picks.
// Back installs nothing and is no failure.
int choose_intel_driver(const Family& family) {
    auto choice =
        choose_one_or_back("Choose driver", {arch_intel_drivers.begin(), arch_intel_drivers.end()});
    if (!choice) return 0;
    return run(install_command(family, {std::string(arch_intel_drivers[*choice])}));
}

int install_family_driver(const Family& family, const Driver& driver) {
    const auto& packages = driver.packages[static_cast<std::size_t>(family.id)];
    if (packages.empty()) return choose_intel_driver(family);
    if (!secure_boot_agreed(family, driver)) return 0;
    return run(install_command(family, packages));
}

}  // namespace

void update_system(const Family& family) {
    // Only one upgrade: yay upgrades the repository packages too.
    if (host::on_path("yay")) {
        run(yay_upgrade());
    } else {
        run(upgrade_command(family));
    }
    if (host::on_path("flatpak")) run(flatpak_update());
}

void install_drivers(const Family& family, const Driver& driver) {
    install_family_driver(family, driver);
}

int install_driver_package(const Family& family, const Driver& driver) {
    if (!family.asking_driver_install) return install_family_driver(family, driver);
    if (!secure_boot_agreed(family, driver)) return 0;
    return run(asking_driver_command(family, driver));
}

void enable_rpmfusion(const Family& family) {
    int free_status = run(rpmfusion_release_install(family, "free"));
    int nonfree_status = run(rpmfusion_release_install(family, "nonfree"));
    // Claim success only when both release packages went in; a dry run
    // claims nothing of commands it only showed.
    if (dry_run()) {
        host::say("RPM Fusion would be enabled by the commands above.");
    } else if (free_status == 0 && nonfree_status == 0) {
        host::say("RPM Fusion has been enabled.");
    } else {
        host::say("RPM Fusion could not be enabled.");
    }
}

}  // namespace actions
