#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "prompt/list_state.h"

namespace prompt {

// One question of the list prompt: the message, the entries, whether several
// may be marked, and what the caller says about them (which entry, if any,
// leaves without choosing, and the refusal for an empty multiple choice).
struct Question {
    std::string_view message;
    std::vector<std::string_view> entries;
    bool multiple = false;
    ListRules rules;
};

// Shows the question and returns what the person chose: one entry in single
// choice, the marked entries (in list order, at least one) in multiple choice.
// On a terminal it draws an interactive list; otherwise (a pipe, a file,
// TERM=dumb) it asks by numbered lines. Ctrl-C ends the run with status 130
// and end of input with status 1, both as a Failure.
std::vector<std::string> prompt_select(const Question& question);

// The single-choice form, for callers that want the one entry.
std::string prompt_one(std::string_view message, std::vector<std::string_view> entries);

}  // namespace prompt
