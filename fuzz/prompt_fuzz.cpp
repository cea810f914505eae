// The list prompt's key handling and drawing on random small lists, terminal
// sizes and key bytes: the cursor stays on the filtered list and inside the
// window, marks and answers stay consistent, and a frame holds no raw control
// character and no line wider than the terminal.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "prompt/frame.h"
#include "prompt/keys.h"
#include "prompt/list_state.h"
#include "prompt/text_width.h"

namespace {

void require(bool holds) {
    if (!holds) std::abort();
}

// Reads the fuzzer's bytes front to back; zeros once they run out.
class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::string text(std::size_t length) {
        length = std::min(length, size_ - at_);
        std::string out(reinterpret_cast<const char*>(data_ + at_), length);
        at_ += length;
        return out;
    }
    bool done() const { return at_ >= size_; }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Code points a frame must never send raw: C0 and C1 controls, DEL, and the
// line separators and bidirectional controls that would move or reorder text.
bool is_forbidden(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code < 0xA0) || code == 0x061C || code == 0x200E ||
           code == 0x200F || code == 0x2028 || code == 0x2029 ||
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

// Decodes strict UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF) on its own, so that the check does not lean on the decoder it
// checks; aborts on anything else.
std::vector<char32_t> strict_code_points(std::string_view text) {
    std::vector<char32_t> codes;
    for (std::size_t at = 0; at < text.size();) {
        auto lead = static_cast<unsigned char>(text[at]);
        std::size_t length = lead < 0x80   ? 1
                             : lead < 0xC2 ? 0
                             : lead < 0xE0 ? 2
                             : lead < 0xF0 ? 3
                             : lead < 0xF5 ? 4
                                           : 0;
        require(length != 0 && at + length <= text.size());
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[at + k]);
            require((next & 0xC0) == 0x80);
            code = (code << 6) | (next & 0x3F);
        }
        constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        require(code >= smallest[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF));
        codes.push_back(code);
        at += length;
    }
    return codes;
}

// The line without the colour codes the frame writes itself (ESC [ digits m),
// which are only allowed when colour is on.
std::string without_colour_codes(std::string_view line, bool colour) {
    std::string out;
    for (std::size_t at = 0; at < line.size();) {
        if (line[at] != '\x1b') {
            out += line[at++];
            continue;
        }
        require(colour);
        std::size_t end = at + 1;
        require(end < line.size() && line[end] == '[');
        ++end;
        while (end < line.size() &&
               (std::isdigit(static_cast<unsigned char>(line[end])) != 0 || line[end] == ';'))
            ++end;
        require(end < line.size() && line[end] == 'm');
        at = end + 1;
    }
    return out;
}

void check_line(std::string_view line, bool colour, std::size_t columns) {
    std::size_t width = 0;
    for (char32_t code : strict_code_points(without_colour_codes(line, colour))) {
        require(!is_forbidden(code));
        width += static_cast<std::size_t>(prompt::codepoint_width(code));
    }
    // Each line stops short of the last column, so no terminal wraps it.
    require(width <= (columns > 1 ? columns - 1 : 1));
}

bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

