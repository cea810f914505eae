/*
 * Gathers evidence for names in two steps: recorded_leads reads what the export noted, and
 * leads_here asks this machine about it. Components are looked up before commands, since a
 * component that was found makes its command unnecessary. Both lookups fill one LeadsHere, whose
 * two looked_up flags say whether a missing entry means "not there" or merely "not fully asked". A
 * lookup that fails is said and does not end the apply.
 */
#include "actions/apply/leads.h"

#include <algorithm>

#include "actions/apply/argument_batches.h"
#include "actions/export/list_texts.h"
#include "host/base/probe.h"
#include "host/failure.h"
#include "host/output.h"
#include "host/safe_file.h"
#include "host/system_state.h"
#include "resolve/program_ids.h"
#include "text/text_error.h"
#include "text/tool_text.h"

namespace actions {
namespace {

using Words = std::vector<std::string>;

// Keeps first-seen order. The component lookup relies on ids without repeats to know when it has
// found them all.
void add_once(Words& words, const std::string& word) {
    if (std::find(words.begin(), words.end(), word) == words.end()) words.push_back(word);
}

// The components' packages, file by file until every one of `ids` is found.
void look_up_components(Runner& runner, const AppStreamFiles& catalogue, const Words& ids,
                        resolve::LeadsHere& here) {
    auto files = host::system_files(catalogue.folder, catalogue.part, catalogue.ending);
    if (catalogue.read == nullptr || files.empty()) {
        host::say("AppStream data is not there: no name is found by its component.");
        return;
    }
    // Set before reading and taken back if a file fails, so it stays true only when no file that
    // was tried failed.
    here.components_looked_up = true;
    for (const auto& file : files) {
        // If three ids are all found in the first two files, the third file is never unpacked. An
        // id found nowhere makes every file be read.
        if (here.component_packages.size() == ids.size()) break;
        auto unpack = program({"gzip", "-dc", file});
        try {
            auto text = runner.answer(PackageQuery{unpack}, unpack);
            // Thrown so that a failed command and a failed parse end in the same handler below.
            if (!text) throw Failure(text.error());
            text::ComponentPackages packages;
            catalogue.read(*text, packages);
            for (const auto& id : ids) {
                auto at = packages.find(id);
                // emplace keeps the first file's package where a later file has the same id.
                if (at != packages.end()) here.component_packages.emplace(id, at->second);
            }
        } catch (const Failure& failure) {
            // Too large, or not gzip: what it would have said is unknown.
            host::say(std::string(failure.what()) + ": not all AppStream data was read.");
            // The packages found so far stay, and the loop goes on with the next file; only the
            // flag records the gap.
            here.components_looked_up = false;
        }
    }
}

// Why the file index cannot be asked; none where it can.
std::optional<std::string> index_absent(const CommandOwnerQuery& query) {
    const std::string& tool = query.command.words.front();
    // The tool is checked first, then its index; an empty index_folder means there is no index to
    // look for.
    if (!host::on_path(tool)) return tool + " is not installed";
    if (!query.index_folder.empty() &&
        host::system_files(query.index_folder, query.index_part, "").empty()) {
        return "The file index of " + tool + " is not there";
    }
    return std::nullopt;
}

void look_up_commands(Runner& runner, const std::optional<CommandOwnerQuery>& owners,
                      const Words& commands, resolve::LeadsHere& here) {
    constexpr std::string_view passed = ": no name is found by its command.";
    if (!owners) {
        host::say("No file index is known here" + std::string(passed));
        return;
    }
    if (auto why = index_absent(*owners)) {
        host::say(*why + std::string(passed));
        return;
    }
    here.commands_looked_up = true;
    // The batch is measured before owners->words turns it into the question's words. Half the
    // limit, 64 KiB, leaves room for these to be longer.
    for (const auto& batch : batches_within(commands, argument_bytes_limit / 2)) {
        auto question = with_words(owners->command, owners->words(batch));
        // Captured rather than answered, because the status and the output have to be judged
        // together.
        auto captured = runner.capture(question);
        int status = captured.ending.status();
        bool printed = !text::trimmed(captured.out).empty();
        // Status 1 can mean that some commands have no owner. With output it is read as an answer;
        // without any it passes only where none_on_status_1 is set. Every other failure ends the
        // lookup.
        if (!captured.ending.succeeded() &&
            !(status == 1 && (printed || owners->none_on_status_1))) {
            host::say("\"" + shell_text(question) + "\" failed (" +
                      host::ending_text(captured.ending) + ")" + std::string(passed));
            // What earlier batches found is kept, but the flag no longer vouches for the commands
            // that are missing.
            here.commands_looked_up = false;
            return;
        }
        for (auto& [command, package] : owners->read(captured.out))
            here.command_packages.emplace(command, package);
    }
}

}  // namespace

RecordedLeads recorded_leads(const std::string& folder, const Family& from) {
    auto path = list_file_in(folder, "programs.ids");
    if (!host::something_at(path)) return {};
    auto text = host::read_safe_text_file(path);
    if (!text) {
        host::report_error("not reading " + path + ": " + text.error());
        return {};
    }
    auto ids = resolve::read_program_ids(*text, *from.names);
    for (const auto& fault : ids.faults)
        host::report_error(text::describe_text_error(path, fault));
    return std::move(ids.leads);
}

resolve::LeadsHere leads_here(Runner& runner, const Family& family,
                              const std::vector<resolve::Leads>& leads) {
    // With no leads, neither lookup runs and no line about absent data is printed.
    resolve::LeadsHere here;
    Words ids;
    for (const auto& lead : leads) {
        if (lead.component) add_once(ids, *lead.component);
    }
    if (!ids.empty()) look_up_components(runner, family.appstream, ids, here);
    Words commands;
    for (const auto& lead : leads) {
        // This needs the component lookup to be finished. A name with both leads whose component
        // was not found falls back to its command.
        bool found = lead.component && here.component_packages.contains(*lead.component);
        if (lead.command && !found) add_once(commands, *lead.command);
    }
    if (!commands.empty()) look_up_commands(runner, family.command_owners, commands, here);
    return here;
}

}  // namespace actions
