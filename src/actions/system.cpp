#include <string>

#include "actions/actions.h"
#include "actions/ask.h"
#include "actions/families.h"
#include "actions/preflight.h"
#include "actions/run.h"
#include "host/base/probe.h"
#include "host/failure.h"
#include "host/output.h"

namespace actions {
namespace {

// Arch has two Intel drivers, for older and newer chips: the person picks.
// Back installs nothing and is no failure.
int choose_intel_driver_on_arch() {
    auto choice =
        choose_one_or_back("Choose driver", {arch_intel_drivers.begin(), arch_intel_drivers.end()});
    if (!choice) return 0;
    if (!package_database_ready(arch)) return static_cast<int>(ExitStatus::failure);
    return run(install_command(arch, {std::string(arch_intel_drivers[*choice])}));
}

int install_family_driver(const Family& family, const Driver& driver) {
    const auto& packages = driver.packages[static_cast<std::size_t>(family.id)];
    if (packages.empty()) return choose_intel_driver_on_arch();
    if (!secure_boot_agreed(family, driver)) return 0;
    if (!package_database_ready(family)) return static_cast<int>(ExitStatus::failure);
    int status = run(install_command(family, packages));
    say_after_install(family);
    return status;
}

}  // namespace

void update_system() {
    // Only one upgrade: yay upgrades the repository packages too.
    const Family* family = detect_distro();
    if (host::on_path("yay")) {
        if (!package_database_ready(arch)) return;
        run(yay_upgrade());
        family = nullptr;
    } else if (family != nullptr) {
        if (!package_database_ready(*family)) return;
        run(family->upgrade);
    }
    if (host::on_path("flatpak")) run(flatpak_update());
    if (family != nullptr) say_after_install(*family);
}

void install_drivers(const Driver& driver) {
    const Family* family = find_family(bootstrap_order);
    if (family != nullptr) install_family_driver(*family, driver);
}

int install_driver_package(const Driver& driver) {
    const Family& family = command_line_family(detection_order);
    if (!family.asking_driver_install) return install_family_driver(family, driver);
    if (!secure_boot_agreed(family, driver)) return 0;
    if (!package_database_ready(family)) return static_cast<int>(ExitStatus::failure);
    int status = run(with_words(*family.asking_driver_install, {driver.command_line_package}));
    say_after_install(family);
    return status;
}

void enable_rpmfusion() {
    const Family& family = fedora_flavour();
    if (!package_database_ready(family)) return;
    int free_status = run(rpmfusion_release_install(family, "free"));
    int nonfree_status = run(rpmfusion_release_install(family, "nonfree"));
    // Claim success only when both release packages went in.
    if (free_status == 0 && nonfree_status == 0) {
        host::say("RPM Fusion has been enabled.");
    } else {
        host::say("RPM Fusion could not be enabled.");
    }
    say_after_install(family);
}

}  // namespace actions
