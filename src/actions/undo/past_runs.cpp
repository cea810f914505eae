/*
 * Loads the run history and prints it run by run, in the order the file gives. load_history
 * returns only a history that was read and understood whole and throws Failure otherwise, so its
 * callers need no check of their own.
 */
#include "actions/undo/past_runs.h"

#include "actions/undo/undo.h"
#include "host/failure.h"
#include "host/output.h"
#include "text/text_error.h"

namespace actions {

History load_history() {
    auto place = host::history_place();
    if (!place) {
        throw Failure(
            "no history: SETUP_LOG turns it off, or no home folder is set for it to live in");
    }
    auto text = host::read_history(*place);
    if (!text) throw Failure("cannot read the history " + place->path + ": " + text.error());
    auto runs = read_past_runs(*text);
    if (!runs) throw Failure(text::describe_text_error(place->path, runs.error()));
    // The place goes along with the runs, so that callers can name the file in messages or append
    // to it.
    return {*place, *std::move(runs)};
}

std::string kind_label(std::string_view kind) {
    if (kind == aur_kind) return "AUR packages";
    if (kind == flatpaks_kind) return "Flatpak apps";
    // A kind without a label here is shown by the history's own word.
    return std::string(kind);
}

int show_history() {
    auto history = load_history();
    if (history.runs.empty()) {
        host::say("No run has installed anything yet (" + history.place.path + ").");
        return 0;
    }
    for (const auto& run : history.runs) {
        host::say("Run " + std::to_string(run.number) + ", " + run.time + ", " + run.family + ": " +
                  run.command);
        for (const auto& kind : run.installed) {
            std::string line = "  " + kind_label(kind.kind) + ":";
            for (const auto& name : kind.names)
                line += " " + name;
            host::say(line);
        }
        // A run taken back keeps its names in the list; this line only adds when.
        if (!run.undone.empty()) host::say("  taken back " + run.undone);
    }
    return 0;
}

}  // namespace actions
