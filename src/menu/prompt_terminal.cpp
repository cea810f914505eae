/*
 * Passes the question on to the line-mode prompt, so answers, hints and end of input behave as
 * there.
 */
#include "menu/prompt_terminal.h"

#include "menu/prompt_lines.h"

namespace menu {

std::vector<std::size_t> select_in_terminal(std::string_view message,
                                            const std::vector<std::string>& entries,
                                            bool multiple) {
    return select_by_lines(message, entries, multiple);
}

}  // namespace menu
