/*
 * Asks a question without drawing a list in place: prints the entries numbered from 1, then reads
 * lines until one parses as an answer, and throws a Failure when the input ends first.
 */
#include "prompt/lines.h"

#include <iostream>

#include "host/failure.h"
#include "host/input.h"
#include "host/output.h"
#include "prompt/answer.h"
#include "text/escape.h"

namespace prompt {

std::vector<std::size_t> select_by_lines(const Question& question) {
    const auto& entries = question.entries;
    host::discard_input_left_by_commands();
    std::cout << "? " << question.message << '\n';
    std::string line;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        line = "  " + std::to_string(i + 1) + ") ";
        text::append_escaped(line, entries[i]);
        line += '\n';
        std::cout << line;
    }
    // The read below waits for a person, so the question has to be out before it.
    host::flush_output();

    for (;;) {
        auto typed = host::read_input_line();
        if (!typed) throw Failure("end of input while waiting for an answer");
        auto answer =
            parse_answer(*typed, entries.size(), question.multiple, question.rules.nothing_marked);
        if (answer) return *std::move(answer);
        host::say(answer.error().text);
    }
}

}  // namespace prompt
