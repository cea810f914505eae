#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "actions/command.h"

// The three families and every command the tool runs that differs between
// them, as argument words: one row a family, one column a kind of command.
// The menu and the command line both take their commands from here.
namespace actions {

enum class FamilyId { arch, debian, fedora };

struct Family {
    FamilyId id;
    std::string_view name;                 // "arch", "debian", "fedora"
    std::string_view menu_file;            // its main menu, under the data root
    std::vector<std::string_view> probes;  // its package tools, the first found marks it
    Command install;                       // the packages' names follow
    Command upgrade;                       // the whole system
    std::string_view admin_group;          // whose members sudo lets in
};

extern const Family arch;
extern const Family debian;
extern const Family fedora;

// The orders in which the families are probed. The main menu's family goes by
// pacman first (an Arch machine may carry apt); installing a tool and the
// drivers go by apt first.
using ProbeOrder = std::array<const Family*, 3>;
inline constexpr ProbeOrder detection_order{&arch, &debian, &fedora};
inline constexpr ProbeOrder bootstrap_order{&debian, &fedora, &arch};

// The first family of `order` whose package tool is on PATH, looked up
// afresh; none on a machine without a known package tool.
const Family* find_family(const ProbeOrder& order);

// The machine's family by detection_order, or none.
const Family* detect_distro();

// The family's install command for these packages.
Command install_command(const Family& family, const std::vector<std::string>& packages);

// The GPU driver packages of one vendor, per family.
struct Driver {
    std::string_view vendor;  // as the menu lists it: "NVIDIA"
    std::string_view word;    // as `install --drivers` takes it: "nvidia"
    // By FamilyId; none: the person picks one of `choices` (Intel on Arch).
    std::array<std::vector<std::string>, 3> packages;
    // What `install --drivers` asks dnf for.
    std::string command_line_package;
};

extern const std::array<Driver, 3> drivers;

// The driver the command line names by its word ("nvidia"), if any.
const Driver* find_driver(std::string_view word);

// The vendors in the order the menu offers them, which is the order of `drivers`.
std::vector<std::string_view> driver_vendors();

// Arch's two Intel drivers, for older and newer chips.
inline constexpr std::array<std::string_view, 2> arch_intel_drivers{"intel-media-driver",
                                                                     "libva-intel-driver"};

// Commands that belong to no family row.
Command flathub_registration();                    // as the person, no sudo
Command flatpak_update();
Command yay_upgrade();
Command yay_install(const std::vector<std::string>& packages);
std::vector<Command> yay_bootstrap_before_build();  // pacman's build tools, the clone
Command yay_build();                                 // run inside the clone
inline constexpr std::string_view yay_folder = "yay";
Command flatpak_install(const std::vector<std::string>& ids);  // the menu's form, one app
Command flatpak_install_by_id(const std::vector<std::string>& ids);  // `install --flatpak`
// `bash PATH`, told the machine's family through SETUP_FAMILY (removed
// when there is none); it previews in a dry run.
Command script_run(const std::string& path, const Family* family);
// `install --flatpak` without flatpak and `install --drivers`: dnf's words,
// the drivers without -y so that dnf asks first.
Command dnf_flatpak_install();
Command dnf_driver_install(const Driver& driver);
// RPM Fusion's release package of `repository` ("free" or "nonfree") for the
// running Fedora release, which only the shell's $(rpm -E %fedora) knows.
Command rpmfusion_release_install(std::string_view repository);

}  // namespace actions
