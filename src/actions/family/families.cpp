#include "actions/family/families.h"

#include <algorithm>
#include <cctype>

#include "actions/family/added_by_family.h"
#include "actions/family/addresses.h"
#include "actions/family/removal_plan.h"
#include "host/base/probe.h"
#include "host/failure.h"
#include "host/system_state.h"
#include "text/removal_texts.h"
#include "text/tool_text.h"

namespace actions {

namespace {

constexpr PackageLock pacman_lock{"/var/lib/pacman/db.lck", "pacman"};

constexpr std::string_view akmods_secure_boot_note =
    "Secure Boot is on: the NVIDIA module loads only after the akmods key is enrolled: after "
    "the install run \"sudo mokutil --import /etc/pki/akmods/certs/public_key.der\" and enroll "
    "the key at the next boot.";

// apt-cache translates "Candidate:".
Command apt_policy() {
    return program_in_c_locale({"apt-cache", "policy"});
}

// apt-get's simulation as a user: its "Inst" lines are not translated, but
// the rest is, and LC_ALL=C keeps it all one language.
Command apt_simulation() {
    return program_in_c_locale({"apt-get", "-s", "install"});
}

// "^/(usr/)?s?bin/(a|b)$": every command in one pattern, each character
// that is not plainly a letter, a digit, "_" or "-" escaped for Perl.
std::vector<std::string> apt_file_words(const std::vector<std::string>& commands) {
    std::string pattern = "^/(usr/)?s?bin/(";
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (i > 0) pattern += '|';
        for (char c : commands[i]) {
            if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '_' && c != '-')
                pattern += '\\';
            pattern += c;
        }
    }
    return {"-x", pattern + ")$"};
}

std::vector<std::string> usr_bin_paths(const std::vector<std::string>& commands) {
    std::vector<std::string> paths;
    for (const auto& command : commands)
        paths.push_back("/usr/bin/" + command);
    return paths;
}

Command dnf_provides() {
    return program_in_c_locale({"dnf", "-C", "provides"});
}

// rpm-ostree asks nothing, so no -y (which older releases refuse). A package
// already layered (--idempotent) or already in the image (--allow-inactive)
// is no failure: a second run of the tool goes through like the first.
Family image_based_fedora(Family family) {
    family.word = "fedora-atomic";
    family.described = "image-based Fedora (rpm-ostree)";
    family.probes = {"rpm-ostree"};
    family.image_based = true;
    family.install = program({"sudo", "rpm-ostree", "install", "--idempotent", "--allow-inactive"});
    family.upgrade = program({"sudo", "rpm-ostree", "upgrade"});
    family.after_install_note = {"The changes take effect after a reboot (rpm-ostree).",
                                 "The changes would take effect after a reboot (rpm-ostree)."};
    family.asking_driver_install = family.install;
    family.added_packages = layered_packages;
    // rpm-ostree has no such question: its install finds out.
    family.known_packages = std::nullopt;
    family.pulled_in = std::nullopt;
    family.plan_removal = layered_removal;
    family.remove = program({"sudo", "rpm-ostree", "uninstall"});
    return family;
}

}  // namespace

