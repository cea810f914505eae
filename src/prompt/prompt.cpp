/*
 * Picks the drawn list or the numbered lines for each question.
 */
#include "prompt/prompt.h"

#include "host/terminal.h"
#include "prompt/lines.h"
#include "prompt/terminal_list.h"

namespace prompt {

std::vector<std::size_t> ask(const Question& question) {
    return host::prompt_can_use_terminal() ? select_in_terminal(question)
                                           : select_by_lines(question);
}

std::size_t prompt_one(std::string_view message, std::vector<std::string_view> entries) {
    // front() relies on the answer to a single choice never being empty.
    return ask({message, std::move(entries), false, {}}).front();
}

}  // namespace prompt
