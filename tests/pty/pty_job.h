#pragma once

// The built binary on a pseudo-terminal (harness::TerminalProcess) started
// from a sandbox, and a model of the few terminal controls the list prompt
// uses, to read the screen it leaves.

#include <termios.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"
#include "process.h"

namespace pty_test {

// The sandbox's binary, with no arguments unless given, on a terminal of this
// size that calls itself an xterm; `typed_first` waits in the terminal's input
// before it starts.
class PtyJob : public harness::TerminalProcess {
  public:
    explicit PtyJob(const harness::Sandbox& box, unsigned short rows = 24,
                    unsigned short columns = 80,
                    const std::map<std::string, std::string>& extra_environment = {},
                    const std::vector<std::string>& arguments = {},
                    std::string_view typed_first = {})
        : TerminalProcess(box.command({}, arguments, with_term(extra_environment)), rows, columns,
                          typed_first) {}

  private:
    static std::map<std::string, std::string> with_term(
        const std::map<std::string, std::string>& extra) {
        std::map<std::string, std::string> variables{{"TERM", "xterm-256color"}};
        for (const auto& [key, value] : extra)
            variables[key] = value;
        return variables;
    }
};

// Whether two sets of terminal modes are the same in every field a program
// can change.
inline bool same_modes(const struct termios& a, const struct termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

inline bool raw_modes(const struct termios& modes) {
    return (modes.c_lflag & (ICANON | ECHO | ISIG)) == 0;
}

// What a terminal shows after the bytes it was sent: the lines scrolled off
// the top, then the screen. Knows carriage return, line feed, cursor up,
// erase in line and erase below, colours (ignored) and cursor visibility;
// every character takes one cell.
class ScreenModel {
  public:
    ScreenModel(std::size_t rows, std::size_t columns)
        : rows_(rows), columns_(columns), screen_(rows, std::vector<std::string>(columns)) {}

    void feed(std::string_view bytes) {
        for (std::size_t at = 0; at < bytes.size();)
            at = step(bytes, at);
    }

    // Every line, scroll-back first, without trailing blanks or empty lines at the end.
    std::vector<std::string> lines() const {
        std::vector<std::string> all = history_;
        for (const auto& row : screen_)
            all.push_back(join(row));
        while (!all.empty() && all.back().empty())
            all.pop_back();
        return all;
    }

    bool cursor_visible() const { return cursor_visible_; }

  private:
    static std::string join(const std::vector<std::string>& row) {
        std::string line;
        for (const auto& cell : row)
            line += cell.empty() ? " " : cell;
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        return line;
    }

    void line_feed() {
        if (row_ + 1 < rows_) {
            ++row_;
            return;
        }
        history_.push_back(join(screen_.front()));
        screen_.erase(screen_.begin());
        screen_.emplace_back(columns_);
    }

    std::size_t step(std::string_view bytes, std::size_t at) {
        unsigned char byte = static_cast<unsigned char>(bytes[at]);
        if (byte == '\r') {
            column_ = 0;
            return at + 1;
        }
        if (byte == '\n') {
            line_feed();
            return at + 1;
        }
        if (byte == 0x1b && at + 1 < bytes.size() && bytes[at + 1] == '[') {
            std::size_t end = at + 2;
            while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e))
                ++end;
            if (end == bytes.size()) return end;
            control(bytes.substr(at + 2, end - at - 2), bytes[end]);
            return end + 1;
        }
        if (byte < 0x20 || byte == 0x7f) return at + 1;
        std::size_t length = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc0 ? 2 : 1;
        if (column_ >= columns_) {
            column_ = 0;
            line_feed();
        }
        screen_[row_][column_++] = std::string(bytes.substr(at, length));
        return at + length;
    }

    void control(std::string_view parameters, char final) {
        std::size_t count = parameters.empty() || parameters[0] == '?'
                                ? 1
                                : std::strtoul(std::string(parameters).c_str(), nullptr, 10);
        switch (final) {
            case 'A':
                row_ = row_ > count ? row_ - count : 0;
                break;
            case 'H':  // only ever sent bare, for the top left corner
                row_ = 0;
                column_ = 0;
                break;
            case 'K':
                for (std::size_t c = column_; c < columns_; ++c)
                    screen_[row_][c].clear();
                break;
            case 'J':
                if (parameters == "2") {
                    for (auto& row : screen_)
                        row.assign(columns_, std::string());
                    break;
                }
                for (std::size_t c = column_; c < columns_; ++c)
                    screen_[row_][c].clear();
                for (std::size_t r = row_ + 1; r < rows_; ++r) {
                    screen_[r].assign(columns_, std::string());
                }
                break;
            case 'h':
            case 'l':
                if (parameters == "?25") cursor_visible_ = final == 'h';
                break;
            default:
                break;
        }
    }

    std::size_t rows_;
    std::size_t columns_;
    std::vector<std::vector<std::string>> screen_;
    std::vector<std::string> history_;
    std::size_t row_ = 0;
    std::size_t column_ = 0;
    bool cursor_visible_ = true;
};

}  // namespace pty_test
