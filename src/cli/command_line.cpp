/*
 * Turns the program's arguments into one Invocation and carries it out. classify_arguments takes
 * off the leading options and leaves the command to classify_request; a mistake comes back as a
 * usage_error request, not as an exception. handle_arguments answers texts and shipped files at
 * once. For other requests it settles the family, makes one Runner and hands both down through
 * carry_out_reported to carry_out, which calls the action. What an action throws is caught there,
 * reported and turned into the exit status, with the summary after it.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <optional>
#include <string_view>

#include "actions/apply/apply.h"
#include "actions/install/actions.h"
#include "actions/run/run.h"
#include "actions/undo/undo.h"
#include "catalogue/shipped_files.h"
#include "cli/usage.h"
#include "host/failure.h"
#include "host/output.h"
#include "menu/menu.h"

namespace cli {
namespace {

Invocation message(std::string text) {
    return {.request = Request::message, .text = std::move(text)};
}

Invocation usage_error(std::string text) {
    return {.request = Request::usage_error, .text = std::move(text)};
}

using Words = std::vector<std::string>;

// A word where `command`'s folder goes that would be read as an option: none
// of the tool's, so a slip of the keyboard, never a folder to make or read.
std::optional<Invocation> option_refused(const Words& words, std::string_view command,
                                         std::string_view takes) {
    for (const auto& word : words) {
        if (word.starts_with('-')) {
            return usage_error("Unknown option \"" + word + "\": " + std::string(command) +
                               " takes " + std::string(takes) + " (./" + word +
                               " for a folder of that name).");
        }
    }
    return std::nullopt;
}

// Declared ahead because classify_request needs it for its messages.
std::string one_of(const std::vector<std::string_view>& words);

// Looks only at the command and what follows it; the caller has removed the leading options and
// fills in dry_run and family afterwards.
Invocation classify_request(const Words& arguments) {
    if (arguments.empty()) return {};
    if (arguments[0] == "-h" || arguments[0] == "--help") return message(usage_text());
    if (arguments[0] == "--version") return message(version_text());
    if (arguments[0] == "export") {
        Words rest(arguments.begin() + 1, arguments.end());
        actions::ExportOptions options;
        // The flags are taken out wherever they stand and however often, so "export lists --all"
        // and "export --all lists" both leave just the folder.
        options.all = std::erase(rest, "--all") > 0;
        options.ansible = std::erase(rest, "--ansible") > 0;
        // With the known flags gone, a word that still starts with "-" is unknown. This comes
        // before the count, so "export --foo lists" is told about the option and not about too
        // many arguments.
        if (auto refused = option_refused(rest, "export", "--all, --ansible and a folder")) {
            return *refused;
        }
        if (rest.size() > 1) return usage_error("Too many arguments: export takes one folder.");
        std::string folder = rest.empty() ? std::string(default_export) : rest.front();
        return {.request = Request::export_lists,
                .words = {std::move(folder)},
                .export_options = options};
    }
    if (arguments[0] == "apply") {
        Words rest(arguments.begin() + 1, arguments.end());
        actions::ApplyOptions options;
        options.accept_guesses = std::erase(rest, "--accept-guesses") > 0;
        // Takes the first --from only. A second one stays in `rest` and is refused below, either
        // as an unknown option or as one argument too many.
        if (auto at = std::find(rest.begin(), rest.end(), "--from"); at != rest.end()) {
            // The end test has to come first, as at[1] is read only when a word follows. The
            // family found is stored by the same condition.
            if (at + 1 == rest.end() || (options.from = actions::family_named(at[1])) == nullptr) {
                return usage_error("Unknown family: --from takes " +
                                   one_of(actions::family_words()) + ".");
            }
            // The flag and its value leave together, so the value cannot be mistaken for the
            // folder.
            rest.erase(at, at + 2);
        }
        // Has to precede the next check, which reads rest[0].
        if (rest.empty()) {
            return usage_error("Missing folder: apply takes the folder an export wrote.");
        }
        if (auto refused = option_refused({rest[0]}, "apply", "the folder an export wrote")) {
            return *refused;
        }
        if (rest.size() > 1) return usage_error("Too many arguments: apply takes one folder.");
        return {.request = Request::apply_lists, .words = {rest[0]}, .apply_options = options};
    }
    if (arguments[0] == "history") {
        if (arguments.size() > 1) return usage_error("history takes no arguments.");
        return {.request = Request::show_history};
    }
    if (arguments[0] == "undo") {
        if (arguments.size() > 2) return usage_error("undo takes one run's number at most.");
        // Without a number `run` stays empty, which undo_run takes as the last run that installed
        // something.
        if (arguments.size() == 1) return {.request = Request::undo_run};
        int number = 0;
        const std::string& word = arguments[1];
        // from_chars stops at the first character that is no digit, so "12x" leaves `end` short of
        // the word's end and is refused. It also takes no leading "+" and reports a number too big
        // for int as an error; "0" and "-1" parse and fail the test for a positive number.
        auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
        if (error != std::errc{} || end != word.data() + word.size() || number <= 0) {
            return usage_error("undo takes a run's number, as setup history lists it: \"" + word +
                               "\" is none.");
        }
        return {.request = Request::undo_run, .run = number};
    }
    if (arguments[0] == "show") {
        if (arguments.size() != 2) {
            return usage_error("show takes one name: setup show programs.txt");
        }
        return {.request = Request::show_file, .words = {arguments[1]}};
    }
    // All other commands have returned by now, so only "install" with an option after it goes on.
    if (arguments.size() < 2 || arguments[0] != "install") {
        return usage_error("Unknown command or missing arguments.");
    }
    const std::string& option = arguments[1];
    Words rest(arguments.begin() + 2, arguments.end());
    if (option == "--system") {
        if (rest.empty()) return usage_error("No packages specified for system install.");
        return {.request = Request::install_system, .words = std::move(rest)};
    }
    if (option == "--flatpak") {
        if (rest.empty()) return usage_error("No packages specified for flatpak install.");
        return {.request = Request::install_flatpak, .words = std::move(rest)};
    }
    // Without a driver's name this falls through to the general message at the end.
    if (option == "--drivers" && !rest.empty()) {
        // Words after the driver's name are ignored.
        const actions::Driver* driver = actions::find_driver(rest.front());
        if (driver == nullptr) return usage_error("Unknown driver specified.");
        return {.request = Request::install_driver, .driver = driver};
    }
    return usage_error("Invalid install option or missing arguments.");
}

// "a, b or c".
std::string one_of(const std::vector<std::string_view>& words) {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // With three words the second gets ", " before it and the third " or "; a single word gets
        // neither.
        if (i > 0) text += i + 1 == words.size() ? " or " : ", ";
        text += words[i];
    }
    return text;
}

// Why `command` ("export") cannot go on: no family's package tool is found.
Failure no_family(std::string_view command) {
    return Failure("cannot " + std::string(command) + ": none of " +
                   one_of(actions::family_probes()) + " is on PATH");
}

// The run's family: the one --family names, else the one detected.
const actions::Family* family_of(const Invocation& invocation) {
    // The result may be null when nothing was named and nothing detected, which carry_out deals
    // with for each request. Naming a family skips the detection.
    return invocation.family != nullptr ? invocation.family : actions::detect_family();
}

std::string_view file_name_of(std::string_view shipped_name) {
    // Without a "/" rfind gives npos, and npos + 1 wraps round to 0, so the whole name is
    // returned.
    return shipped_name.substr(shipped_name.rfind('/') + 1);
}

// Writes the built-in copy of the shipped file `name` ("programs.txt", or
// "prompts/programs.txt") to standard output, for the person to start their
// own copy from.
int show_shipped(const std::string& name) {
    std::string names;
    for (const auto& file : catalogue::shipped_files()) {
        if (name == file.name || name == file_name_of(file.name)) {
            host::write_out(file.text);
            return 0;
        }
        // Gathered while searching, so that the list for the message is complete when no name has
        // matched.
        names += names.empty() ? "" : ", ";
        names += file_name_of(file.name);
    }
    throw Failure("no shipped file is named \"" + name + "\": show takes one of " + names);
}

// The command line as the history names the run: "setup apply lists".
std::string command_text(const Words& arguments) {
    Words words{"setup"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return actions::shell_text(actions::program(std::move(words)));
}

int carry_out(actions::Runner& runner, const Invocation& invocation, const actions::Family* found) {
    // The command line's installs say what they would run even where no
    // package tool is found.
    const actions::Family& family = found != nullptr ? *found : actions::command_line_fallback;
    // Three ways to treat a missing family meet here: the installs use `family`, which then is the
    // fallback; export and apply refuse; the menu and undo are handed the pointer, null or not.
    switch (invocation.request) {
        case Request::menu:
            menu::menu(runner, found);
            return 0;
        case Request::message:
        case Request::usage_error:
        case Request::show_file:
            // handle_arguments has answered the usual three of these before a Runner exists, so
            // they have no action here.
            break;
        case Request::install_system:
            return actions::install_system_packages(runner, family, invocation.words);
        case Request::install_flatpak:
            return actions::install_flatpaks_by_id(runner, family, invocation.words);
        case Request::install_driver:
            return actions::install_driver_from_command_line(runner, family, *invocation.driver);
        case Request::export_lists:
            // The test has to stay ahead of *found, which would otherwise follow a null pointer.
            if (found == nullptr) throw no_family("export");
            return actions::export_lists(runner, *found, invocation.words.front(),
                                         invocation.export_options);
        case Request::apply_lists:
            if (found == nullptr) throw no_family("apply");
            return actions::apply_lists(runner, *found, invocation.words.front(),
                                        invocation.apply_options);
        case Request::show_history:
            return actions::show_history();
        case Request::undo_run:
            return actions::undo_run(runner, found, invocation.run);
    }
    return 0;
}

// The error that ended the run, then the run's summary, so that the summary
// is the last line on every way out. The summary's own failure to be written
// is said as well, after the error it follows.
int end_with_error(actions::Runner& runner, const char* message, ExitStatus status) {
    host::report_error(message);
    // Without this inner try a Failure from the summary would leave the function, and the status
    // of the error that ended the run would be lost.
    try {
        runner.report_summary();
    } catch (const Failure& failure) {
        host::report_error(failure.what());
    }
    return static_cast<int>(status);
}

// The menu reports at the end of each turn's action, and apply before its
// summary; every other request is one action.
int carry_out_reported(actions::Runner& runner, const Invocation& invocation,
                       const actions::Family* found) {
    // Returns before `report` is made, as a second report around these two would span the whole
    // run.
    if (invocation.request == Request::menu || invocation.request == Request::apply_lists) {
        return carry_out(runner, invocation, found);
    }
    // Not used by name again, but kept in a variable so that it lives until carry_out has returned
    // or thrown.
    auto report = runner.report();
    return carry_out(runner, invocation, found);
}

}  // namespace

bool is_dry_run_flag(const std::string& word) {
    return word == "--dry-run" || word == "-n";
}

Invocation classify_arguments(const Words& arguments) {
    bool dry_run = false;
    const actions::Family* family = nullptr;
    auto at = arguments.begin();
    // The leading options, in any order, before the command.
    for (; at != arguments.end(); ++at) {
        if (is_dry_run_flag(*at)) {
            dry_run = true;
        } else if (*at == "--family") {
            // ++at moves onto the value, and the loop's own ++at then moves past it. The end test
            // guards the reading of *at. When --family is given twice, the last one counts.
            if (++at == arguments.end() || (family = actions::family_named(*at)) == nullptr) {
                return usage_error("Unknown family: --family takes " +
                                   one_of(actions::family_words()) + ".");
            }
        } else {
            // Leaves `at` on the command, from where the checks below and classify_request go on.
            break;
        }
    }
    // After the command either would reach the package tool as a package.
    if (std::any_of(at, arguments.end(), is_dry_run_flag)) {
        // The search covers the words of every command, so "setup export -n" gets this answer too.
        return usage_error(
            "-n and --dry-run go before the command: setup --dry-run install --system PACKAGE");
    }
    if (std::find(at, arguments.end(), "--family") != arguments.end()) {
        return usage_error(
            "--family goes before the command: setup --family debian install --system PACKAGE");
    }
    auto invocation = classify_request({at, arguments.end()});
    // Set on whatever came back, messages and usage errors included.
    invocation.dry_run = dry_run;
    invocation.family = family;
    return invocation;
}

int handle_arguments(const Words& arguments) {
    auto invocation = classify_arguments(arguments);
    if (invocation.request == Request::message) {
        host::say(invocation.text);
        return 0;
    }
    if (invocation.request == Request::usage_error) {
        host::say(invocation.text);
        return static_cast<int>(ExitStatus::usage);
    }
    // Stands outside the try below, so an unknown name's Failure goes to the caller, and no
    // summary is printed for it.
    if (invocation.request == Request::show_file) return show_shipped(invocation.words.front());
    // The family and the run are decided here, once, and handed down.
    const actions::Family* found = family_of(invocation);
    // Made outside the try block, because the handlers still need the Runner for the summary. It
    // is given all the arguments, leading options included, as the command's text.
    actions::Runner runner(invocation.dry_run, found, command_text(arguments));
    if (invocation.dry_run) {
        host::say("Dry run: nothing will be installed or changed; each command is shown instead.");
    }
    int status = 0;
    try {
        status = carry_out_reported(runner, invocation, found);
    } catch (const Failure& failure) {
        // A Failure brings its own exit status, so it is caught ahead of the general handler,
        // which can only give ExitStatus::failure.
        return end_with_error(runner, failure.what(), failure.status());
    } catch (const std::exception& error) {
        return end_with_error(runner, error.what(), ExitStatus::failure);
    }
    // Kept out of the try: a Failure thrown here goes to the caller, whereas end_with_error would
    // call report_summary a second time.
    runner.report_summary();
    return status;
}

}  // namespace cli
