#include <string>

#include "actions/actions.h"
#include "actions/ask.h"
#include "actions/families.h"
#include "actions/run_command.h"
#include "host/addresses.h"
#include "host/output.h"
#include "host/probe.h"
#include "host/run.h"

namespace actions {
namespace {

const Driver* driver_named(std::string_view vendor) {
    for (const auto& driver : drivers) {
        if (driver.vendor == vendor) return &driver;
    }
    return nullptr;
}

// Arch has two Intel drivers, for older and newer chips: the person picks.
void choose_intel_driver_on_arch() {
    auto choice = choose_one_or_back("Choose driver", {"intel-media-driver", "libva-intel-driver"});
    if (choice) run_line(install_line(arch, *choice));
}

std::string rpmfusion_line(std::string_view repository) {
    std::string line = "sudo dnf install ";
    line += host::rpmfusion_address;
    line += "/";
    line += repository;
    line += "/fedora/rpmfusion-";
    line += repository;
    line += "-release-$(rpm -E %fedora).noarch.rpm -y";
    return line;
}

}  // namespace

void update_system() {
    // Only one upgrade: yay upgrades the repository packages too.
    if (host::on_path("yay")) {
        run_line("yay --noconfirm");
    } else if (const Family* family = find_family(detection_order)) {
        run_line(std::string(family->upgrade));
    }
    if (host::on_path("flatpak")) run_line("flatpak update -y");
}

void install_drivers(std::string_view vendor) {
    const Driver* driver = driver_named(vendor);
    const Family* family = find_family(bootstrap_order);
    if (driver == nullptr || family == nullptr) return;
    auto packages = driver->packages[static_cast<std::size_t>(family->id)];
    if (packages.empty()) {
        choose_intel_driver_on_arch();
    } else {
        run_line(install_line(*family, packages));
    }
}

int install_driver_package(const Driver& driver) {
    // No -y: dnf asks before it installs.
    return run_line("sudo dnf install " + std::string(driver.command_line));
}

void enable_rpmfusion() {
    int free_status = run_line(rpmfusion_line("free"));
    int nonfree_status = run_line(rpmfusion_line("nonfree"));
    // Claim success only when both release packages went in.
    if (free_status == 0 && nonfree_status == 0) {
        host::say("RPM Fusion has been enabled.");
    } else {
        host::say("RPM Fusion could not be enabled.");
    }
}

}  // namespace actions
