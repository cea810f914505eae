/*
 * Asks questions in two ways: as prompt lists whose answers are positions, and as one plain line
 * of input. The list functions append the leaving entry last and compare positions, so a caller's
 * entry with the same words stays a real choice.
 */
#include "actions/ask/ask.h"

#include <algorithm>

#include "host/failure.h"
#include "host/input.h"
#include "host/output.h"
#include "prompt/prompt.h"

namespace actions {

bool ask_yes(std::string_view question) {
    return prompt::prompt_one(question, {"Yes", "No"}) == 0;
}

bool ask_y_or_n(std::string_view question) {
    host::discard_input_left_by_commands();
    host::say(std::string(question) + " (y/n)");
    auto answer = host::read_input_line();
    // Only a missing line throws; an empty line, "Y" or "yes" is unequal to "y" and counts as no.
    if (!answer) throw Failure("end of input while waiting for the answer y or n");
    return *answer == "y";
}

void offer_to_install(std::string_view question, std::string_view declined,
                      const std::function<void()>& install) {
    if (ask_yes(question)) {
        install();
    } else {
        host::say(declined);
    }
}

std::optional<std::vector<std::size_t>> choose_or_back(std::string_view message,
                                                       std::vector<std::string_view> entries) {
    // Taken before Back is appended, when the size is the index Back will get: entries 0 to 2 make
    // Back 3.
    std::size_t back = entries.size();
    entries.push_back(back_entry);
    prompt::ListRules rules{back, R"(mark at least one entry, or "Back to Main Menu")"};
    auto marked = prompt::ask({message, std::move(entries), true, rules});
    if (std::find(marked.begin(), marked.end(), back) != marked.end()) return std::nullopt;
    return marked;
}

std::optional<std::size_t> choose_one_or_back(std::string_view message,
                                              std::vector<std::string_view> entries,
                                              std::string_view leave) {
    std::size_t back = entries.size();
    entries.push_back(leave);
    auto chosen = prompt::ask({message, std::move(entries), false, {back}}).front();
    if (chosen == back) return std::nullopt;
    return chosen;
}

}  // namespace actions
