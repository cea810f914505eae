#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/base/ending.h"

namespace host {

// Both run a command in the foreground with the tool's own terminal and wait
// for it, the way system() does: while it runs, Ctrl-C and Ctrl-\ reach the
// command and do not end the tool.
//
// `environment` changes the command's environment only, never the tool's:
// each "NAME=value" word sets NAME, each bare "NAME" removes it.

// A text a command reads from a descriptor it inherits ("bash /dev/fd/3"):
// held in anonymous memory for the command's run, never written to a file
// that anyone could change or that would be left behind.
struct HandedText {
    int descriptor = 3;     // the number the command finds it under, 3 or more
    std::string_view name;  // the file it stands for ("docker.sh"), to name in errors
    std::string_view text;

    bool operator==(const HandedText&) const = default;
};

// A command line the tool holds whole, run through /bin/sh -c. Never give it
// text from a catalogue or the command line.
Ending run_shell(const std::string& line, const std::vector<std::string>& environment = {});

// A program found through PATH, with exactly these arguments and no shell,
// and `handed` on the descriptors they name (the tool's own copies are closed
// once it ends).
Ending run_args(const std::string& program, const std::vector<std::string>& arguments,
                const std::vector<std::string>& environment = {},
                const std::vector<HandedText>& handed = {});

// What a query printed and how it ended.
struct Captured {
    Ending ending{};  // how it ended, a signal told apart from an exit status
    std::string out;  // its standard output, whole
};

// A program found through PATH, with exactly these arguments and no shell,
// that only reads: its standard output is collected (a Failure naming it past
// largest_output bytes), its input is /dev/null, its standard error is the
// tool's, so that its own complaints reach the person. `environment` and
// `handed` as for run_args.
Captured capture_args(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment = {},
                      const std::vector<HandedText>& handed = {});
inline constexpr std::size_t largest_output = std::size_t{64} << 20;

// How many of the commands run so far (queries too) Ctrl-C came during, or
// that ended by SIGINT themselves. The tool goes on after them; a caller that
// stops at Ctrl-C compares the count from before with the count after.
int interrupted_commands();

}  // namespace host
