#include "cli/command_line.h"

#include "actions/actions.h"
#include "cli/usage.h"
#include "host/output.h"
#include "menu/menu.h"

namespace cli {
namespace {

Command message(std::string text) {
    return {Request::message, {}, nullptr, std::move(text)};
}

}  // namespace

Command classify_arguments(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return {};
    if (arguments[0] == "-h" || arguments[0] == "--help") return message(usage_text());
    if (arguments[0] == "--version") return message(version_text());
    if (arguments.size() < 2 || arguments[0] != "install") {
        return message("Unknown command or missing arguments.");
    }
    const std::string& option = arguments[1];
    std::vector<std::string> rest(arguments.begin() + 2, arguments.end());
    if (option == "--system") {
        if (rest.empty()) return message("No packages specified for system install.");
        return {Request::install_system, std::move(rest), nullptr, {}};
    }
    if (option == "--flatpak") return {Request::install_flatpak, std::move(rest), nullptr, {}};
    if (option == "--drivers" && !rest.empty()) {
        // Words after the driver's name are ignored.
        const actions::Driver* driver = actions::find_driver(rest.front());
        if (driver == nullptr) return message("Unknown driver specified.");
        return {Request::install_drivers, {}, driver, {}};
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
        case Request::install_system:
            return actions::install_system_packages(command.words);
        case Request::install_flatpak:
            return actions::install_flatpaks_by_id(command.words);
        case Request::install_drivers:
            return actions::install_driver_package(*command.driver);
    }
    return 0;
}

}  // namespace cli
