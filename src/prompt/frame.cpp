/*
 * Builds the bytes of an interactive list without writing them: draw_frame turns a ListState into
 * lines, and replace_frame adds the terminal sequences that put them over the previous frame.
 * Cursor moves are relative, so the caller must pass the line count of the frame drawn last. Text
 * pieces go through LineBuilder, which keeps each line within its width. collapsed_line makes the
 * line that shows the question with its answer.
 */
#include "prompt/frame.h"

#include <limits>

#include "prompt/text_width.h"

namespace prompt {
namespace {

constexpr std::string_view bold = "\x1b[1m";
constexpr std::string_view dim = "\x1b[2m";
constexpr std::string_view green = "\x1b[32m";
constexpr std::string_view yellow = "\x1b[33m";
constexpr std::string_view cyan = "\x1b[36m";
constexpr std::string_view plain = "\x1b[0m";

// A line put together from pieces, each escaped, cut to what is left of the
// line's width, and wrapped in its colour when colour is on.
class LineBuilder {
  public:
    LineBuilder(std::size_t limit, bool colour) : limit_(limit), colour_(colour) {}

    LineBuilder& add(std::string_view raw, std::string_view style = {}) {
        // Returning early on a full line also keeps limit_ - used_ above zero.
        if (raw.empty() || used_ >= limit_) return *this;
        Fitted fitted = fit_text(raw, limit_ - used_);
        used_ += fitted.width;
        // Colour codes are added after fitting, so they take nothing from the width. Each styled
        // piece ends with a reset, so its style does not run into the next.
        if (colour_ && !style.empty()) {
            text_.append(style).append(fitted.text).append(plain);
        } else {
            text_.append(fitted.text);
        }
        return *this;
    }

    // Moves the text out, so it has to be the last call on a builder.
    std::string take() { return std::move(text_); }

  private:
    std::string text_;
    std::size_t used_ = 0;
    std::size_t limit_;
    bool colour_;
};

std::string header_line(const ListState& state, std::string_view message, bool colour,
                        std::size_t limit) {
    LineBuilder line(limit, colour);
    line.add("? ", green).add(message, bold);
    // A filter stays visible after typing has ended; the trailing "_" shows only while typing.
    if (state.typing || !state.filter.empty()) {
        line.add("  /", cyan).add(state.filter);
        if (state.typing) line.add("_", dim);
    }
    return line.take();
}

std::string entry_line(const ListState& state, std::size_t position, bool colour,
                       std::size_t limit) {
    // Positions count the filtered list, while marks and entries use the full one: with shown
    // holding 2 and 5, position 1 is entry 5.
    const std::size_t index = state.shown[position];
    const bool at_cursor = position == state.cursor;
    LineBuilder line(limit, colour);
    line.add(at_cursor ? "> " : "  ", at_cursor ? cyan : std::string_view{});
    if (state.multiple) {
        if (state.marked[index] != 0) {
            line.add("[x] ", green);
        } else {
            line.add("[ ] ");
        }
    }
    line.add((*state.entries)[index], at_cursor ? cyan : std::string_view{});
    return line.take();
}

std::string marker_line(std::size_t hidden, std::string_view where, bool colour,
                        std::size_t limit) {
    // The caller still adds this empty line, so the frame keeps its height when the list is
    // scrolled to an end.
    if (hidden == 0) return {};
    LineBuilder line(limit, colour);
    line.add("  (" + std::to_string(hidden) + " more " + std::string(where) + ")", dim);
    return line.take();
}

std::string hint_line(const ListState& state, bool colour, std::size_t limit) {
    LineBuilder line(limit, colour);
    // The order sets the priority: a refusal hides the typing help, which in turn hides the key
    // list.
    if (state.refused) return line.add(state.rules.nothing_marked, yellow).take();
    if (state.typing) {
        return line.add("type to filter, enter or arrows keep the list, esc clears", dim).take();
    }
    std::string hint;
    if (state.multiple && state.marked_count > 0) {
        hint += std::to_string(state.marked_count) + " marked, ";
    }
    hint += state.multiple ? "up/down move, space mark, a mark all, enter confirm, / filter"
                           : "up/down move, enter choose, / filter";
    if (!state.filter.empty()) hint += ", esc clear filter";
    return line.add(hint, dim).take();
}

std::string move_to_first_line(std::size_t previous_lines) {
    std::string bytes = "\r";
    // A drawn frame leaves the cursor on its last line, so five lines need a move up by four. One
    // line needs none, and terminals take a move of 0 as 1.
    if (previous_lines > 1) bytes += "\x1b[" + std::to_string(previous_lines - 1) + "A";
    return bytes;
}

}  // namespace

Frame draw_frame(const ListState& state, std::string_view message, bool colour, std::size_t columns,
                 std::size_t rows) {
    // One column stays free, so a full line does not reach the edge and wrap, which would upset
    // the line count used for moving back up.
    const std::size_t limit = columns > 1 ? columns - 1 : 1;
    const std::size_t count = state.shown.size();
    const Window window = list_window(count, rows);
    Frame frame;
    if (window.header) frame.lines.push_back(header_line(state, message, colour, limit));

    // The window is recomputed here from the state alone, so a frame is never
    // taller than the terminal even for a state kept in view for another size.
    std::size_t top = state.top;
    // Scrolls just far enough to show the cursor: with top 0, 10 rows and the cursor at 12, top
    // becomes 3 and positions 3 to 12 are drawn.
    if (state.cursor >= top + window.rows) top = state.cursor + 1 - window.rows;
    if (state.cursor < top) top = state.cursor;
    const std::size_t bottom = std::min(count, top + window.rows);

    if (window.markers) frame.lines.push_back(marker_line(top, "above", colour, limit));
    if (count == 0) {
        frame.lines.push_back(LineBuilder(limit, colour).add("  no entry matches", dim).take());
    }
    for (std::size_t position = top; position < bottom; ++position) {
        frame.lines.push_back(entry_line(state, position, colour, limit));
    }
    if (window.markers) frame.lines.push_back(marker_line(count - bottom, "below", colour, limit));
    if (window.hint) frame.lines.push_back(hint_line(state, colour, limit));
    return frame;
}

std::string replace_frame(std::size_t previous_lines, const Frame& next) {
    std::string bytes = move_to_first_line(previous_lines);
    for (std::size_t at = 0; at < next.lines.size(); ++at) {
        // Breaks go between lines only. One after the last would scroll a frame that fills the
        // screen and leave the cursor a line too low for the next move up.
        if (at > 0) bytes += "\r\n";
        bytes += next.lines[at];
        // Clears what a longer old line left to the right.
        bytes += "\x1b[K";
    }
    // Clears the lines left below when the previous frame was taller.
    bytes += "\x1b[J";
    return bytes;
}

std::string erase_frame(std::size_t previous_lines) {
    return move_to_first_line(previous_lines) + "\x1b[J";
}

std::string collapsed_line(std::string_view message, const std::vector<std::string_view>& entries,
                           const std::vector<std::size_t>& answer, bool colour) {
    std::string joined;
    // The answer indexes the full entry list, not the filtered one.
    for (std::size_t index : answer) {
        if (!joined.empty()) joined += ", ";
        joined += entries[index];
    }
    // No width limit applies here, so a long answer is kept whole and may wrap.
    LineBuilder line(std::numeric_limits<std::size_t>::max(), colour);
    line.add("? ", green).add(message, bold);
    if (!joined.empty()) line.add(" ").add(joined, cyan);
    return line.take();
}

}  // namespace prompt
