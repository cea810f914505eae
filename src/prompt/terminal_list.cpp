#include "prompt/terminal_list.h"

#include "host/failure.h"
#include "host/input.h"
#include "host/output.h"
#include "host/raw_terminal.h"
#include "host/terminal.h"
#include "prompt/frame.h"
#include "prompt/keys.h"
#include "prompt/list_state.h"

namespace prompt {
namespace {

// How long a lone ESC waits for the rest of an arrow key's sequence before it
// counts as the Escape key.
constexpr int escape_wait_ms = 40;

const std::string clear_screen = "\x1b[H\x1b[2J";

// Whether a key only adds to, or takes from, what is typed. Such keys wait
// for the rest of their burst and are pressed together; any other key may end
// the list, so it is pressed before another byte is read, which leaves what is
// typed after the answer in the terminal for whatever reads next.
bool waits_for_burst(const Key& key) {
    return key.kind == KeyKind::text || key.kind == KeyKind::backspace;
}

// The terminal side of the list: keeps the size and what is on screen, and
// draws each state with one write.
class Screen {
  public:
    Screen(host::RawTerminal& terminal, std::string_view message)
        : terminal_(terminal), message_(message), colour_(host::colour_allowed()) {}

    void draw(const ListState& state) {
        Frame frame = draw_frame(state, message_, colour_, size_.columns, size_.rows);
        terminal_.write(clear_ ? clear_screen + replace_frame(0, frame)
                               : replace_frame(drawn_, frame));
        clear_ = false;
        drawn_ = frame.lines.size();
        terminal_.set_drawn_lines(drawn_);
    }

    // Ctrl-L: the next frame starts at the top of a cleared screen, as line
    // editors redraw, whatever another program left on the screen meanwhile.
    void clear_before_next_draw() { clear_ = true; }

    // Leaves "? message answer" where the list was.
    void collapse(const std::vector<std::string_view>& entries,
                  const std::vector<std::size_t>& answer) {
        terminal_.write(erase_frame(drawn_) + collapsed_line(message_, entries, answer, colour_) +
                        "\r\n");
        drawn_ = 0;
        terminal_.set_drawn_lines(0);
    }

    void measure() { size_ = host::terminal_size(); }
    void forget_drawn() { drawn_ = 0; }

    // After a resize, or a stop the tool could not see coming, the terminal
    // may have moved or rewrapped the old frame, so moving up by its height
    // would land anywhere: start again at the top of a cleared screen.
    void restart() {
        terminal_.write(clear_screen);
        drawn_ = 0;
        terminal_.set_drawn_lines(0);
    }
    std::size_t rows() const { return size_.rows; }

  private:
    host::RawTerminal& terminal_;
    std::string_view message_;
    bool colour_;
    host::TerminalSize size_ = host::terminal_size();
    std::size_t drawn_ = 0;
    bool clear_ = false;
};

}  // namespace

std::vector<std::size_t> select_in_terminal(const Question& question) {
    const auto& entries = question.entries;
    host::flush_output();
    host::discard_input_left_by_commands();
    host::RawTerminal terminal;
    Screen screen(terminal, question.message);
    ListState state = open_list(entries, question.multiple, screen.rows(), question.rules);
    screen.draw(state);

    std::string pending;
    std::vector<Key> held;  // keys of the current burst, not pressed yet
    auto press_held = [&] {
        if (held.empty()) return;
        const KeyKind last = held.back().kind;
        state = press_keys(std::move(state), held, screen.rows());
        held.clear();
        if (state.outcome != ListEnd::open) return;
        if (last == KeyKind::redraw) screen.clear_before_next_draw();
        if (last == KeyKind::suspend) {
            terminal.suspend();
            screen.forget_drawn();
            screen.measure();
            state = fit_to_terminal(std::move(state), screen.rows());
        }
    };
    while (state.outcome == ListEnd::open) {
        host::TerminalEvents events = terminal.wait(pending.empty() ? -1 : escape_wait_ms);
        if (events.continued) {
            if (terminal.resume()) {
                screen.forget_drawn();
            } else {
                screen.restart();
            }
            screen.measure();
            state = fit_to_terminal(std::move(state), screen.rows());
        }
        if (events.resized) {
            screen.restart();
            screen.measure();
            state = fit_to_terminal(std::move(state), screen.rows());
        }
        if (events.interrupted) state.outcome = ListEnd::interrupted;

        pending += events.bytes;
        for (Key& key : take_keys(pending, events.quiet || events.closed)) {
            held.push_back(std::move(key));
            if (!waits_for_burst(held.back())) press_held();
            if (state.outcome != ListEnd::open) break;
        }
        // Keys that came together (a paste, a held key) are pressed and drawn once.
        const bool more = !events.closed && terminal.input_waiting();
        if (!more) press_held();
        if (events.closed && state.outcome == ListEnd::open) state.outcome = ListEnd::end_of_input;
        if (state.outcome == ListEnd::open && !more) screen.draw(state);
    }

    if (state.outcome == ListEnd::confirmed) {
        screen.collapse(entries, state.answer);
        return state.answer;
    }
    screen.collapse(entries, {});
    if (state.outcome == ListEnd::interrupted) {
        throw Failure("interrupted", ExitStatus::interrupted);
    }
    throw Failure("end of input while waiting for an answer");
}

}  // namespace prompt
