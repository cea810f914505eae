/*
 * Reads tab-separated leads line by line into a map keyed by package name. Unlike a reader that
 * stops at its first error, it records each bad line as a fault and goes on, so one result can
 * carry both leads and faults. A line passes its checks in order (tabs, name, kind, value) and
 * reports only the first that fails.
 */
#include "resolve/program_ids.h"

#include <optional>

#include "text/escape.h"

namespace resolve {
namespace {

// Why `word`, an ID or a command, cannot be one; none where it can.
std::optional<std::string> lead_fault(std::string_view word, std::string_view kind) {
    if (word.empty()) return "an empty " + std::string(kind);
    if (word.front() == '-') return "a " + std::string(kind) + " cannot start with \"-\"";
    // Read as unsigned so that UTF-8 bytes from 0x80 up don't turn negative where char is signed
    // and pass for control characters.
    for (unsigned char c : word) {
        if (c <= ' ' || c == 0x7f) {
            return "a " + std::string(kind) + " holds no blanks or control characters";
        }
        if (c == '/' && kind == "command") return "a command is a name, not a path";
    }
    return std::nullopt;
}

}  // namespace

ProgramIds read_program_ids(std::string_view text, const text::NameGrammar& names) {
    ProgramIds ids;
    std::size_t number = 0;
    while (!text.empty()) {
        ++number;
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        // The last line may lack a newline; the whole rest is then removed, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        auto fault = [&](std::size_t column, std::string message) {
            ids.faults.push_back({number, column, std::move(message)});
        };
        auto first = line.find('\t');
        // A missing first tab carries over as npos, so the one test below covers both tabs.
        auto second = first == std::string_view::npos ? first : line.find('\t', first + 1);
        if (second == std::string_view::npos) {
            fault(1, "expected NAME, a tab, appstream or command, a tab, and its value");
            continue;
        }
        auto name = line.substr(0, first);
        auto kind = line.substr(first + 1, second - first - 1);
        auto value = line.substr(second + 1);
        if (auto bad = text::name_fault(names, name)) {
            fault(1, *bad);
            continue;
        }
        if (kind != "appstream" && kind != "command") {
            std::string message = "expected appstream or command, not \"";
            text::append_escaped(message, kind);
            // Tab offsets count from 0 and columns from 1, hence the 2 to reach the field after a
            // tab. In "vim<TAB>command<TAB>vi" the tabs are at 3 and 11, so the kind is at column
            // 5 and the value at 13.
            fault(first + 2, message + "\"");
            continue;
        }
        bool component = kind == "appstream";
        if (auto bad = lead_fault(value, component ? "component ID" : "command")) {
            fault(second + 2, *bad);
            continue;
        }
        // Creates the entry if needed, so it comes after every check: a faulty line leaves no
        // empty leads behind.
        auto& leads = ids.leads[std::string(name)];
        auto& lead = component ? leads.component : leads.command;
        if (!lead) lead = std::string(value);
    }
    return ids;
}

}  // namespace resolve
