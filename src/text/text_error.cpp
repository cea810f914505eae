/*
 * Joins path, line and column with bare colons; a space precedes the message.
 */
#include "text/text_error.h"

namespace text {

std::string describe_text_error(const std::string& path, const TextError& error) {
    return path + ":" + std::to_string(error.line) + ":" + std::to_string(error.column) + ": " +
           error.message;
}

}  // namespace text
