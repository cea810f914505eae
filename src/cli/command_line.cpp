#include "cli/command_line.h"

#include "actions/actions.h"
#include "actions/apply.h"
#include "actions/run.h"
#include "cli/usage.h"
#include "host/output.h"
#include "menu/menu.h"

namespace cli {
namespace {

Command message(std::string text) {
    return {Request::message, {}, nullptr, std::move(text)};
}

Command classify_request(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return {};
    if (arguments[0] == "-h" || arguments[0] == "--help") return message(usage_text());
    if (arguments[0] == "--version") return message(version_text());
    if (arguments[0] == "export") {
        if (arguments.size() > 2) return message("Too many arguments: export takes one folder.");
        std::string folder = arguments.size() == 2 ? arguments[1] : std::string(default_export);
        return {Request::export_lists, {std::move(folder)}, nullptr, {}};
    }
    if (arguments[0] == "apply") {
        if (arguments.size() < 2)
            return message("Missing folder: apply takes the folder an export wrote.");
        if (arguments.size() > 2) return message("Too many arguments: apply takes one folder.");
        return {Request::apply_lists, {arguments[1]}, nullptr, {}};
    }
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

int carry_out(const Command& command) {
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
        case Request::export_lists:
            return actions::export_catalogues(command.words.front());
        case Request::apply_lists:
            return actions::apply_lists(command.words.front());
    }
    return 0;
}

}  // namespace

bool is_dry_run_flag(const std::string& word) {
    return word == "--dry-run" || word == "-n";
}

Command classify_arguments(const std::vector<std::string>& arguments) {
    if (arguments.empty() || !is_dry_run_flag(arguments.front())) {
        return classify_request(arguments);
    }
    auto command = classify_request({arguments.begin() + 1, arguments.end()});
    command.dry_run = true;
    return command;
}

int handle_arguments(const std::vector<std::string>& arguments) {
    auto command = classify_arguments(arguments);
    if (command.dry_run) {
        actions::set_dry_run(true);
        host::say("Dry run: nothing will be installed or changed; each command is shown instead.");
    }
    int status = 0;
    try {
        status = carry_out(command);
    } catch (...) {
        actions::report_failures();
        actions::report_summary();
        throw;
    }
    actions::report_failures();
    actions::report_summary();
    return status;
}

}  // namespace cli
