/*
 * Asks afresh on each call what the standard streams and the environment say about the terminal.
 */
#include "host/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace host {

bool prompt_can_use_terminal() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
    const char* term = std::getenv("TERM");
    return term == nullptr || std::string_view(term) != "dumb";
}

bool colour_allowed() {
    if (!isatty(STDOUT_FILENO)) return false;
    const char* no_colour = std::getenv("NO_COLOR");
    // An empty NO_COLOR counts as not set.
    return no_colour == nullptr || *no_colour == '\0';
}

TerminalSize terminal_size() {
    struct winsize size {};
    // A terminal whose size was never set may report 0 by 0; the defaults then stand.
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        return {size.ws_col, size.ws_row};
    }
    return {};
}

}  // namespace host
