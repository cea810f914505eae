#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "prompt/list_state.h"

namespace prompt {

// One drawing of the prompt: its lines, none wider than the terminal (each
// stops short of the last column, so that no terminal wraps it and the line
// count stays exact for the next redraw).
struct Frame {
    std::vector<std::string> lines;
};

// The message line, the window of entries with its markers, and the key hint,
// for a terminal of `columns` by `rows`. Colour codes only when `colour`.
Frame draw_frame(const ListState& state, std::string_view message, bool colour, std::size_t columns,
                 std::size_t rows);

// The bytes that put `next` where the previous frame of `previous_lines`
// lines was (the cursor sits on its last line), clearing only those lines.
std::string replace_frame(std::size_t previous_lines, const Frame& next);

// The bytes that clear a frame of `previous_lines` lines and leave the cursor
// at the start of its first line.
std::string erase_frame(std::size_t previous_lines);

// What stays in the scroll-back once the prompt is done: "? message answer",
// the chosen entries joined by ", " and escaped like the list shows them.
std::string collapsed_line(std::string_view message, const std::vector<std::string_view>& entries,
                           const std::vector<std::size_t>& answer, bool colour);

}  // namespace prompt
