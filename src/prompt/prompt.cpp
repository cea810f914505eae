#include "prompt/prompt.h"

#include "host/terminal.h"
#include "prompt/lines.h"
#include "prompt/terminal_list.h"

namespace prompt {

std::vector<std::string> prompt_select(const Question& question) {
    auto chosen = host::prompt_can_use_terminal()
                      ? select_in_terminal(question.message, question.entries, question.multiple,
                                           question.rules)
                      : select_by_lines(question.message, question.entries, question.multiple,
                                        question.rules);
    std::vector<std::string> picked;
    picked.reserve(chosen.size());
    for (auto index : chosen)
        picked.emplace_back(question.entries[index]);
    return picked;
}

std::string prompt_one(std::string_view message, std::vector<std::string_view> entries) {
    return prompt_select({message, std::move(entries), false, {}}).front();
}

}  // namespace prompt
