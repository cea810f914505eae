/*
 * Turns the names of a list from another family into packages of this one. written_elsewhere first
 * decides whether there is anything to cross. resolved_here then collects candidate names, asks
 * the repositories about them in one go, gathers leads for names the table does not hold, and
 * resolves each name from all of that. What is sure, or an accepted guess, is returned for
 * installing; the rest goes to the tally and a review file. Failures are thrown before any name is
 * returned.
 */
#include "actions/apply/crossing.h"

#include <algorithm>

#include "actions/apply/ask_about.h"
#include "actions/apply/leads.h"
#include "actions/apply/read_lists.h"
#include "actions/export/list_texts.h"
#include "catalogue/catalogue_files.h"
#include "host/base/probe.h"
#include "host/failure.h"
#include "host/new_file.h"
#include "host/output.h"
#include "host/safe_file.h"
#include "resolve/name_table.h"
#include "resolve/resolve.h"
#include "text/escape.h"
#include "text/package_names.h"
#include "text/text_error.h"

namespace actions {
namespace {

using Names = std::vector<std::string>;

constexpr std::string_view table_file = "data/names/package-names.txt";

// A table with an error in it stops the crossing with the error's place; no part of it is used.
resolve::NameTable read_table() {
    auto file = catalogue::read_catalogue(table_file);
    auto table = resolve::read_name_table(file.text);
    if (!table) throw Failure(text::describe_text_error(file.path, table.error()));
    return *std::move(table);
}

// Which of `names` this family's repositories know. A family without such a
// question knows none of them for sure: only the table speaks then.
text::NameSet known_of(Runner& runner, const Family& family, const Names& names) {
    // Empty `names` must stop here: a query whose names do not follow it would otherwise ask about
    // everything.
    if (!family.known_packages || names.empty()) return {};
    auto known = ask_about(runner, *family.known_packages, names);
    if (!known) throw Failure(known.error() + ": no name of another family is resolved");
    return *std::move(known);
}

std::string joined(const Names& names) {
    std::string text;
    for (const auto& name : names)
        text += (text.empty() ? "" : " ") + shown(name);
    return text;
}

// The same line goes to the screen and into the review file, so names are escaped here once for
// both.
std::string line_of(const resolve::Resolution& resolution) {
    if (resolution.found == resolve::Found::none)
        return shown(resolution.name) + ": not known here";
    return shown(resolution.name) + " → " + joined(resolution.here) + " (" +
           std::string(resolve::found_word(resolution.found)) + ")";
}

// A file of the folder not there yet: review.txt, else review-2.txt, ...
std::string free_review_path(const std::string& folder) {
    // With review.txt and review-2.txt there, the third round returns review-3.txt; earlier
    // reviews are kept.
    for (int number = 1;; ++number) {
        std::string name = number == 1 ? "review.txt" : "review-" + std::to_string(number) + ".txt";
        auto path = list_file_in(folder, name);
        if (!host::something_at(path)) return path;
    }
}

}  // namespace

// Only the first line counts, and the word ends at the first ")" after the mark. "(family: arch):
// x" gives "arch"; a missing mark or bracket gives none, which callers take as a list without a
// heading.
std::optional<std::string> written_on(std::string_view list_text) {
    auto line = list_text.substr(0, list_text.find('\n'));
    if (!line.starts_with("# Written by setup export")) return std::nullopt;
    constexpr std::string_view mark = "(family: ";
    auto at = line.find(mark);
    if (at == std::string_view::npos) return std::nullopt;
    line.remove_prefix(at + mark.size());
    auto end = line.find(')');
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(line.substr(0, end));
}

// Families are compared by their side, not their word: two families of one side need no crossing,
// and the result is then null even where the words differ.
const Family* written_elsewhere(const Family& family, const std::string& folder,
                                const Family* from) {
    auto path = list_file_in(folder, "programs.txt");
    if (host::something_at(path)) {
        // A list that cannot be read safely is refused, with why, as it is read.
        if (auto text = host::read_safe_text_file(path)) {
            if (auto word = written_on(*text)) {
                const Family* heading = family_named(*word);
                if (heading == nullptr) {
                    throw Failure(path + " was written on \"" + shown(*word) +
                                  "\", which is no family setup knows");
                }
                // A `from` of the heading's side is no contradiction, even if it is another
                // family.
                if (from != nullptr &&
                    resolve::side_of(from->word) != resolve::side_of(heading->word)) {
                    throw Failure(path + " was written on " + std::string(heading->word) +
                                  ", not on " + std::string(from->word) + " as --from says");
                }
                // Where both are given, the heading's family replaces `from`, so the more exact
                // word from the list is used.
                from = heading;
            }
        }
    }
    if (from == nullptr || resolve::side_of(from->word) == resolve::side_of(family.word))
        return nullptr;
    return from;
}

Names resolved_here(Runner& runner, const Family& family, const Family& from, const Names& names,
                    const std::string& folder, bool accept_guesses, ApplyTally& tally) {
    auto table = read_table();
    resolve::Crossing crossing{table, *resolve::side_of(from.word), *resolve::side_of(family.word)};
    Names asked;
    for (const auto& name : names) {
        // One name can give several candidates, and all of them are gathered before the first
        // question, so the repositories are not asked name by name.
        for (auto& candidate : resolve::names_to_ask(crossing, name)) {
            // A guess that is no name here is never asked about.
            if (!text::name_fault(*family.names, candidate)) asked.push_back(std::move(candidate));
        }
    }
    // Different names may lead to the same candidate; it is asked about once.
    asked = text::sorted_once(std::move(asked));
    auto known = known_of(runner, family, asked);
    // The table speaks first: only the names it does not hold need leads.
    auto recorded = recorded_leads(folder, from);
    std::vector<resolve::Leads> wanted;
    for (const auto& name : names) {
        auto at = recorded.find(name);
        // A name with a row in the table is left out even if it has recorded leads, which spares
        // the slower lookups in catalogue and index.
        if (at != recorded.end() && !resolve::row_of(table, crossing.from, name))
            wanted.push_back(at->second);
    }
    auto evidence = leads_here(runner, family, wanted);
    host::say("The lists were written on " + std::string(from.word) + ": each name as it is here.");
    Names here;
    std::string review;
    for (const auto& name : names) {
        auto at = recorded.find(name);
        // A name without recorded leads still gets resolved, with empty leads, from the table and
        // the known names.
        auto resolution = resolve::resolve_name(
            crossing, name, at != recorded.end() ? at->second : resolve::Leads{}, evidence, known);
        auto line = line_of(resolution);
        host::say(line);
        // A guess is held back here unless accepted; a name with nothing found is held back either
        // way.
        if (resolution.found == resolve::Found::none ||
            (!resolve::sure(resolution) && !accept_guesses)) {
            review += line + "\n";
            tally.not_known.push_back(shown(name));
            continue;
        }
        for (const auto& package : resolution.here) {
            // The resolved packages are checked against this family's grammar as well, so a
            // malformed name never reaches the install command.
            if (auto fault = text::name_fault(*family.names, package)) {
                host::report_error(std::string(table_file) + ": " + *fault);
                tally.refused.push_back(shown(package));
            } else if (std::find(here.begin(), here.end(), package) == here.end()) {
                // Two names from the other family can be one package here; it is returned once, at
                // its first place.
                here.push_back(package);
            }
        }
    }
    // A dry run still says and counts the names held back; only the file is left out.
    if (!review.empty() && !runner.dry_run()) {
        auto path = free_review_path(folder);
        review = "# Names of " + std::string(from.word) +
                 " not installed here: guesses install with --accept-guesses.\n" + review;
        host::write_new_files({{path, review}},
                              [&] { host::say("The names to review are in " + path + "."); });
    }
    return here;
}

}  // namespace actions
