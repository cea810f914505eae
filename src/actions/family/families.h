#pragma once

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "actions/family/command.h"
#include "text/appstream.h"
#include "text/command_owners.h"
#include "text/name_sets.h"
#include "text/package_names.h"
#include "text/program_ids.h"

// The families and all that differs between them: every command the tool
// runs, as argument words, the queries and readers of export and apply, the
// drivers, the name grammar, what scripts are told. One row a family, one
// named field a kind of fact: a family of its own is a row, its reader of
// what the person added and its menu file. The family is detected here, once
// per run, and handed down from there.
namespace actions {

struct AddedPackages;  // added_packages.h
struct RemovalPlan;    // removal_plan.h

// A question the tool asks a package tool: its words, whether the names
// asked about follow them, how its output reads, and whether status 1 with
// nothing printed means "none" (pacman's way) rather than a failure.
struct PackageQuery {
    Command command;
    bool names_follow = false;
    text::NameSet (*read)(std::string_view output) = text::names_in;
    bool none_on_status_1 = false;
};

// Whether `query`, ending with exit status `status` and printing `output`,
// found nothing: it printed nothing but blanks, and the status says so.
bool found_nothing(const PackageQuery& query, int status, std::string_view output);

// Runs a query of the rule of what the person added and gives its standard
// output, empty where it found nothing; where it fails, the run stops.
using QueryAnswer = std::function<std::string(const PackageQuery& query)>;

// One vendor's graphics driver on a family: its packages, installed
// together, or where `pick_one`, the person picks one of them (Arch's two
// Intel drivers, for older and newer chips).
struct DriverPackages {
    std::string_view driver;  // as `install --drivers` takes it: "intel"
    std::vector<std::string> packages;
    bool pick_one = false;
};

// `export`'s programs.ids: the files some installed packages own, the
// names following the words, read without sudo, and how the listing reads.
struct OwnedFilesQuery {
    Command command;
    std::vector<text::OwnedFile> (*read)(std::string_view output) = nullptr;
};

// The microcode package of each CPU vendor on a family, for `apply`'s advice.
struct Microcode {
    std::string_view intel;
    std::string_view amd;
};

// Where the family's AppStream catalogue lies: the gzip-compressed files of
// `folder` whose names hold `part` and end with `ending`, and how their text
// reads. No folder: the family has none.
struct AppStreamFiles {
    std::string_view folder;
    std::string_view part;
    std::string_view ending;
    void (*read)(std::string_view text, text::ComponentPackages& into) = nullptr;
};

// The family's question of which package holds each of some commands, asked
// of its file index without fetching one: `command` followed by
// `words(commands)`. Where `index_folder` is set, the index is there only
// where a file of it holds `index_part` in its name: otherwise the question
// is not asked. Status 1 is the tool's way to say some were not found; with
// nothing printed it means none where `none_on_status_1`, else a failure
// (dnf's way when it has no cache to read).
struct CommandOwnerQuery {
    Command command;
    std::vector<std::string> (*words)(const std::vector<std::string>& commands) = nullptr;
    text::CommandOwners (*read)(std::string_view output) = nullptr;
    std::string_view index_folder{};
    std::string_view index_part{};
    bool none_on_status_1 = false;
};

struct Family {
    // As `--family` takes it, as the export's heading names it, and as
    // scripts are told it in SETUP_FAMILY: "fedora-atomic".
    std::string_view word;
    std::string_view described;  // said once per run: "Debian-like machine (apt)"
    std::string_view menu_file;  // its main menu, named as it ships: "data/prompts/arch.txt"
    std::vector<std::string_view> probes;  // its package tools, the first found marks it
    // Only where the system is image-based (an ostree deployment): a member
    // of a family whose usual package tool cannot change such a system.
    bool image_based = false;
    // What its package tool takes as a package's name: every word of a list
    // meets it before any command runs.
    const text::NameGrammar* names = nullptr;
    Command install;               // the packages' names follow
    Command upgrade;               // the whole system
    std::string_view admin_group;  // whose members sudo lets in
    // Where the shipped sudoers leaves the admin group's line commented out
    // (Arch's): the hint for a missing sudo says to allow it with visudo.
    bool admin_group_needs_visudo = false;
    PackageLock lock{};  // none on Debian: apt waits by itself
    // Said once after an action that ran the family's install or upgrade.
    AfterNote after_install_note{};
    // Said before a driver with a kernel module installs where Secure Boot is
    // on: what the module needs to load.
    std::string_view secure_boot_note{};
    // Every vendor of `drivers`, once.
    std::vector<DriverPackages> drivers;
    // `install --drivers`: where set, these words and the driver's one
    // command_line_package, so that the package tool asks first; otherwise
    // the menu's own install of the driver's packages.
    std::optional<Command> asking_driver_install{};
    // `export --all`: the packages the person installed explicitly, read
    // without sudo, as names separated by blanks or line breaks; the family's
    // rule of what the person added starts from them too.
    PackageQuery explicit_packages;
    // `export`: the packages the person added to the machine's base system,
    // asked of its tools through `answer` and read by the family's rule.
    AddedPackages (*added_packages)(const Family& family, const QueryAnswer& answer) = nullptr;
    // Only where the family installs from the AUR (through yay): the AUR's
    // packages the machine holds, for `export`'s aur.txt. Without it an
    // export writes no aur.txt and `apply` installs none of one.
    std::optional<PackageQuery> aur_packages{};
    // `apply`: every package installed, and which of some names the
    // repositories know (no such question: the install itself finds out),
    // read without sudo; the install of a whole list where it differs from
    // `install`.
    PackageQuery installed_packages;
    std::optional<PackageQuery> known_packages{};
    std::optional<Command> list_install{};
    // Where the family can be asked without root: the packages that
    // installing some names would install, those names among them. Only
    // shown, never acted on; where it fails the install goes on.
    std::optional<PackageQuery> pulled_in{};
    // `undo`: what taking back a run's packages (those still installed)
    // removes and keeps, asked through `answer` without changing anything;
    // and the command that removes them, their names following.
    RemovalPlan (*plan_removal)(const Family& family, const std::vector<std::string>& names,
                                const QueryAnswer& answer) = nullptr;
    Command remove{};
    // The package tool's own log and its reader of what it removed since a
    // time ("YYYY-MM-DD HH:MM:SS", local): a run's package removed after the
    // run and installed again since is the person's now, and `undo` keeps it.
    std::string_view tool_log{};
    std::vector<std::string> (*removed_since)(std::string_view log,
                                              std::string_view since) = nullptr;
    OwnedFilesQuery owned_files{};
    Microcode microcode{};
    // `apply` of a list written on another family: the package here of a
    // recorded AppStream component, and of a recorded command.
    AppStreamFiles appstream{};
    std::optional<CommandOwnerQuery> command_owners{};
};

extern const Family arch;
extern const Family debian;
extern const Family fedora;
extern const Family fedora_atomic;  // Silverblue, Kinoite and the like: rpm-ostree

// The words the command line's installs use where no family is found.
extern const Family& command_line_fallback;

// The machine's family, by the one detection order: pacman, apt, image-based
// Fedora (rpm-ostree), dnf or yum. None on a machine without a known package
// tool. Called once per run; everything else is handed the result.
const Family* detect_family();

// Every family, in the one detection order.
std::span<const Family* const> families();

// The family `--family` names ("arch", "debian", "fedora", "fedora-atomic").
const Family* family_named(std::string_view word);

// The words `--family` takes, in the order the help lists them: alphabetical.
std::vector<std::string_view> family_words();

// The package tools detection looks for, in its order, each once.
std::vector<std::string_view> family_probes();

// The family's install command for these packages, with the lock it waits
// for and the note said after it.
Command install_command(const Family& family, const std::vector<std::string>& packages);

// `undo`'s removal of these packages, likewise.
Command remove_command(const Family& family, const std::vector<std::string>& packages);

// `apply`'s one install of a list's packages, likewise.
Command list_install_command(const Family& family, const std::vector<std::string>& packages);

// The family's upgrade of the whole system, likewise.
Command upgrade_command(const Family& family);

// A GPU vendor's driver; its packages are the family's (`Family::drivers`).
struct Driver {
    std::string_view vendor;  // as the menu lists it: "NVIDIA"
    std::string_view word;    // as `install --drivers` takes it: "nvidia"
    // What `install --drivers` asks for where the family row has an
    // asking_driver_install (Fedora's dnf).
    std::string command_line_package;
    // A kernel module outside the kernel's own tree: Secure Boot refuses it
    // unless it is signed with a key the firmware trusts.
    bool kernel_module = false;
};

extern const std::array<Driver, 3> drivers;

// `install --drivers` where the family has an asking_driver_install: the
// driver's one package, with the family's lock and note.
Command asking_driver_command(const Family& family, const Driver& driver);

// The driver the command line names by its word ("nvidia"), if any.
const Driver* find_driver(std::string_view word);

// The family's packages of `driver`.
const DriverPackages& driver_packages(const Family& family, const Driver& driver);

// The vendors in the order the menu offers them, which is the order of `drivers`.
std::vector<std::string_view> driver_vendors();

// Commands that belong to no family row.
Command flathub_registration();  // as the person, no sudo
Command flatpak_update();
Command yay_upgrade();
Command yay_install(const std::vector<std::string>& packages);
Command yay_list_install(const std::vector<std::string>& packages);  // `apply`: --needed
std::vector<Command> yay_bootstrap_before_build();  // pacman's build tools, the clone
Command yay_build();                                // run inside the clone
inline constexpr std::string_view yay_folder = "yay";
Command flatpak_install(const std::vector<std::string>& ids);        // the menu's form, one app
Command flatpak_install_by_id(const std::vector<std::string>& ids);  // `install --flatpak`
// An install script or the common.bash it sources: the person's own at
// `path`, or, with no path, the built-in `text`.
struct ScriptFile {
    std::string name;  // "docker.sh"
    std::string path;
    std::string_view text;
};
// `bash SCRIPT`, told the machine's family through SETUP_FAMILY, where
// common.bash is through SETUP_COMMON and a built-in script's own name through
// SETUP_SCRIPT_NAME. A built-in file reaches bash on a
// descriptor (/dev/fd/3 the script, /dev/fd/4 common.bash), never through a
// file. A shipped script previews in a dry run; the person's own is only shown.
Command script_run(const ScriptFile& script, const ScriptFile& common, const Family& family);
// `export`: the Flatpak apps the machine holds, read without sudo.
Command flatpak_apps_query();  // ID, origin, name shown, tab-separated; one app a line
// `apply`: the apps installed, and the apps Flathub has, one ID a line.
PackageQuery flatpak_installed_query();
PackageQuery flathub_known_query();
// The remotes flatpak knows, one name a line: whether Flathub is one.
PackageQuery flatpak_remotes_query();
// `undo`: each app installed with its runtime, tab-separated; the apps and
// the runtimes no other app uses, uninstalled as the person.
Command flatpak_runtimes_query();
Command flatpak_uninstall(const std::vector<std::string>& refs);
// RPM Fusion's release package of `repository` ("free" or "nonfree") for the
// running Fedora release, which only the shell's $(rpm -E %fedora) knows:
// the family's install words before its address.
Command rpmfusion_release_install(const Family& family, std::string_view repository);

}  // namespace actions