void check_state(const prompt::ListState& state, const std::vector<std::string_view>& entries,
                 std::size_t rows) {
    const auto& shown = state.shown;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        require(shown[i] < entries.size());
        require(i == 0 || shown[i - 1] < shown[i]);
    }
    if (state.filter.empty()) require(shown.size() == entries.size());
    // For ASCII text, whether an entry is shown can be told without folding tables.
    if (is_ascii(state.filter)) {
        std::string needle = lower_ascii(state.filter);
        for (std::size_t index = 0; index < entries.size(); ++index) {
            if (!is_ascii(entries[index])) continue;
            bool matches = lower_ascii(entries[index]).find(needle) != std::string::npos;
            require(matches == std::binary_search(shown.begin(), shown.end(), index));
        }
    }

    if (shown.empty()) {
        require(state.cursor == 0 && state.top == 0);
    } else {
        require(state.cursor < shown.size());
        auto window = prompt::list_window(shown.size(), rows);
        require(state.top <= state.cursor && state.cursor < state.top + window.rows);
    }

    require(state.marked.size() == entries.size());
    auto marked = static_cast<std::size_t>(std::count_if(
        state.marked.begin(), state.marked.end(), [](unsigned char flag) { return flag != 0; }));
    require(marked == state.marked_count);
    require(state.multiple || marked == 0);

    if (state.outcome == prompt::ListEnd::confirmed) {
        const auto& answer = state.answer;
        require(!answer.empty());
        require(state.multiple || answer.size() == 1);
        for (std::size_t i = 0; i < answer.size(); ++i) {
            require(answer[i] < entries.size());
            require(i == 0 || answer[i - 1] < answer[i]);
            require(!state.multiple || state.marked[answer[i]] != 0);
        }
        require(!state.multiple || answer.size() == marked);
    }
}

void check_frame(const prompt::ListState& state, std::string_view message, bool colour,
                 std::size_t columns, std::size_t rows) {
    prompt::Frame frame = prompt::draw_frame(state, message, colour, columns, rows);
    // A line stays free above the frame; three lines (message, one entry,
    // hint) are the least a frame can be.
    // Never taller than the terminal, and a line free above it where there is room.
    require(frame.lines.size() <= (rows >= 4 ? rows - 1 : rows));
    for (const auto& line : frame.lines)
        check_line(line, colour, columns);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input input(data, size);
    std::uint8_t flags = input.byte();
    const bool multiple = (flags & 1) != 0;
    const bool colour = (flags & 2) != 0;
    const bool last_is_back = (flags & 4) != 0;
    std::size_t columns = input.byte() % 100 + 1;
    std::size_t rows = input.byte() % 40 + 1;
    std::string message = input.text(input.byte() % 16);
    std::vector<std::string> texts(input.byte() % 12);
    for (auto& text : texts)
        text = input.text(input.byte() % 24);
    const std::vector<std::string_view> entries(texts.begin(), texts.end());

    // The last entry may stand for Back, as in the menu's lists.
    prompt::ListRules rules;
    if (last_is_back && !entries.empty()) rules.back = entries.size() - 1;
    prompt::ListState state = prompt::open_list(entries, multiple, rows, rules);
    check_state(state, entries, rows);
    check_frame(state, message, colour, columns, rows);

    std::string pending;
    while (!input.done()) {
        // A header byte per read: how many bytes came, whether input paused
        // after them, and now and then a new terminal size.
        std::uint8_t header = input.byte();
        if ((header & 0x40) != 0) {
            columns = input.byte() % 100 + 1;
            rows = input.byte() % 40 + 1;
            state = prompt::fit_to_terminal(std::move(state), rows);
            check_state(state, entries, rows);
        }
        pending += input.text(header % 8 + 1);
        const std::vector<prompt::Key> keys = prompt::take_keys(pending, (header & 0x80) != 0);
        for (const auto& key : keys) {
            if (key.kind == prompt::KeyKind::text) require(!key.text.empty());
        }
        // The keys of a read pressed one by one, or together as the tool
        // presses a burst.
        const bool together = (header & 0x20) != 0;
        for (std::size_t at = 0; at < keys.size(); at += together ? keys.size() : 1) {
            auto before = state.outcome;
            const std::span<const prompt::Key> pressed(keys.data() + at,
                                                       together ? keys.size() : 1);
            state = prompt::press_keys(std::move(state), pressed, rows);
            // Once the prompt is done, no key changes what it answered.
            if (before != prompt::ListEnd::open) require(state.outcome == before);
            check_state(state, entries, rows);
            check_frame(state, message, colour, columns, rows);
        }
    }
    if (state.outcome == prompt::ListEnd::confirmed) {
        std::string line = prompt::collapsed_line(message, entries, state.answer, colour);
        for (char32_t code : strict_code_points(without_colour_codes(line, colour)))
            require(!is_forbidden(code));
    }
    return 0;
}
