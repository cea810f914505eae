#include <string>
#include <vector>

#include "actions/family/addresses.h"
#include "actions/family/families.h"

// The commands of the tools every family shares: Flatpak, the AUR's yay and
// the install scripts' bash.
namespace actions {

Command flathub_registration() {
    return program(
        {"flatpak", "remote-add", "--if-not-exists", "flathub", std::string(flathub_repo_address)});
}

Command flatpak_update() {
    return program({"flatpak", "update", "-y"});
}

// yay runs pacman.
Command yay_upgrade() {
    auto command = program({"yay", "--noconfirm"});
    command.lock = arch.lock;
    return command;
}

Command yay_install(const std::vector<std::string>& packages) {
    auto command = with_words(program({"yay", "-S", "--noconfirm"}), packages);
    command.lock = arch.lock;
    return command;
}

Command yay_list_install(const std::vector<std::string>& packages) {
    auto command = with_words(program({"yay", "-S", "--needed", "--noconfirm"}), packages);
    command.lock = arch.lock;
    return command;
}

std::vector<Command> yay_bootstrap_before_build() {
    auto build_tools = program({"sudo", "pacman", "-S", "git", "base-devel", "--noconfirm"});
    build_tools.lock = arch.lock;
    return {build_tools, program({"git", "clone", std::string(aur_address) + "/yay.git"})};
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

namespace {

// Where bash finds `file`: its path, or the descriptor it is handed on.
std::string place_of(const ScriptFile& file, int descriptor, Command& command) {
    if (!file.path.empty()) return file.path;
    command.handed.push_back({descriptor, file.name, file.text});
    return "/dev/fd/" + std::to_string(descriptor);
}

}  // namespace

Command script_run(const ScriptFile& script, const ScriptFile& common, const Family& family) {
    auto command = program({"bash"});
    command.words.push_back(place_of(script, 3, command));
    command.environment.push_back("SETUP_FAMILY=" + std::string(family.word));
    command.environment.push_back("SETUP_COMMON=" + place_of(common, 4, command));
    // The script's messages name it, not the descriptor it is read from.
    command.environment.push_back(script.path.empty() ? "SETUP_SCRIPT_NAME=" + script.name
                                                      : "SETUP_SCRIPT_NAME");
    // Only the shipped scripts are known to preview: the person's own would
    // do for real whatever it does, so a dry run does not start it, and a
    // preview switch from the tool's environment never reaches it.
    command.previews = script.path.empty();
    if (!command.previews) command.environment.emplace_back("SETUP_DRY_RUN");
    command.calls_sudo = true;
    return command;
}

PackageQuery flatpak_installed_query() {
    return {program({"flatpak", "list", "--app", "--columns=application"})};
}

PackageQuery flathub_known_query() {
    return {program({"flatpak", "remote-ls", "flathub", "--app", "--columns=application"})};
}

PackageQuery flatpak_remotes_query() {
    return {program({"flatpak", "remotes", "--columns=name"})};
}

Command flatpak_runtimes_query() {
    return program({"flatpak", "list", "--app", "--columns=application,runtime"});
}

Command flatpak_uninstall(const std::vector<std::string>& refs) {
    return with_words(program({"flatpak", "uninstall", "-y"}), refs);
}

Command flatpak_apps_query() {
    return program({"flatpak", "list", "--app", "--columns=application,origin,name"});
}

}  // namespace actions
