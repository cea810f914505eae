#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/result.h"
#include "text/text_error.h"

namespace catalogue {

struct MappingEntry {
    std::string key;    // application ID
    std::string value;  // display name
    // Where the key's first appearance starts, for errors about it.
    std::size_t line = 0;
    std::size_t column = 0;
};

using MappingError = text::TextError;

// Keys are unique and kept in the order of their first appearance.
struct Mapping {
    std::vector<MappingEntry> entries;
};

// Reads a literal mapping of quoted strings, `{ 'key': "value", ... }`, the form
// the Flatpak catalogue is written in. It is only tokenized, never evaluated, so
// nothing in the text can run.
//
// - Blanks (space, tab, form feed), line breaks (LF, CR LF, CR) and comments
//   from "#" to the end of the line may stand between any two tokens. A UTF-8
//   byte order mark at the very start is skipped.
// - A comma after the last entry is allowed.
// - Strings use single or double quotes and end on the same line. The escapes
//   are those of a Python string literal, so a catalogue reads here exactly as
//   it would there: \\ \' \" \n \t \r \a \b \f \v, one to three octal digits,
//   \xHH, \uXXXX and \UXXXXXXXX (code points written out as UTF-8). A backslash
//   before any other character is kept as it stands, backslash included, as
//   Python does; \N{...} is rejected rather than read differently from Python,
//   and so is a backslash before a line break. String prefixes (r, b, f, u) and
//   adjacent strings are not accepted.
// - A repeated key keeps the place of its first appearance and takes the last
//   value. Different keys may share a value.
// - Bytes are taken as they stand (the text is not checked to be UTF-8), except
//   that a NUL byte inside a string is rejected, as Python rejects it, and so
//   is an escape that stands for one: a NUL would cut the ID short when it
//   becomes an argument.
Result<Mapping, MappingError> read_mapping(std::string_view text);

}  // namespace catalogue
