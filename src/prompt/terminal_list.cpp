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

// The terminal side of the list: keeps the size and what is on screen, and
// draws each state with one write.
class Screen {
  public:
    Screen(host::RawTerminal& terminal, std::string_view message)
        : terminal_(terminal), message_(message), colour_(host::colour_allowed()) {}

    void draw(const ListState& state) {
        Frame frame = draw_frame(state, message_, colour_, size_.columns, size_.rows);
        terminal_.write(replace_frame(drawn_, frame));
        drawn_ = frame.lines.size();
        terminal_.set_drawn_lines(drawn_);
    }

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
        terminal_.write("\x1b[H\x1b[2J");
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
        for (const Key& key : take_keys(pending, events.quiet || events.closed)) {
            if (state.outcome != ListEnd::open) break;
            if (key.kind == KeyKind::suspend) {
                terminal.suspend();
                screen.forget_drawn();
                screen.measure();
                state = fit_to_terminal(std::move(state), screen.rows());
                continue;
            }
            state = press_key(std::move(state), key, screen.rows());
        }
        if (events.closed && state.outcome == ListEnd::open) state.outcome = ListEnd::end_of_input;
        // Keys that came together (a paste, a held key) are drawn once.
        if (state.outcome == ListEnd::open && !terminal.input_waiting()) screen.draw(state);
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
