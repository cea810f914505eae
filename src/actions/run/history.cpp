/*
 * Writes the history's lines and reads them back into runs. The three line builders return text
 * without a line break and touch no file; Runner::record_installed appends what they build, a
 * "run" line before its first "installed" line, because read_past_runs stops at a line whose run
 * has not begun. Both readers split lines with fields_of and take numbers through number_in, but
 * read_past_runs stops at the first bad line, where next_run_number passes over it.
 */
#include "actions/run/history.h"

#include <algorithm>
#include <charconv>

#include "text/escape.h"
#include "text/tool_text.h"

namespace actions {
namespace {

std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> fields;
    // Empty fields are kept, so the count shows the line's shape: "undone\t3\t" gives three
    // fields, the last one empty, and an empty line gives one.
    for (;;) {
        auto tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) return fields;
        line.remove_prefix(tab + 1);
    }
}

// 0 stands for "no number", which works because runs count from 1. The whole field has to be
// digits: "12" gives 12, while "12x", "+3", "-3", "" and a value too big for int give 0.
int number_in(std::string_view text) {
    int number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc{} || end != text.data() + text.size() || number <= 0) return 0;
    return number;
}

// A field as the file holds it: no tab, no line break, no terminal escape.
std::string field(std::string_view text) {
    std::string escaped;
    text::append_escaped(escaped, text);
    return escaped;
}

}  // namespace

std::string run_line(int number, std::string_view time, std::string_view family,
                     std::string_view command) {
    return "run\t" + std::to_string(number) + "\t" + field(time) + "\t" + field(family) + "\t" +
           field(command);
}

std::string installed_line(int number, std::string_view kind,
                           const std::vector<std::string>& names) {
    std::string line = "installed\t" + std::to_string(number) + "\t" + field(kind) + "\t";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) line += ' ';
        line += field(names[i]);
    }
    return line;
}

std::string undone_line(int number, std::string_view time) {
    return "undone\t" + std::to_string(number) + "\t" + field(time);
}

Result<std::vector<PastRun>, text::TextError> read_past_runs(std::string_view text) {
    std::vector<PastRun> runs;
    auto lines = text::lines_of(text);
    for (std::size_t index = 0; index < lines.size(); ++index) {
        auto line = lines[index];
        if (text::trimmed(line).empty()) continue;
        // Blank lines are skipped but still counted, so the reported line matches the file.
        auto fault = [&](std::string message) {
            return Unexpected{text::TextError{index + 1, 1, std::move(message)}};
        };
        auto fields = fields_of(line);
        int number = fields.size() > 1 ? number_in(fields[1]) : 0;
        if (number == 0) return fault("no run number in the second field");
        // This iterator is good only until `runs` grows; the branch that pushes a run therefore
        // continues at once.
        auto run = std::find_if(runs.begin(), runs.end(),
                                [&](const PastRun& past) { return past.number == number; });
        if (fields[0] == "run" && fields.size() == 5) {
            if (run != runs.end()) return fault("run " + std::to_string(number) + " begins twice");
            runs.push_back({number,
                            std::string(fields[2]),
                            std::string(fields[3]),
                            std::string(fields[4]),
                            {},
                            {}});
            continue;
        }
        if (run == runs.end()) {
            return fault("run " + std::to_string(number) + " has no \"run\" line before it");
        }
        if (fields[0] == "installed" && fields.size() == 4) {
            auto kind =
                std::find_if(run->installed.begin(), run->installed.end(),
                             [&](const InstalledNames& names) { return names.kind == fields[2]; });
            if (kind == run->installed.end()) {
                run->installed.push_back({std::string(fields[2]), {}});
                // The push may have moved the entries, so `kind` is found anew.
                kind = run->installed.end() - 1;
            }
            for (auto name : text::words_of(fields[3])) {
                // Lines of the same run and kind merge: "a b", then "b c", leaves a, b, c in the
                // order first seen.
                if (std::find(kind->names.begin(), kind->names.end(), name) == kind->names.end())
                    kind->names.emplace_back(name);
            }
        } else if (fields[0] == "undone" && fields.size() == 3) {
            run->undone = std::string(fields[2]);
        } else {
            return fault("not a line of the history: \"" + field(fields[0]) + "\" with " +
                         std::to_string(fields.size()) + " fields");
        }
    }
    return runs;
}

int next_run_number(std::string_view text) {
    int highest = 0;
    for (auto line : text::lines_of(text)) {
        auto fields = fields_of(line);
        // An unreadable number counts as 0 and cannot raise the highest: runs 1, 4 and "x" give 5.
        if (fields.size() > 1) highest = std::max(highest, number_in(fields[1]));
    }
    return highest + 1;
}

}  // namespace actions
