#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace prompt {

// What a key press means to the list prompt. Control keys are read with the
// terminal's own signal keys switched off, so Ctrl-C, Ctrl-D and Ctrl-Z arrive
// here as keys: Ctrl-D and Ctrl-Z are handled in order with everything typed
// before them, Ctrl-C at once (see press_keys).
enum class KeyKind {
    text,  // one printable character, in Key::text
    up,
    down,
    home,
    end,
    page_up,
    page_down,
    enter,
    backspace,
    escape,
    interrupt,     // Ctrl-C
    end_of_input,  // Ctrl-D, or the terminal went away
    suspend,       // Ctrl-Z
    redraw,        // Ctrl-L
    ignored,       // a key or sequence the prompt has no use for
};

struct Key {
    KeyKind kind = KeyKind::ignored;
    std::string text;
    bool operator==(const Key&) const = default;
};

// Takes the keys out of bytes read from the terminal. Bytes that may be the
// start of a longer sequence (an ESC, half a UTF-8 character) stay in
// `pending` for the next read; when `input_paused` says no more bytes came
// soon after, a lone ESC is the Escape key; an ESC followed at once by a key
// that starts no sequence is Alt with that key, read as the key alone.
std::vector<Key> take_keys(std::string& pending, bool input_paused);

}  // namespace prompt
