/*
 * Turns the text of the name table into rows and looks rows up by a name in one family's column.
 * The numeric value of a Side is used throughout as an index, into the family words, the cells of
 * a line and the names of a row, so all of them must keep the same order. Reading stops at the
 * first fault and returns it with its line and column instead of a partial table.
 */
#include "resolve/name_table.h"

#include <string>

#include "text/package_names.h"
#include "text/tool_text.h"

namespace resolve {
namespace {

constexpr std::array<std::string_view, side_count> words = {"arch", "debian", "fedora"};

const text::NameGrammar& grammar_of(std::size_t side) {
    switch (side) {
        case 0:
            return text::arch_names;
        case 1:
            return text::debian_names;
        default:
            return text::rpm_names;
    }
}

// One blank-separated piece of a line. `text` is a view into that line, so it must not outlive the
// input; `column` counts from 1, for error messages.
struct Cell {
    std::string_view text;
    std::size_t column;
};

std::vector<Cell> cells_of(std::string_view line) {
    std::vector<Cell> cells;
    std::size_t at = 0;
    while (at < line.size()) {
        if (text::is_blank(line[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < line.size() && !text::is_blank(line[end]))
            ++end;
        cells.push_back({line.substr(at, end - at), at + 1});
        at = end;
    }
    return cells;
}

}  // namespace

std::optional<Side> side_of(std::string_view family_word) {
    // An alias on the way in only: side_word gives "fedora" back for it.
    if (family_word == "fedora-atomic") return Side::fedora;
    for (std::size_t i = 0; i < side_count; ++i)
        if (words[i] == family_word) return static_cast<Side>(i);
    return std::nullopt;
}

std::string_view side_word(Side side) {
    return words[static_cast<std::size_t>(side)];
}

Result<NameTable, text::TextError> read_name_table(std::string_view text) {
    NameTable table;
    std::size_t number = 0;
    for (auto line : text::lines_of(text)) {
        // Counted before any line is skipped, so that comments and blank lines keep the reported
        // numbers true to the file.
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto cells = cells_of(line);
        // The mark is looked for in the first cell, so an indented "#" also starts a comment,
        // while one in a later cell is read as part of a name.
        if (cells.empty() || cells.front().text.starts_with('#')) continue;
        if (cells.size() != side_count) {
            // Points at the first surplus cell, or just past the end of the line when cells are
            // lacking: "a b" is faulted at column 4.
            std::size_t column =
                cells.size() > side_count ? cells[side_count].column : line.size() + 1;
            return Unexpected{text::TextError{
                number, column,
                "a row holds " + std::to_string(cells.size()) +
                    " cells where it needs 3: the arch, debian and fedora names (\"-\" for none)"}};
        }
        NameRow row;
        row.line = number;
        bool any = false;
        for (std::size_t side = 0; side < side_count; ++side) {
            const Cell& cell = cells[side];
            if (cell.text == "-") continue;
            any = true;
            std::size_t start = 0;
            while (true) {
                auto comma = cell.text.find(',', start);
                auto name =
                    cell.text.substr(start, comma == std::string_view::npos ? std::string_view::npos
                                                                            : comma - start);
                // `start` is an offset within the cell, so the sum is the name's place in the
                // line. For "bluez,bluez-utils" in a cell at column 1, the second name starts at
                // offset 6 and is reported at column 7.
                std::size_t column = cell.column + start;
                if (auto fault = text::name_fault(grammar_of(side), name)) {
                    return Unexpected{text::TextError{number, column, *fault}};
                }
                row.names[side].emplace_back(name);
                if (comma == std::string_view::npos) break;
                start = comma + 1;
            }
        }
        if (!any) {
            return Unexpected{
                text::TextError{number, cells.front().column, "a row names no package at all"}};
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

// Scans in file order, which is what makes the first of several rows win. The pointer leads into
// `table.rows` and holds only as long as the table lives and its rows are not changed.
const NameRow* row_of(const NameTable& table, Side side, std::string_view name) {
    for (const auto& row : table.rows) {
        for (const auto& held : row.names[static_cast<std::size_t>(side)])
            if (held == name) return &row;
    }
    return nullptr;
}

}  // namespace resolve
