#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "host/result.h"
#include "text/text_error.h"

namespace catalogue {

// One entry of a line list: its text as written, and the number of the line
// it stands on (from 1, every line counted, comments included), so that an
// error about it names its place.
struct Line {
    std::string_view text;
    std::size_t number = 0;

    bool operator==(const Line&) const = default;
};

// Cuts a catalogue text into its entries at every line break it may hold (LF,
// CR LF, CR, VT, FF, FS, GS, RS, NEL, U+2028, U+2029). A break at the very end
// makes no empty last entry; an empty line inside does. A line whose first
// character other than a space or a tab is "#" is a comment and no entry.
// Entries are kept as written: no trimming. A UTF-8 byte order mark at the
// very start is not part of the first entry. The entries point into `text`,
// which has to outlive them.
//
// A NUL byte anywhere is an error: entries become program arguments, and a
// NUL would cut an argument short without a word.
Result<std::vector<Line>, text::TextError> read_line_list(std::string_view text);

// Whether `line` is a comment: its first character other than a space or a
// tab is "#".
bool is_comment(std::string_view line);

}  // namespace catalogue
