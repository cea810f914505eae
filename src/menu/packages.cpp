#include <cstring>

#include "host/addresses.h"
#include "host/data_root.h"
#include "host/failure.h"
#include "host/output.h"
#include "host/probe.h"
#include "host/run.h"
#include "host/split.h"
#include "menu/actions.h"
#include "menu/prompt.h"

namespace menu {
namespace {

std::vector<std::string> with_words(std::vector<std::string> arguments, std::string_view entry) {
    for (auto& word : host::split_words(entry))
        arguments.push_back(std::move(word));
    return arguments;
}

// The package manager's install words for the family, before the package's own.
std::vector<std::string> install_words(const std::string& family) {
    if (family == "arch") return {"pacman", "-S", "--noconfirm"};
    if (family == "debian") return {"apt", "install", "-y"};
    if (family == "fedora") return {"dnf", "install", "-y"};
    return {};
}

void bootstrap_yay() {
    host::run_shell("sudo pacman -S git base-devel --noconfirm");
    host::run_shell(std::string("git clone ") + host::aur_address + "/yay.git");
    // The clone may have failed, but a yay folder left from an earlier try is
    // as good: build whatever is there.
    if (!host::change_directory("yay")) {
        throw Failure(std::string("setup: cannot enter the folder yay: ") + std::strerror(errno));
    }
    host::run_shell("makepkg -si --noconfirm");
}

}  // namespace

void install_programs(const std::vector<std::string>& selection) {
    auto prefix = install_words(host::detect_distro());
    if (prefix.empty()) return;
    // One command a package, so that one that fails holds back none of the others.
    for (const auto& entry : selection)
        host::run_args("sudo", with_words(prefix, entry));
}

void install_aur(const std::vector<std::string>& selection) {
    if (!host::on_path("yay")) {
        if (prompt_one("Yay is not installed. Do you want to install it?", {"Yes", "No"}) ==
            "Yes") {
            bootstrap_yay();
        } else {
            host::say("Yay installation aborted.");
        }
        return;
    }
    for (const auto& entry : selection) {
        host::run_args("yay", with_words({"-S", "--noconfirm"}, entry));
    }
}

void install_other(const std::vector<std::string>& selection) {
    for (const auto& entry : selection) {
        host::run_args("bash", {host::data_root() + "data/scripts/" + entry + ".sh"});
    }
}

}  // namespace menu
