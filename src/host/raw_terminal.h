#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

// What ended one wait for keys. Several things can come at once.
struct TerminalEvents {
    std::string bytes;         // what was typed: one byte, or none
    bool closed = false;       // no more input: the terminal hung up or reading failed
    bool quiet = false;        // the wait ran out with nothing typed
    bool resized = false;      // the terminal changed size
    bool continued = false;    // the tool runs again after being stopped
    bool interrupted = false;  // SIGINT sent from outside
};

// Owns the terminal while the list prompt reads keys: raw mode (no echo, no
// line editing, the signal keys read as keys), the cursor hidden, and signal
// handlers that give the terminal back before the tool stops or dies. Only one
// lives at a time, and never while a command runs. Everything it changed is
// put back when it goes, on every way out.
class RawTerminal {
  public:
    RawTerminal();
    ~RawTerminal();
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

    // Writes to the terminal in one go (retrying only a short write).
    void write(std::string_view bytes);

    // How many lines the prompt has on screen now, for a handler that must
    // clear them before the tool stops or dies.
    void set_drawn_lines(std::size_t lines);

    // Waits for a key or a signal; `timeout_ms` < 0 waits as long as it
    // takes. Reads one byte at most.
    TerminalEvents wait(int timeout_ms);

    // Whether more typed bytes are there to read at once.
    bool input_waiting() const;

    // Ctrl-Z: clears the prompt's lines, gives the terminal back and stops
    // the tool, as the terminal's own suspend key would; returns in raw mode
    // once the tool is continued.
    void suspend();

    // After a stop: raw mode and the hidden cursor again. Returns whether the
    // prompt's lines were cleared before the stop (so the next frame starts
    // afresh) or are still on screen.
    bool resume();
};

}  // namespace host
