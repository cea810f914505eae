#include "actions/families.h"

#include "host/addresses.h"
#include "host/probe.h"

namespace actions {

const Family arch{FamilyId::arch,
                  "arch",
                  "data/prompts/arch.txt",
                  {"pacman"},
                  program({"sudo", "pacman", "-S", "--noconfirm"}),
                  program({"sudo", "pacman", "-Syu", "--noconfirm"}),
                  "wheel",
                  program({"sudo", "pacman", "-S", "--noconfirm", "flatpak"}),
                  std::nullopt,
                  program({"pacman", "-Qqen"})};
const Family debian{FamilyId::debian,
                    "debian",
                    "data/prompts/debian.txt",
                    {"apt"},
                    program({"sudo", "apt", "install", "-y"}),
                    shell_line("sudo apt update && sudo apt upgrade -y"),
                    "sudo",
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
                    program({"sudo", "dnf", "install", "flatpak", "-y"}),
                    program({"sudo", "dnf", "install"}),
                    // dnf 4 ends each name with a line break of its own, dnf 5
                    // prints exactly the format: a blank after each serves both.
                    program({"dnf", "repoquery", "--userinstalled", "--queryformat",
                             "%{name} "})};

const std::array<Driver, 3> drivers{{
    {"NVIDIA", "nvidia", {{{"nvidia"}, {"nvidia-driver"}, {"akmod-nvidia"}}}, "akmod-nvidia"},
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

const Family* find_family(const ProbeOrder& order) {
    for (const Family* family : order) {
        for (auto tool : family->probes) {
            if (host::on_path(tool)) return family;
        }
    }
    return nullptr;
}

const Family* detect_distro() {
    return find_family(detection_order);
}

const Family& command_line_family(const ProbeOrder& order) {
    const Family* family = find_family(order);
    return family != nullptr ? *family : fedora;
}

Command install_command(const Family& family, const std::vector<std::string>& packages) {
    return with_words(family.install, packages);
}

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

Command flathub_registration() {
    return program({"flatpak", "remote-add", "--if-not-exists", "flathub",
                    std::string(host::flathub_repo_address)});
}

Command flatpak_update() {
    return program({"flatpak", "update", "-y"});
}

Command yay_upgrade() {
    return program({"yay", "--noconfirm"});
}

Command yay_install(const std::vector<std::string>& packages) {
    return with_words(program({"yay", "-S", "--noconfirm"}), packages);
}

std::vector<Command> yay_bootstrap_before_build() {
    return {program({"sudo", "pacman", "-S", "git", "base-devel", "--noconfirm"}),
            program({"git", "clone", std::string(host::aur_address) + "/yay.git"})};
}

Command yay_build() {
    return program({"makepkg", "-si", "--noconfirm"});
}

Command flatpak_install(const std::vector<std::string>& ids) {
    return with_words(program({"flatpak", "install", "-y", "flathub"}), ids);
}

Command flatpak_install_by_id(const std::vector<std::string>& ids) {
    auto command = with_words(program({"flatpak", "install", "flathub"}), ids);
    command.words.emplace_back("-y");
    return command;
}

Command script_run(const std::string& path) {
    return program({"bash", path});
}

Command aur_packages_query() {
    return program({"pacman", "-Qqem"});
}

Command flatpak_apps_query() {
    return program({"flatpak", "list", "--app", "--columns=application,name"});
}

Command rpmfusion_release_install(std::string_view repository) {
    std::string line = "sudo dnf install ";
    line += host::rpmfusion_address;
    line += "/";
    line += repository;
    line += "/fedora/rpmfusion-";
    line += repository;
    line += "-release-$(rpm -E %fedora).noarch.rpm -y";
    return shell_line(std::move(line));
}

}  // namespace actions
