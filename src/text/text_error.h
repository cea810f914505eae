#pragma once

#include <cstddef>
#include <string>

namespace text {

// Where a catalogue text goes wrong; line and column are 1-based, the column
// counts bytes.
struct TextError {
    std::size_t line;
    std::size_t column;
    std::string message;
};

// "path:line:column: message", the one line shown on standard error for a bad file.
std::string describe_text_error(const std::string& path, const TextError& error);

}  // namespace text
