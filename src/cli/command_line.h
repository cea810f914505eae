#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "actions/apply/apply.h"
#include "actions/export/export.h"
#include "actions/family/families.h"
#include "actions/install/actions.h"

namespace cli {

// What the words after the program name ask for.
enum class Request {
    menu,             // no words: the interactive menu
    install_system,   // packages in `words`
    install_flatpak,  // application IDs in `words`, one at least
    install_driver,   // the vendor in `driver`
    export_lists,     // the folder in `words`, one word
    apply_lists,      // the folder in `words`, one word
    show_file,        // the shipped file named in `words`, one word
    show_history,     // the runs that installed something
    undo_run,         // the run numbered in `run`, else the last

    message,      // the help or the version in `text`
    usage_error,  // the usage message in `text`: exit status 2
};

// The command line, read: the request and the leading options before it.
struct Invocation {
    Request request = Request::menu;
    std::vector<std::string> words{};
    const actions::Driver* driver = nullptr;
    std::string text{};
    bool dry_run = false;                     // --dry-run or -n before the command
    const actions::Family* family = nullptr;  // --family NAME; none: detected
    actions::ExportOptions export_options{};  // export: --all, --ansible
    std::optional<int> run{};                 // undo: the run's number
    actions::ApplyOptions apply_options{};    // apply: --from FAMILY, --accept-guesses
};

// The words that ask for a dry run, allowed only before the command.
bool is_dry_run_flag(const std::string& word);

// Where `export` writes without a folder named: in the working folder.
inline constexpr std::string_view default_export = "setup-export";

Invocation classify_arguments(const std::vector<std::string>& arguments);

// Carries out the command line and returns the exit status: 0 for the menu,
// the help and the version, 2 for a usage message, otherwise the status of
// the first install command that failed, so that scripts can trust it.
int handle_arguments(const std::vector<std::string>& arguments);

}  // namespace cli
