/*
 * Splits each line of the log at its tabs, drops runs that did not end with status 0, and cuts the
 * script's name out of the command field.
 */
#include "text/script_log.h"

#include <algorithm>

#include "text/tool_text.h"

namespace text {

std::vector<std::string> scripts_ended_well(std::string_view log) {
    constexpr std::string_view built_in = "  # the built-in ";
    std::vector<std::string> names;
    for (auto line : lines_of(log)) {
        std::vector<std::string_view> fields;
        for (std::size_t start = 0;;) {
            auto tab = line.find('\t', start);
            // On the last field tab is npos, and substr stops at the line's end.
            fields.push_back(line.substr(start, tab - start));
            if (tab == std::string_view::npos) break;
            start = tab + 1;
        }
        if (fields.size() < 3 || fields[2] != "exit status 0") continue;
        auto command = fields[1];
        auto mark = command.find(built_in);
        if (!command.starts_with("bash /dev/fd/3") || mark == std::string_view::npos) continue;
        auto script = command.substr(mark + built_in.size());
        // Without a ", " find gives npos, which keeps the whole rest.
        script = script.substr(0, script.find(", "));
        if (script.ends_with(".sh")) names.emplace_back(script);
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

}  // namespace text
