/*
 * Holds the command table of each family and the functions that choose a row and complete its
 * commands. A caller finds a row through a probe order, then passes it to a builder that adds
 * package names or a repository to the row's words. The functions only build commands and run
 * none, though probing does look at the machine. Lookups return pointers or references to constant
 * globals, so callers own nothing and must expect null where a pointer is returned. The rows are
 * filled by position, so a field added to or moved in Family has to be matched in every row.
 */
#include "actions/families.h"

#include "host/addresses.h"
#include "host/base/probe.h"
#include "host/system_state.h"

namespace actions {

// The lock names an owner, so the presence of db.lck counts as the lock. The three empty values
// are RPM Fusion's two words and the note after an install. The last query lists explicitly
// installed packages from the sync repositories only; aur_packages_query covers the others, so the
// two lists do not overlap.
const Family arch{FamilyId::arch,
                  "arch",
                  "data/prompts/arch.txt",
                  {"pacman"},
                  program({"sudo", "pacman", "-S", "--noconfirm"}),
                  program({"sudo", "pacman", "-Syu", "--noconfirm"}),
                  "wheel",
                  {"/var/lib/pacman/db.lck", "pacman"},
                  false,
                  {},
                  {},
                  {},
                  "Secure Boot is on: the NVIDIA module loads only when you sign it with a key "
                  "you enroll, or use a signed kernel setup (see \"Secure Boot\" in the Arch "
                  "Wiki).",
                  program({"sudo", "pacman", "-S", "--noconfirm", "flatpak"}),
                  std::nullopt,
                  program({"pacman", "-Qqen"})};
// The upgrade needs a shell for its "&&", which skips the upgrade when the update fails; the other
// commands are plain argument words. With no asking_driver_install, a driver install takes the
// packages from the Debian slot of `drivers`.
const Family debian{FamilyId::debian,
                    "debian",
                    "data/prompts/debian.txt",
                    {"apt"},
                    program({"sudo", "apt", "install", "-y"}),
                    shell_line("sudo apt update && sudo apt upgrade -y"),
                    "sudo",
                    {},
                    false,
                    {},
                    {},
                    {},
                    "Secure Boot is on: the NVIDIA module loads only after DKMS's key is "
                    "enrolled: after the install run \"sudo mokutil --import "
                    "/var/lib/dkms/mok.pub\" and enroll the key at the next boot.",
                    program({"sudo", "apt", "install", "-y", "flatpak"}),
                    std::nullopt,
                    program({"apt-mark", "showmanual"})};
// A machine with only yum still gets dnf commands: yum's successor answers to both.
const Family fedora{FamilyId::fedora,
                    "fedora",
                    "data/prompts/fedora.txt",
                    {"dnf", "yum"},
                    program({"sudo", "dnf", "install", "-y"}),
                    program({"sudo", "dnf", "upgrade", "-y"}),
                    "wheel",
                    {"/var/lib/rpm/.rpm.lock", ""},
                    false,
                    "sudo dnf install ",
                    " -y",
                    {},
                    "Secure Boot is on: the NVIDIA module loads only after the akmods key is "
                    "enrolled: after the install run \"sudo mokutil --import "
                    "/etc/pki/akmods/certs/public_key.der\" and enroll the key at the next boot.",
                    program({"sudo", "dnf", "install", "flatpak", "-y"}),
                    program({"sudo", "dnf", "install"}),
                    // dnf 4 ends each name with a line break of its own, dnf 5
                    // prints exactly the format: a blank after each serves both.
                    program({"dnf", "repoquery", "--userinstalled", "--queryformat", "%{name} "})};
// rpm-ostree asks nothing, so no -y (which older releases refuse). A package
// already layered (--idempotent) or already in the image (--allow-inactive)
// is no failure: a second run of the tool goes through like the first.
const Family fedora_atomic{
    FamilyId::fedora,
    "fedora",
    "data/prompts/fedora.txt",
    {"rpm-ostree"},
    program({"sudo", "rpm-ostree", "install", "--idempotent", "--allow-inactive"}),
    program({"sudo", "rpm-ostree", "upgrade"}),
    "wheel",
    {"/var/lib/rpm/.rpm.lock", ""},
    true,
    "sudo rpm-ostree install --idempotent ",
    "",
    "The changes take effect after a reboot (rpm-ostree).",
    "Secure Boot is on: the NVIDIA module loads only after the akmods key is "
    "enrolled: after the install run \"sudo mokutil --import "
    "/etc/pki/akmods/certs/public_key.der\" and enroll the key at the next boot.",
    program({"sudo", "rpm-ostree", "install", "--idempotent", "--allow-inactive", "flatpak"}),
    program({"sudo", "rpm-ostree", "install", "--idempotent", "--allow-inactive"}),
    program({"dnf", "repoquery", "--userinstalled", "--queryformat", "%{name} "})};

// The inner lists are indexed by FamilyId, so their order is arch, debian, fedora: AMD on Debian
// is slot 1, "mesa-vulkan-drivers" and "mesa-va-drivers". Reordering the enum would silently give
// families each other's packages. Intel's empty first slot means that the person chooses, so it
// must not be installed as it stands. Rows that leave out the last value have kernel_module false.
const std::array<Driver, 3> drivers{{
    {"NVIDIA", "nvidia", {{{"nvidia"}, {"nvidia-driver"}, {"akmod-nvidia"}}}, "akmod-nvidia", true},
    {"AMD",
     "amd",
     {{{"mesa", "vulkan-radeon"},
       {"mesa-vulkan-drivers", "mesa-va-drivers"},
       {"mesa-va-drivers", "mesa-dri-drivers"}}},
     "mesa-dri-drivers"},
    {"Intel",
     "intel",
     {{{}, {"mesa-va-drivers", "intel-media-va-driver"}, {"intel-media-driver"}}},
     "intel-media-driver"},
}};

namespace {

// Whether the machine is this family: one of its tools is on PATH, and for an
// image-based row the system is one. The tool is looked for first, so that
// only a machine carrying rpm-ostree has its system files read.
bool is_family(const Family& family) {
    for (auto tool : family.probes) {
        // The first tool found settles the answer and later probes are not tried. For
        // fedora_atomic, rpm-ostree on PATH is not enough: on a system that is not image-based
        // this returns false, and the search can go on to the plain fedora row.
        if (host::on_path(tool)) return !family.image_based || host::image_based_system();
    }
    return false;
}

}  // namespace

// The order decides when several tools are present. A machine with both pacman and apt is arch by
// detection_order but debian by bootstrap_order.
const Family* find_family(const ProbeOrder& order) {
    for (const Family* family : order) {
        if (is_family(*family)) return family;
    }
    return nullptr;
}

const Family* detect_distro() {
    return find_family(detection_order);
}

// Falls back to the plain row without probing for dnf, so the result does not prove that the
// machine is Fedora.
const Family& fedora_flavour() {
    return is_family(fedora_atomic) ? fedora_atomic : fedora;
}

// Unlike find_family this has an answer even when no tool is found, so callers need no null check
// but cannot tell the fallback from a real match.
const Family& command_line_family(const ProbeOrder& order) {
    const Family* family = find_family(order);
    return family != nullptr ? *family : fedora;
}

// For debian with "git" and "curl" this gives sudo apt install -y git curl.
Command install_command(const Family& family, const std::vector<std::string>& packages) {
    return with_words(family.install, packages);
}

// The match is exact, including case: "nvidia" finds the first row, while "NVIDIA", the vendor's
// spelling, gives null.
const Driver* find_driver(std::string_view word) {
    for (const auto& driver : drivers) {
        if (driver.word == word) return &driver;
    }
    return nullptr;
}

std::vector<std::string_view> driver_vendors() {
    std::vector<std::string_view> vendors;
    for (const auto& driver : drivers)
        vendors.push_back(driver.vendor);
    return vendors;
}

// With --if-not-exists a second run succeeds when the remote is already there, so no check is
// needed beforehand.
Command flathub_registration() {
    return program({"flatpak", "remote-add", "--if-not-exists", "flathub",
                    std::string(host::flathub_repo_address)});
}

Command flatpak_update() {
    return program({"flatpak", "update", "-y"});
}

// Without an operation, yay upgrades the whole system, repository and AUR packages alike.
Command yay_upgrade() {
    return program({"yay", "--noconfirm"});
}

Command yay_install(const std::vector<std::string>& packages) {
    return with_words(program({"yay", "-S", "--noconfirm"}), packages);
}

// The order matters: git has to be installed before the clone can run, and base-devel supplies the
// tools that makepkg needs. yay_build comes after both, inside the cloned folder.
std::vector<Command> yay_bootstrap_before_build() {
    return {program({"sudo", "pacman", "-S", "git", "base-devel", "--noconfirm"}),
            program({"git", "clone", std::string(host::aur_address) + "/yay.git"})};
}

// No sudo here, because makepkg refuses to run as root. -s installs missing dependencies and -i
// installs the package once it is built.
Command yay_build() {
    return program({"makepkg", "-si", "--noconfirm"});
}

Command flatpak_install(const std::vector<std::string>& ids) {
    return with_words(program({"flatpak", "install", "-y", "flathub"}), ids);
}

Command flatpak_install_by_id(const std::vector<std::string>& ids) {
    // The IDs go in before -y is appended, so the words read flatpak install flathub ID -y.
    auto command = with_words(program({"flatpak", "install", "flathub"}), ids);
    command.words.emplace_back("-y");
    return command;
}

Command script_run(const std::string& path, const Family* family) {
    auto command = program({"bash", path});
    // The bare name, without "=", asks for the variable to be removed, so the script does not
    // inherit a stale value. With the debian row it becomes SETUP_FAMILY=debian.
    std::string family_word = "SETUP_FAMILY";
    if (family != nullptr) family_word += "=" + std::string(family->name);
    command.environment.push_back(family_word);
    command.previews = true;
    return command;
}

// -m limits the list to packages found in no sync database, and -e to those installed explicitly,
// which leaves out their dependencies.
Command aur_packages_query() {
    return program({"pacman", "-Qqem"});
}

Command flatpak_apps_query() {
    return program({"flatpak", "list", "--app", "--columns=application,name"});
}

// Only the Fedora rows set the words before the address, so other rows would give a line without a
// command. The parts are joined with no separators, which is why those words end in a blank and "
// -y" begins with one. For "free" the file name starts with rpmfusion-free-release-.
Command rpmfusion_release_install(const Family& family, std::string_view repository) {
    std::string line(family.release_install_before);
    line += host::rpmfusion_address;
    line += "/";
    line += repository;
    line += "/fedora/rpmfusion-";
    line += repository;
    line += "-release-$(rpm -E %fedora).noarch.rpm";
    line += family.release_install_after;
    // Has to be a shell line: as a plain argument word, $(rpm -E %fedora) would reach the package
    // tool unexpanded.
    return shell_line(std::move(line));
}

}  // namespace actions
