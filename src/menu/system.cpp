/*
 * Runs system-level menu actions as shell commands, mostly chosen by which package manager is on
 * the path at that moment, not by a distro name. Driver installs also look the vendor up in a
 * fixed table, with one command per package manager. Exit statuses are looked at only when
 * enabling RPM Fusion.
 */
#include <string>

#include "host/addresses.h"
#include "host/output.h"
#include "host/probe.h"
#include "host/run.h"
#include "menu/actions.h"
#include "menu/prompt.h"

namespace menu {
namespace {

bool has_dnf_or_yum() {
    return host::on_path("dnf") || host::on_path("yum");
}

struct DriverCommands {
    std::string_view vendor;
    const char* apt;
    const char* dnf;
    const char* pacman;  // nullptr: ask which driver
};

constexpr DriverCommands driver_table[] = {
    {"AMD", "sudo apt install -y mesa-vulkan-drivers mesa-va-drivers",
     "sudo dnf install -y mesa-va-drivers mesa-dri-drivers",
     "sudo pacman -S --noconfirm mesa vulkan-radeon"},
    {"Intel", "sudo apt install -y mesa-va-drivers intel-media-va-driver",
     "sudo dnf install -y intel-media-driver", nullptr},
    {"NVIDIA", "sudo apt install -y nvidia-driver", "sudo dnf install -y akmod-nvidia",
     "sudo pacman -S --noconfirm nvidia"},
};

// "Back to Main Menu" matches neither branch, so nothing is installed.
void choose_intel_driver_on_arch() {
    auto choice = prompt_one("Choose driver",
                             {"intel-media-driver", "libva-intel-driver", "Back to Main Menu"});
    if (choice == "intel-media-driver") {
        host::run_shell("sudo pacman -S --noconfirm intel-media-driver");
    } else if (choice == "libva-intel-driver") {
        host::run_shell("sudo pacman -S --noconfirm libva-intel-driver");
    }
}

// The $(rpm -E %fedora) part is left for the shell to expand, so the line has to go through a
// shell. On Fedora 40, "free" makes the file name rpmfusion-free-release-40.noarch.rpm.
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
        host::run_shell("yay --noconfirm");
    } else if (host::on_path("pacman")) {
        host::run_shell("sudo pacman -Syu --noconfirm");
    } else if (host::on_path("apt")) {
        // With && the upgrade is skipped when refreshing the package lists fails.
        host::run_shell("sudo apt update && sudo apt upgrade -y");
    } else if (has_dnf_or_yum()) {
        host::run_shell("sudo dnf upgrade -y");
    }
    // Stands outside the chain above, so Flatpak apps are updated whichever package manager was
    // found, or none.
    if (host::on_path("flatpak")) host::run_shell("flatpak update -y");
}

void install_drivers(std::string_view vendor) {
    for (const auto& row : driver_table) {
        // The comparison is exact, case included. A vendor without a row falls out of the loop and
        // no command runs.
        if (row.vendor != vendor) continue;
        if (host::on_path("apt")) {
            host::run_shell(row.apt);
        } else if (has_dnf_or_yum()) {
            host::run_shell(row.dnf);
        } else if (host::on_path("pacman")) {
            if (row.pacman != nullptr) {
                host::run_shell(row.pacman);
            } else {
                choose_intel_driver_on_arch();
            }
        }
        return;
    }
}

void enable_rpmfusion() {
    // Both commands run before either status is tested; joining the calls with && would skip the
    // second repository after a failure of the first.
    int free_status = host::run_shell(rpmfusion_line("free"));
    int nonfree_status = host::run_shell(rpmfusion_line("nonfree"));
    // Claim success only when both release packages went in.
    if (free_status == 0 && nonfree_status == 0) {
        host::say("RPM Fusion has been enabled.");
    } else {
        host::say("RPM Fusion could not be enabled.");
    }
}

}  // namespace menu
