#include "prompt/lines.h"

#include <charconv>
#include <iostream>

#include "host/failure.h"
#include "host/input.h"
#include "host/output.h"
#include "prompt/answer.h"
#include "prompt/escape.h"

namespace prompt {

std::vector<std::size_t> select_by_lines(std::string_view message,
                                         const std::vector<std::string_view>& entries,
                                         bool multiple, const ListRules& rules) {
    // Written in pieces of a bounded size: a long list costs no second copy
    // of itself in memory.
    constexpr std::size_t piece = 65536;
    std::string listing;
    listing.reserve(piece + 64);
    listing += "? ";
    listing += message;
    listing += '\n';
    char number[24];
    for (std::size_t i = 0; i < entries.size(); ++i) {
        listing += "  ";
        auto end = std::to_chars(number, number + sizeof number, i + 1).ptr;
        listing.append(number, end);
        listing += ") ";
        append_escaped(listing, entries[i]);
        listing += '\n';
        if (listing.size() >= piece) {
            std::cout << listing;
            listing.clear();
        }
    }
    std::cout << listing;
    host::flush_output();

    for (;;) {
        auto typed = host::read_input_line();
        if (!typed) throw Failure("end of input while waiting for an answer");
        auto answer = parse_answer(*typed, entries.size(), multiple, rules.nothing_marked);
        if (auto* chosen = std::get_if<std::vector<std::size_t>>(&answer)) return *chosen;
        host::say(std::get<AnswerHint>(answer).text);
    }
}

}  // namespace prompt
