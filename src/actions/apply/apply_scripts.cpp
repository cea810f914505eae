/*
 * Reads scripts.txt and runs the built-in scripts it names, one after another. read_scripts checks
 * each word against the shipped files before anything starts, so run_scripts may load each script
 * without checking again. Both write to the same tally: refused words while reading, failed runs
 * while running.
 */
#include "actions/apply/apply_scripts.h"

#include <algorithm>

#include "actions/apply/read_lists.h"
#include "actions/export/list_texts.h"
#include "catalogue/catalogue_files.h"
#include "catalogue/shipped_files.h"
#include "catalogue/words.h"
#include "host/base/probe.h"
#include "host/output.h"
#include "host/safe_file.h"
#include "text/escape.h"
#include "text/text_error.h"

namespace actions {
namespace {

// The ending matters: common.bash is shipped too, but a list cannot name it as a script.
bool is_built_in_script(std::string_view name) {
    return name.ends_with(".sh") && catalogue::shipped_file("scripts/" + std::string(name));
}

// The lookup is dereferenced unchecked, so `name` must be a shipped file: one is_built_in_script
// accepted, or common.bash.
ScriptFile built_in(const std::string& name) {
    return {name, {}, catalogue::shipped_file("scripts/" + name)->text};
}

}  // namespace

std::optional<std::vector<std::string>> read_scripts(const std::string& folder, ApplyTally& tally,
                                                     bool& refused) {
    auto path = list_file_in(folder, "scripts.txt");
    if (!host::something_at(path)) return std::nullopt;
    auto safe = host::read_safe_text_file(path);
    if (!safe) {
        host::report_error("not reading " + path + ": " + safe.error());
        refused = true;
        return std::nullopt;
    }
    std::vector<std::string> scripts;
    for (const auto& line : catalogue::line_list_of(path, *safe)) {
        for (const auto& word : catalogue::placed_words(line.text)) {
            if (!is_built_in_script(word.text)) {
                host::report_error(text::describe_text_error(
                    path, {line.number, word.column,
                           "\"" + shown(word.text) + "\" is no built-in install script"}));
                tally.refused.push_back(shown(word.text));
            } else if (std::find(scripts.begin(), scripts.end(), word.text) == scripts.end()) {
                // The first place a name appears sets its turn; later repeats are dropped without
                // a word.
                scripts.emplace_back(word.text);
            }
        }
    }
    return scripts;
}

void run_scripts(Runner& runner, const Family& family, const std::vector<std::string>& scripts,
                 ApplyTally& tally, const std::function<bool()>& stopped) {
    auto common = built_in("common.bash");
    for (const auto& name : scripts) {
        if (stopped()) return;
        // `stopped` is asked again after the run, so a script cut short by an interrupt is not
        // counted as failed.
        if (runner.run(script_run(built_in(name), common, family)) != 0 && !stopped())
            tally.failed.emplace_back(name, runner.last_ending());
    }
}

}  // namespace actions
