/*
 * Gathers what an export carries beside its package lists, by sorting names, asking which files
 * the packages own and reading the script log. Where a source is absent the result is empty, so
 * the export goes on without it.
 */
#include "actions/export/carried.h"

#include "catalogue/shipped_files.h"
#include "host/base/probe.h"
#include "host/output.h"
#include "host/text_file.h"
#include "host/xdg_folders.h"
#include "text/hardware_names.h"
#include "text/script_log.h"

namespace actions {

HardwareSplit split_hardware(const std::vector<std::string>& names) {
    HardwareSplit split;
    for (const auto& name : names)
        (text::is_hardware_name(name) ? split.hardware : split.travel).push_back(name);
    return split;
}

std::vector<text::ProgramId> program_ids_of(Runner& runner, const Family& family,
                                            const std::vector<std::string>& names) {
    // Without a reader for the family's listing its output could not be used, so the command is
    // not run at all.
    if (names.empty() || !family.owned_files.read) return {};
    const auto& query = family.owned_files;
    auto answer = runner.answer({query.command, true}, with_words(query.command, names));
    if (!answer) {
        host::report_error("not writing programs.ids: " + answer.error());
        return {};
    }
    return text::program_ids(query.read(*answer), *family.names);
}

std::vector<std::string> scripts_run_here() {
    auto log = host::log_path();
    if (!log || !host::something_at(*log)) return {};
    std::vector<std::string> scripts;
    for (auto& name : text::scripts_ended_well(host::read_text_file(*log))) {
        // The log can name scripts that are not among the shipped files; those are dropped.
        if (catalogue::shipped_file("scripts/" + name)) scripts.push_back(std::move(name));
    }
    return scripts;
}

}  // namespace actions
