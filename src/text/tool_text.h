#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/result.h"
#include "text/package_names.h"

// Reading what a package tool printed: lines, blank-separated words, and the
// names in them.
namespace text {

// A word a package tool printed where a name goes that is not one: the
// tool's answer is not understood. `input` tells which of a reader's texts
// held it (0 for the first).
struct NotAName {
    std::size_t input = 0;
    std::string message;  // as name_fault words it
};

// `word`, where it follows `grammar`; otherwise why it is not a name.
Result<std::string_view, NotAName> taken_name(const NameGrammar& grammar, std::string_view word,
                                              std::size_t input = 0);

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

}  // namespace text
