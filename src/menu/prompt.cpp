/*
 * Picks the terminal or the line-mode prompt, then turns the indices it returns into strings that
 * own their text.
 */
#include "menu/prompt.h"

#include "host/terminal.h"
#include "menu/prompt_lines.h"
#include "menu/prompt_terminal.h"

namespace menu {

std::vector<std::string> prompt_select(std::string_view message,
                                       const std::vector<std::string_view>& entries,
                                       bool multiple) {
    auto chosen = host::prompt_can_use_terminal() ? select_in_terminal(message, entries, multiple)
                                                  : select_by_lines(message, entries, multiple);
    std::vector<std::string> picked;
    picked.reserve(chosen.size());
    for (auto index : chosen)
        picked.emplace_back(entries[index]);
    return picked;
}

std::string prompt_one(std::string_view message, const std::vector<std::string_view>& entries) {
    // front() needs a non-empty answer. Single choice gives exactly one index, because a blank
    // line is asked again instead of returned.
    return prompt_select(message, entries, false).front();
}

}  // namespace menu
