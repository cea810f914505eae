#pragma once

#include <string_view>
#include <variant>
#include <vector>

#include "catalogue/text_error.h"

namespace catalogue {

// Cuts a catalogue text into its entries at every line break it may hold (LF,
// CR LF, CR, VT, FF, FS, GS, RS, NEL, U+2028, U+2029). A break at the very end
// makes no empty last entry; an empty line inside does. Entries are kept as
// written: no trimming, no comments. A UTF-8 byte order mark at the very start
// is not part of the first entry. The entries point into `text`, which has to
// outlive them.
//
// A NUL byte anywhere is an error: entries become program arguments, and a
// NUL would cut an argument short without a word.
std::variant<std::vector<std::string_view>, TextError> read_line_list(std::string_view text);

}  // namespace catalogue
