/*
 * Puts yes/no and list questions to the user through the prompt module and tells the answers apart
 * by their text. Both list functions append the Back entry last and turn it into nullopt.
 */
#include "actions/ask.h"

#include <algorithm>

#include "prompt/prompt.h"

namespace actions {

bool ask_yes(std::string_view question) {
    return prompt::prompt_one(question, {"Yes", "No"}) == "Yes";
}

std::optional<std::vector<std::string>> choose_or_back(std::string_view message,
                                                       std::vector<std::string_view> entries) {
    entries.push_back(back_entry);
    // Counted after Back is appended, so this is Back's own index: three entries and Back make
    // four, and Back is 3.
    prompt::ListRules rules{entries.size() - 1,
                            R"(mark at least one entry, or "Back to Main Menu")"};
    auto marked = prompt::prompt_select({message, std::move(entries), true, rules});
    if (std::find(marked.begin(), marked.end(), back_entry) != marked.end()) return std::nullopt;
    return marked;
}

std::optional<std::string> choose_one_or_back(std::string_view message,
                                              std::vector<std::string_view> entries) {
    entries.push_back(back_entry);
    prompt::ListRules rules{entries.size() - 1};
    auto chosen = prompt::prompt_select({message, std::move(entries), false, rules}).front();
    if (chosen == back_entry) return std::nullopt;
    return chosen;
}

}  // namespace actions
