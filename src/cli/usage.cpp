/*
 * Builds the texts for the help and the version. Each help line starts as a row of words and
 * meaning; usage_text makes the rows afresh on every call, measures the widest and pads the others
 * to it, so a longer new row moves the column by itself. The --family row takes its names from the
 * family table, so it follows that table without an edit here.
 */
#include "cli/usage.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "actions/family/families.h"
#include "cli/version.h"

namespace cli {
namespace {

// The words are an owned string because the --family row is built at run time. The meaning is only
// a view, so it must point at text that outlives the row, as a string literal does.
struct Form {
    std::string words;
    std::string_view meaning;
};

// "setup --family arch|debian|...": the families of the table.
std::string family_form() {
    std::string words = "setup --family ";
    for (auto word : actions::family_words()) {
        // Only the prefix ends in a space, so the first family gets no bar before it: "a", then
        // "a|b".
        if (words.back() != ' ') words += '|';
        words += word;
    }
    return words + " ...";
}

// Every form of the command line, one line each: a new option or command adds
// its line here.
std::vector<Form> forms() {
    return {
        {"setup", "the interactive menu"},
        {"setup -n, --dry-run ...", "first: show each command instead of running it"},
        {family_form(), "first: the machine's family, where the guess is wrong"},
        {"setup install --system PACKAGE...", "install packages with the machine's package tool"},
        {"setup install --flatpak APP-ID...", "install apps from Flathub"},
        {"setup install --drivers nvidia|amd|intel", "install a graphics driver"},
        {"setup export [--all] [FOLDER]",
         "write lists of what you added here (--all: of everything)"},
        {"setup export --ansible [FOLDER]",
         "the same, and a playbook that applies them with Ansible"},
        {"setup apply FOLDER", "install what the lists an export wrote hold"},
        {"setup apply --from FAMILY FOLDER",
         "the same, for lists of another family with no heading that names it"},
        {"setup apply --accept-guesses FOLDER",
         "install guessed names of another family's lists too"},
        {"setup history", "list the runs that installed something, and what each installed"},
        {"setup undo [RUN]", "take back what a run installed (the last, or RUN of setup history)"},
        {"setup show NAME", "print a shipped catalogue or script (programs.txt, docker.sh)"},
        {"setup -h, --help", "show this help"},
        {"setup --version", "show the version"},
    };
}

}  // namespace

std::string usage_text() {
    const auto all = forms();
    std::size_t width = 0;
    for (const Form& form : all)
        width = std::max(width, form.words.size());
    std::string text = "Usage:\n";
    for (const Form& form : all) {
        text += "  ";
        text += form.words;
        // The width is the largest size, so the subtraction cannot wrap below zero. With a widest
        // form of 40, "setup" gets 40 - 5 + 2 = 37 spaces.
        text.append(width - form.words.size() + 2, ' ');
        text += form.meaning;
        text += '\n';
    }
    text += "See man setup for the rest.";
    return text;
}

std::string version_text() {
    return std::string("setup ") + setup_version;
}

}  // namespace cli