const Family arch{
    .word = "arch",
    .described = "Arch-like machine (pacman)",
    .menu_file = "data/prompts/arch.txt",
    .probes = {"pacman"},
    .names = &text::arch_names,
    .install = program({"sudo", "pacman", "-S", "--noconfirm"}),
    .upgrade = program({"sudo", "pacman", "-Syu", "--noconfirm"}),
    .admin_group = "wheel",
    .admin_group_needs_visudo = true,
    .lock = pacman_lock,
    .secure_boot_note =
        "Secure Boot is on: the NVIDIA module loads only when you sign it with a "
        "key you enroll, or use a signed kernel setup (see \"Secure Boot\" in "
        "the Arch Wiki).",
    .drivers = {{"nvidia", {"nvidia"}},
                {"amd", {"mesa", "vulkan-radeon"}},
                {"intel", {"intel-media-driver", "libva-intel-driver"}, true}},
    .explicit_packages = {program({"pacman", "-Qqen"}), false, text::names_in, true},
    .added_packages = arch_added_packages,
    .aur_packages = PackageQuery{program({"pacman", "-Qqem"}), false, text::names_in, true},
    .installed_packages = {program({"pacman", "-Qq"}), false, text::names_in, true},
    .known_packages = PackageQuery{program({"pacman", "-Slq"}), false, text::names_in, true},
    .list_install = program({"sudo", "pacman", "-S", "--needed", "--noconfirm"}),
    // -p only prints the targets: it needs neither root nor the lock.
    .pulled_in = PackageQuery{program({"pacman", "-Sp", "--print-format", "%n"}), true},
    .plan_removal = arch_removal,
    .remove = program({"sudo", "pacman", "-Rs", "--noconfirm"}),
    .tool_log = "/var/log/pacman.log",
    .removed_since = text::pacman_removed_since,
    .owned_files = {program({"pacman", "-Ql"}), text::files_in_pacman_list},
    .microcode = {"intel-ucode", "amd-ucode"},
    .appstream = {"/usr/share/swcatalog/xml", "", ".xml.gz", text::add_xml_components},
    // --machinereadable: the same words in every language.
    .command_owners =
        CommandOwnerQuery{program({"pacman", "-F", "--machinereadable"}), usr_bin_paths,
                          text::owners_in_pacman_files, "/var/lib/pacman/sync", ".files", true},
};
const Family debian{
    .word = "debian",
    .described = "Debian-like machine (apt)",
    .menu_file = "data/prompts/debian.txt",
    .probes = {"apt"},
    .names = &text::debian_names,
    .install = program({"sudo", "apt", "install", "-y"}),
    .upgrade = shell_line("sudo apt update && sudo apt upgrade -y"),
    .admin_group = "sudo",
    .secure_boot_note =
        "Secure Boot is on: the NVIDIA module loads only after DKMS's key is "
        "enrolled: after the install run \"sudo mokutil --import "
        "/var/lib/dkms/mok.pub\" and enroll the key at the next boot.",
    .drivers = {{"nvidia", {"nvidia-driver"}},
                {"amd", {"mesa-vulkan-drivers", "mesa-va-drivers"}},
                {"intel", {"mesa-va-drivers", "intel-media-va-driver"}}},
    .explicit_packages = {program({"apt-mark", "showmanual"})},
    .added_packages = debian_added_packages,
    .installed_packages = {program({"dpkg-query", "-W",
                                    "-f=${db:Status-Abbrev} ${Package}:${Architecture}\\n"}),
                           false, text::installed_in_dpkg_status},
    .known_packages = PackageQuery{apt_policy(), true, text::known_in_apt_policy},
    .pulled_in = PackageQuery{apt_simulation(), true, text::installs_in_apt_simulation},
    .plan_removal = debian_removal,
    .remove = program({"sudo", "apt-get", "remove", "-y"}),
    .tool_log = "/var/log/dpkg.log",
    .removed_since = text::dpkg_removed_since,
    // One query for every name, each package's name before its files.
    .owned_files = {program({"dpkg-query", "-W", "-f=${Package}\\n${db-fsys:Files}"}),
                    text::files_in_dpkg_list},
    .microcode = {"intel-microcode", "amd64-microcode"},
    .appstream = {"/var/lib/apt/lists", "_dep11_Components-", ".yml.gz",
                  text::add_dep11_components},
    .command_owners =
        CommandOwnerQuery{program({"apt-file", "search"}), apt_file_words, text::owners_in_apt_file,
                          "/var/lib/apt/lists", "Contents-", true},
};
// A machine with only yum still gets dnf commands: yum's successor answers to both.
const Family fedora{
    .word = "fedora",
    .described = "Fedora-like machine (dnf)",
    .menu_file = "data/prompts/fedora.txt",
    .probes = {"dnf", "yum"},
    .names = &text::rpm_names,
    .install = program({"sudo", "dnf", "install", "-y"}),
    .upgrade = program({"sudo", "dnf", "upgrade", "-y"}),
    .admin_group = "wheel",
    .lock = {"/var/lib/rpm/.rpm.lock", ""},
    .secure_boot_note = akmods_secure_boot_note,
    .drivers = {{"nvidia", {"akmod-nvidia"}},
                {"amd", {"mesa-va-drivers", "mesa-dri-drivers"}},
                {"intel", {"intel-media-driver"}}},
    .asking_driver_install = program({"sudo", "dnf", "install"}),
    // dnf 4 ends each name with a line break of its own, dnf 5 prints exactly
    // the format: a blank after each serves both.
    .explicit_packages = {program(
        {"dnf", "repoquery", "--userinstalled", "--queryformat", "%{name} "})},
    .added_packages = fedora_added_packages,
    .installed_packages = {program({"rpm", "-qa", "--qf", "%{NAME}\\n"})},
    .known_packages =
        PackageQuery{program({"dnf", "repoquery", "--queryformat", "%{name} "}), true},
    // No pulled_in: dnf 4 refuses "install --assumeno" to a user, and a
    // recursive repoquery names every provider of each requirement, not the
    // one the install would take.
    .plan_removal = fedora_removal,
    .remove = program({"sudo", "dnf", "remove", "-y"}),
    // `rpm -ql` of several names does not say whose each file is.
    .owned_files = {program({"rpm", "-q", "--qf", "[%{NAME}\\t%{FILENAMES}\\n]"}),
                    text::files_in_rpm_list},
    .microcode = {"microcode_ctl", "amd-ucode-firmware"},
    .appstream = {"/usr/share/swcatalog/xml", "", ".xml.gz", text::add_xml_components},
    // -C: only what dnf has in its cache, never a download; where it has
    // none it fails, and the question is taken for unanswered.
    .command_owners =
        CommandOwnerQuery{dnf_provides(), usr_bin_paths, text::owners_in_dnf_provides},
};
const Family fedora_atomic = image_based_fedora(fedora);

