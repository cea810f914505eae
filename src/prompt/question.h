#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace prompt {

// What the caller tells the list beyond its entries.
struct ListRules {
    // The position of the entry that leaves without choosing anything, if
    // there is one. Only this position counts as leaving: an entry elsewhere
    // with the same text is an ordinary entry.
    std::optional<std::size_t> back;
    // The refusal shown when a multiple choice is confirmed with nothing marked.
    std::string_view nothing_marked = "mark at least one entry";
};

// One question of the list prompt: the message, the entries, whether several
// may be marked, and what the caller says about them.
struct Question {
    std::string_view message;
    std::vector<std::string_view> entries;
    bool multiple = false;
    ListRules rules;
};

}  // namespace prompt
