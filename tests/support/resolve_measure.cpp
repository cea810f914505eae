/*
 * Scores name resolution between two sides against a list of known answers. cases_of parses the
 * list, measure resolves each name and sorts the outcome into counts, and figures_line words them.
 * asked goes through the same list but collects the names the resolver would ask about, without
 * resolving any. Answer lists are kept sorted, as the comparison in measure relies on it.
 */
#include "resolve_measure.h"

#include <algorithm>
#include <cstdio>

#include "resolve/resolve.h"
#include "text/tool_text.h"

namespace measure {
namespace {

struct Case {
    std::string name;
    std::vector<std::string> truth;
};

// "-" means that the right answer is no package at all and gives an empty list; "b,a" gives "a",
// "b". The sorting is required by std::includes in measure.
std::vector<std::string> split_commas(std::string_view cell) {
    std::vector<std::string> names;
    if (cell == "-") return names;
    std::size_t start = 0;
    while (true) {
        auto comma = cell.find(',', start);
        names.emplace_back(
            cell.substr(start, comma == std::string_view::npos ? cell.npos : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<Case> cases_of(std::string_view list) {
    std::vector<Case> cases;
    for (auto line : text::lines_of(list)) {
        if (line.empty() || line.starts_with('#')) continue;
        auto tab = line.find('\t');
        // Without a tab the whole line is the name, and the case counts as one with no right
        // answer, just as if "-" stood behind a tab.
        cases.push_back({std::string(line.substr(0, tab)),
                         split_commas(tab == line.npos ? "-" : line.substr(tab + 1))});
    }
    return cases;
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names)
        text += (text.empty() ? "" : ",") + name;
    // Writes an empty list the way split_commas reads it, as "-".
    return text.empty() ? "-" : text;
}

std::string percent(int part, int whole) {
    char text[16];
    // 1 of 3 gives "33.3%". An empty list of cases gives "0.0%" instead of a division by zero.
    std::snprintf(text, sizeof text, "%.1f%%", whole == 0 ? 0.0 : 100.0 * part / whole);
    return text;
}

}  // namespace

text::NameSet names_of_lines(std::string_view text) {
    return text::names_in(text);
}

// Each name lands in exactly one of right, wrong, guessed and unknown, so these add up to names;
// guessed_right is a part of guessed.
Figures measure(const resolve::NameTable& table, resolve::Side from, resolve::Side here,
                std::string_view truth_list, const text::NameSet& known) {
    resolve::Crossing crossing{table, from, here};
    Figures figures;
    for (const auto& each : cases_of(truth_list)) {
        ++figures.names;
        auto found = resolve::resolve_name(crossing, each.name, {}, {}, known);
        auto here_names = found.here;
        // std::includes needs both ranges sorted. With the truth "a", a result of "a" and "b"
        // holds it; with the truth "a" and "b", a result of "a" alone does not.
        std::sort(here_names.begin(), here_names.end());
        // A result that holds the right packages and more of the same
        // program (Rust's compiler with its cargo) counts as right.
        bool holds_truth =
            !each.truth.empty() && std::includes(here_names.begin(), here_names.end(),
                                                 each.truth.begin(), each.truth.end());
        // Guesses are counted apart, whether they hit or not, so they raise neither right nor
        // wrong.
        if (found.found == resolve::Found::guess) {
            ++figures.guessed;
            if (holds_truth) ++figures.guessed_right;
        } else if (found.found == resolve::Found::none) {
            // Finding nothing is the right result where the list names no package; otherwise the
            // name counts as unknown, not as wrong.
            if (each.truth.empty()) {
                ++figures.right;
            } else {
                ++figures.unknown;
            }
        } else if (holds_truth) {
            ++figures.right;
        } else {
            // Also reached when something was found for a name whose truth is empty; its line then
            // ends in "not -".
            ++figures.wrong;
            figures.wrong_lines.push_back(each.name + ": " + joined(here_names) + " (" +
                                          std::string(resolve::found_word(found.found)) +
                                          "), not " + joined(each.truth));
        }
    }
    return figures;
}

std::vector<std::string> asked(const resolve::NameTable& table, resolve::Side from,
                               resolve::Side here, std::string_view truth_list) {
    resolve::Crossing crossing{table, from, here};
    std::vector<std::string> names;
    for (const auto& each : cases_of(truth_list)) {
        for (auto& name : resolve::names_to_ask(crossing, each.name))
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    // std::unique drops only neighbouring duplicates, hence the sort before it. Two cases may lead
    // to the same name, which is then returned once.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// Both percentages are shares of all names, guessed and unknown ones included, so they need not
// add up to 100.
std::string figures_line(const Figures& figures) {
    return std::to_string(figures.names) + " names: " + std::to_string(figures.right) + " right (" +
           percent(figures.right, figures.names) + "), " + std::to_string(figures.wrong) +
           " installed wrongly (" + percent(figures.wrong, figures.names) + "), " +
           std::to_string(figures.guessed) + " guessed (" + std::to_string(figures.guessed_right) +
           " of them right), " + std::to_string(figures.unknown) + " unknown";
}

}  // namespace measure