// Where no package tool is found the command line still says what it would
// run, in the words it always used.
const Family& command_line_fallback = fedora;

const std::array<Driver, 3> drivers{{
    {"NVIDIA", "nvidia", "akmod-nvidia", true},
    {"AMD", "amd", "mesa-dri-drivers"},
    {"Intel", "intel", "intel-media-driver"},
}};

namespace {

// The one detection order. An image-based Fedora carries dnf too, so its row
// comes before Fedora's; an Arch machine may carry apt, so pacman comes first.
constexpr const Family* detection_order[]{&arch, &debian, &fedora_atomic, &fedora};

// Whether the machine is this family: one of its tools is on PATH, and for an
// image-based row the system is one. The tool is looked for first, so that
// only a machine carrying rpm-ostree has its system files read.
bool is_family(const Family& family) {
    for (auto tool : family.probes) {
        if (host::on_path(tool)) return !family.image_based || host::image_based_system();
    }
    return false;
}

// What the runner does around a command of the family's package tool.
Command around(Command command, const Family& family) {
    command.lock = family.lock;
    command.note = family.after_install_note;
    return command;
}

}  // namespace

bool found_nothing(const PackageQuery& query, int status, std::string_view output) {
    return (status == 0 || (status == 1 && query.none_on_status_1)) &&
           text::trimmed(output).empty();
}

std::span<const Family* const> families() {
    return detection_order;
}

const Family* detect_family() {
    for (const Family* family : detection_order) {
        if (is_family(*family)) return family;
    }
    return nullptr;
}

const Family* family_named(std::string_view word) {
    for (const Family* family : detection_order) {
        if (family->word == word) return family;
    }
    return nullptr;
}

std::vector<std::string_view> family_words() {
    std::vector<std::string_view> words;
    for (const Family* family : detection_order)
        words.push_back(family->word);
    std::sort(words.begin(), words.end());
    return words;
}

std::vector<std::string_view> family_probes() {
    std::vector<std::string_view> probes;
    for (const Family* family : detection_order) {
        for (auto tool : family->probes) {
            if (std::find(probes.begin(), probes.end(), tool) == probes.end())
                probes.push_back(tool);
        }
    }
    return probes;
}

Command install_command(const Family& family, const std::vector<std::string>& packages) {
    return around(with_words(family.install, packages), family);
}

Command list_install_command(const Family& family, const std::vector<std::string>& packages) {
    return around(with_words(family.list_install.value_or(family.install), packages), family);
}

Command remove_command(const Family& family, const std::vector<std::string>& packages) {
    return around(with_words(family.remove, packages), family);
}

Command upgrade_command(const Family& family) {
    return around(family.upgrade, family);
}

Command asking_driver_command(const Family& family, const Driver& driver) {
    return around(with_words(*family.asking_driver_install, {driver.command_line_package}), family);
}

const Driver* find_driver(std::string_view word) {
    for (const auto& driver : drivers) {
        if (driver.word == word) return &driver;
    }
    return nullptr;
}

const DriverPackages& driver_packages(const Family& family, const Driver& driver) {
    for (const auto& packages : family.drivers) {
        if (packages.driver == driver.word) return packages;
    }
    throw Failure("the family \"" + std::string(family.word) + "\" names no " +
                  std::string(driver.vendor) + " driver");
}

std::vector<std::string_view> driver_vendors() {
    std::vector<std::string_view> vendors;
    for (const auto& driver : drivers)
        vendors.push_back(driver.vendor);
    return vendors;
}

Command rpmfusion_release_install(const Family& family, std::string_view repository) {
    std::string line = shell_text(family.install) + " ";
    line += rpmfusion_address;
    line += "/";
    line += repository;
    line += "/fedora/rpmfusion-";
    line += repository;
    line += "-release-$(rpm -E %fedora).noarch.rpm";
    return around(shell_line(std::move(line)), family);
}

}  // namespace actions
