#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "prompt/keys.h"
#include "prompt/question.h"

namespace prompt {

enum class ListEnd { open, confirmed, interrupted, end_of_input };

// Everything the list prompt shows and remembers. It refers to the entries
// without copying them: the filter is a list of indices.
struct ListState {
    const std::vector<std::string_view>* entries = nullptr;
    bool multiple = false;
    ListRules rules;
    std::vector<std::size_t> shown;     // indices of the entries the filter lets through, in order
    std::vector<unsigned char> marked;  // one flag per entry, kept while filtered out
    std::size_t marked_count = 0;
    std::size_t cursor = 0;  // position in `shown`
    std::size_t top = 0;     // position in `shown` of the first row of the window
    std::string filter;
    bool typing = false;   // keys go to the filter text
    bool refused = false;  // the last Enter found nothing marked
    ListEnd outcome = ListEnd::open;
    std::vector<std::size_t> answer;  // entry indices in list order, once confirmed
};

// How the list fits a terminal of `terminal_rows` lines: a window of `rows`
// entries, with a line above and below it for the markers when the list is
// longer than the window.
struct Window {
    std::size_t rows = 1;
    bool markers = false;
    bool header = true;  // the message line
    bool hint = true;    // the key hint line
};
Window list_window(std::size_t shown_count, std::size_t terminal_rows);

ListState open_list(const std::vector<std::string_view>& entries, bool multiple,
                    std::size_t terminal_rows, ListRules rules = {});

// The state after one key. Keys the list has no use for leave it as it was.
ListState press_key(ListState state, const Key& key, std::size_t terminal_rows);

// The state after keys that came in one burst (a paste, keys typed ahead),
// as after each of them in turn, but for two things: a Ctrl-C among them ends
// the list at once, whatever came before it, and each run of characters typed
// into the filter filters the list once, not once a character (the cursor
// stays on the entry it was on before the run, where that one is still shown).
ListState press_keys(ListState state, std::span<const Key> keys, std::size_t terminal_rows);

// Keeps the cursor inside the window after the terminal changed size.
ListState fit_to_terminal(ListState state, std::size_t terminal_rows);

}  // namespace prompt
