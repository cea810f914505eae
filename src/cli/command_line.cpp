#include "cli/command_line.h"

#include "host/failure.h"
#include "host/flathub.h"
#include "host/output.h"
#include "host/probe.h"
#include "host/run.h"
#include "menu/menu.h"

namespace cli {
namespace {

Command message(std::string text) {
    return {Request::message, {}, std::move(text)};
}

const char* driver_command(const std::string& driver) {
    if (driver == "nvidia") return "sudo dnf install akmod-nvidia";
    if (driver == "amd") return "sudo dnf install mesa-dri-drivers";
    if (driver == "intel") return "sudo dnf install intel-media-driver";
    return nullptr;
}

// Keeps the first failure: later commands still run, but the run's status
// reports what went wrong first.
class Status {
  public:
    void add(int status) {
        if (first_failure_ == 0) first_failure_ = status;
    }
    int value() const { return first_failure_; }

  private:
    int first_failure_ = 0;
};

int install_flatpaks_from_command_line(const std::vector<std::string>& ids) {
    Status status;
    if (!host::on_path("flatpak")) {
        host::say("Flatpak is not installed. Install Flatpak? (y/n)");
        auto answer = host::read_input_line();
        if (!answer) throw Failure("setup: end of input while waiting for the answer y or n");
        if (*answer != "y") {
            host::say("Exiting...");
            return 0;
        }
        status.add(host::run_shell("sudo dnf install flatpak -y"));
        status.add(host::register_flathub());
    }
    if (ids.empty()) {
        host::say("No packages specified for flatpak install.");
        return status.value();
    }
    std::vector<std::string> arguments{"install", "flathub"};
    arguments.insert(arguments.end(), ids.begin(), ids.end());
    arguments.emplace_back("-y");
    status.add(host::run_args("flatpak", arguments));
    return status.value();
}

}  // namespace

Command classify_arguments(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return {};
    if (arguments.size() < 2 || arguments[0] != "install") {
        return message("Unknown command or missing arguments.");
    }
    const std::string& option = arguments[1];
    std::vector<std::string> rest(arguments.begin() + 2, arguments.end());
    if (option == "--system") {
        if (rest.empty()) return message("No packages specified for system install.");
        return {Request::install_system, std::move(rest), {}};
    }
    if (option == "--flatpak") return {Request::install_flatpak, std::move(rest), {}};
    if (option == "--drivers" && !rest.empty()) {
        // Words after the driver's name are ignored.
        const char* line = driver_command(rest.front());
        if (line == nullptr) return message("Unknown driver specified.");
        return {Request::install_drivers, {}, line};
    }
    return message("Invalid install option or missing arguments.");
}

int handle_arguments(const std::vector<std::string>& arguments) {
    auto command = classify_arguments(arguments);
    switch (command.request) {
        case Request::menu:
            menu::menu();
            return 0;
        case Request::message:
            host::say(command.text);
            return 0;
        case Request::install_system: {
            std::vector<std::string> words{"dnf", "install", "-y"};
            words.insert(words.end(), command.words.begin(), command.words.end());
            return host::run_args("sudo", words);
        }
        case Request::install_flatpak:
            return install_flatpaks_from_command_line(command.words);
        case Request::install_drivers:
            return host::run_shell(command.text);
    }
    return 0;
}

}  // namespace cli
