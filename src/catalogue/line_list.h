#pragma once

#include <string_view>
#include <vector>

namespace catalogue {

// Cuts a catalogue text into its entries at every line break it may hold (LF,
// CR LF, CR, VT, FF, FS, GS, RS, NEL, U+2028, U+2029). A break at the very end
// makes no empty last entry; an empty line inside does. Entries are kept as
// written: no trimming, no comments. The entries point into `text`, which has
// to outlive them.
std::vector<std::string_view> read_line_list(std::string_view text);

}  // namespace catalogue
