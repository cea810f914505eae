#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "catalogue/line_list.h"
#include "host/result.h"
#include "text/text_error.h"

namespace catalogue {

// Cuts a catalogue value or a menu selection into argument words at runs of
// spaces and tabs; no other character means anything.
std::vector<std::string> split_words(std::string_view value);

// A word of a value and the column it starts at (from 1, in bytes).
struct PlacedWord {
    std::string_view text;
    std::size_t column = 0;
};

// The words split_words finds, each with its place; they point into `value`.
std::vector<PlacedWord> placed_words(std::string_view value);

// Refuses the entries of a line list where a word starts with "-", with the
// place of the first: the tools the entries are handed to would read such a
// word as an option. No package, script or app is named so.
Result<void, text::TextError> check_option_words(const std::vector<Line>& entries);

// One entry of a list, cut once: the line as the person saw it, and the
// argument words it stands for.
struct Entry {
    std::string label;
    std::vector<std::string> words;
};

// The entries of a line list, each cut into its words.
std::vector<Entry> cut_entries(const std::vector<Line>& lines);

// Whether any word of `value` starts with "-".
bool has_option_word(std::string_view value);

}  // namespace catalogue
