#pragma once

#include <string>
#include <vector>

#include "actions/families.h"

namespace cli {

// What the words after the program name ask for.
enum class Request {
    menu,             // no words: the interactive menu
    install_system,   // packages in `words`
    install_flatpak,  // application IDs in `words`, maybe none
    install_drivers,  // the vendor in `driver`
    message,          // a usage message, the help or the version in `text`
};

struct Command {
    Request request = Request::menu;
    std::vector<std::string> words;
    const actions::Driver* driver = nullptr;
    std::string text;
};

Command classify_arguments(const std::vector<std::string>& arguments);

// Carries out the command line and returns the exit status: 0 for the menu and
// the usage messages, otherwise the status of the first install command that
// failed, so that scripts can trust it.
int handle_arguments(const std::vector<std::string>& arguments);

}  // namespace cli
