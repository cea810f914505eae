#pragma once

#include <string_view>
#include <vector>

// Reading what a package tool printed: lines, blank-separated words.
namespace actions {

bool is_blank(char c);

// The lines of `text`, without their line breaks (a CR before one too); no
// empty last line for a final line break.
std::vector<std::string_view> lines_of(std::string_view text);

// `text` without blanks at either end.
std::string_view trimmed(std::string_view text);

// The words of `text` that blanks and line breaks separate.
std::vector<std::string_view> words_of(std::string_view text);

// The part of `text` before the first of `ends`, trimmed: the package's name
// in "glibc>=2.38" or "libc6 (>= 2.36)".
std::string_view name_before(std::string_view text, std::string_view ends);

}  // namespace actions
