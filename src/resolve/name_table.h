#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/result.h"
#include "text/text_error.h"

// The table of programs whose packages are named differently on each family:
// one program a line, one column a family. Pure: text in, rows out.
namespace resolve {

// The families a list can come from, as the table's columns.
enum class Side : std::size_t { arch, debian, fedora };
inline constexpr std::size_t side_count = 3;

// The column of a family's word ("fedora-atomic" shares Fedora's names);
// none for a word that names no family.
std::optional<Side> side_of(std::string_view family_word);
std::string_view side_word(Side side);

struct NameRow {
    // Each family's packages for the program, in the columns' order; none
    // where the family lacks it ("-" in the file).
    std::array<std::vector<std::string>, side_count> names;
    std::size_t line = 0;
};

struct NameTable {
    std::vector<NameRow> rows;
};

// The table's grammar: "#" starts a comment line; every other non-blank line
// holds three cells separated by blanks, for arch, debian and fedora in that
// order. A cell is "-" (the family has no such package) or one or more
// package names joined by "," (all of them make the program there), each a
// name of that family's grammar. Several programs of one family can be one
// of another (Arch's bluez and bluez-utils are Debian's bluez): where a name
// stands in several rows of its column, the first is taken.
Result<NameTable, text::TextError> read_name_table(std::string_view text);

// The row whose `side` column holds `name`; none.
const NameRow* row_of(const NameTable& table, Side side, std::string_view name);

}  // namespace resolve
