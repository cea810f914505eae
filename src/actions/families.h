#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "actions/command.h"

// The three families and every command the tool runs that differs between
// them, as argument words: one row a family, one column a kind of command.
// The menu and the command line both take their commands from here.
namespace actions {

enum class FamilyId { arch, debian, fedora };

// The file a family's package tool locks while it works. With `owner` set,
// the file's presence is the lock and the process of that name holds it;
// otherwise a record lock (fcntl) on it, whose holder the kernel names.
struct PackageLock {
    std::string_view path;
    std::string_view owner;
};

struct Family {
    FamilyId id;
    std::string_view name;                 // "arch", "debian", "fedora"
    std::string_view menu_file;            // its main menu, under the data root
    std::vector<std::string_view> probes;  // its package tools, the first found marks it
    Command install;                       // the packages' names follow
    Command upgrade;                       // the whole system
    std::string_view admin_group;          // whose members sudo lets in
    PackageLock lock{};                    // none on Debian: apt waits by itself
    // Only where the system is image-based (an ostree deployment): a member
    // of a family whose usual package tool cannot change such a system.
    bool image_based = false;
    // RPM Fusion's release package: the command before its address, the
    // words after it.
    std::string_view release_install_before{};
    std::string_view release_install_after{};
    // Said once after an action that ran its commands.
    std::string_view after_install_note{};
    // Said before a driver with a kernel module installs where Secure Boot is
    // on: what the module needs to load.
    std::string_view secure_boot_note{};
    // `install --flatpak` on a machine without flatpak.
    Command flatpak_itself;
    // `install --drivers`: where set, these words and the driver's one
    // command_line_package, so that the package tool asks first; otherwise
    // the menu's own install of the driver's packages.
    std::optional<Command> asking_driver_install;
    // `export`: the packages the person installed explicitly, read without
    // sudo, as names separated by blanks or line breaks.
    Command explicit_packages;
};

extern const Family arch;
extern const Family debian;
extern const Family fedora;
extern const Family fedora_atomic;  // Silverblue, Kinoite and the like: rpm-ostree

// The orders in which the families are probed. The main menu's family goes by
// pacman first (an Arch machine may carry apt); installing a tool and the
// drivers go by apt first.
// An image-based Fedora carries dnf too, so its row comes first.
using ProbeOrder = std::array<const Family*, 4>;
inline constexpr ProbeOrder detection_order{&arch, &debian, &fedora_atomic, &fedora};
inline constexpr ProbeOrder bootstrap_order{&debian, &fedora_atomic, &fedora, &arch};

// The Fedora row this machine takes: the image-based one where it applies.
const Family& fedora_flavour();

// The first family of `order` whose package tool is on PATH, looked up
// afresh; none on a machine without a known package tool.
const Family* find_family(const ProbeOrder& order);

// The machine's family by detection_order, or none.
const Family* detect_distro();

// The family whose words the command line's installs use: the first of
// `order` found, and Fedora's where none is, as the command line always did.
const Family& command_line_family(const ProbeOrder& order);

// The family's install command for these packages.
Command install_command(const Family& family, const std::vector<std::string>& packages);

// The GPU driver packages of one vendor, per family.
struct Driver {
    std::string_view vendor;  // as the menu lists it: "NVIDIA"
    std::string_view word;    // as `install --drivers` takes it: "nvidia"
    // By FamilyId; none: the person picks one of `choices` (Intel on Arch).
    std::array<std::vector<std::string>, 3> packages;
    // What `install --drivers` asks for where the family row has an
    // asking_driver_install (Fedora's dnf).
    std::string command_line_package;
    // A kernel module outside the kernel's own tree: Secure Boot refuses it
    // unless it is signed with a key the firmware trusts.
    bool kernel_module = false;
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
Command flathub_registration();  // as the person, no sudo
Command flatpak_update();
Command yay_upgrade();
Command yay_install(const std::vector<std::string>& packages);
std::vector<Command> yay_bootstrap_before_build();  // pacman's build tools, the clone
Command yay_build();                                // run inside the clone
inline constexpr std::string_view yay_folder = "yay";
Command flatpak_install(const std::vector<std::string>& ids);        // the menu's form, one app
Command flatpak_install_by_id(const std::vector<std::string>& ids);  // `install --flatpak`
// `bash PATH`, told the machine's family through SETUP_FAMILY (removed
// when there is none); it previews in a dry run.
Command script_run(const std::string& path, const Family* family);
// `export`: AUR packages and Flatpak apps the machine holds, read without sudo.
Command aur_packages_query();
Command flatpak_apps_query();  // ID, origin, name shown, tab-separated; one app a line
// RPM Fusion's release package of `repository` ("free" or "nonfree") for the
// running Fedora release, which only the shell's $(rpm -E %fedora) knows.
Command rpmfusion_release_install(const Family& family, std::string_view repository);

}  // namespace actions
