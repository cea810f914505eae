#include <cerrno>
#include <cstring>

#include "actions/actions.h"
#include "actions/ask.h"
#include "actions/families.h"
#include "actions/run_command.h"
#include "catalogue/words.h"
#include "host/addresses.h"
#include "host/data_root.h"
#include "host/failure.h"
#include "host/output.h"
#include "host/probe.h"
#include "host/run.h"

namespace actions {
namespace {

std::vector<std::string> with_words(std::vector<std::string> arguments, std::string_view entry) {
    for (auto& word : catalogue::split_words(entry))
        arguments.push_back(std::move(word));
    return arguments;
}

void bootstrap_yay() {
    run_line("sudo pacman -S git base-devel --noconfirm");
    run_line(std::string("git clone ") + host::aur_address + "/yay.git");
    // The clone may have failed, but a yay folder left from an earlier try is
    // as good: build whatever is there.
    if (!host::change_directory("yay")) {
        throw Failure(std::string("cannot enter the folder yay: ") + std::strerror(errno));
    }
    run_line("makepkg -si --noconfirm");
}

}  // namespace

void install_programs(const std::vector<std::string>& selection) {
    const Family* family = find_family(detection_order);
    if (family == nullptr) return;
    // One command a package, so that one that fails holds back none of the others.
    for (const auto& entry : selection)
        run_sudo(with_words(install_arguments(*family, {}), entry));
}

int install_system_packages(const std::vector<std::string>& names) {
    return run_sudo(install_arguments(fedora, names));
}

void install_aur(const std::vector<std::string>& selection) {
    if (!host::on_path("yay")) {
        if (ask_yes("Yay is not installed. Do you want to install it?")) {
            bootstrap_yay();
        } else {
            host::say("Yay installation aborted.");
        }
        return;
    }
    for (const auto& entry : selection)
        host::run_args("yay", with_words({"-S", "--noconfirm"}, entry));
}

void install_other(const std::vector<std::string>& selection) {
    for (const auto& entry : selection)
        host::run_args("bash", {host::data_root() + "data/scripts/" + entry + ".sh"});
}

}  // namespace actions
