/*
 * Cuts text into words at spaces and tabs, and finds words that a command would take for options.
 * placed_words does the cutting, and split_words and cut_entries build on it. The option check
 * scans by itself with the same blanks, so both agree on where a word starts.
 */
#include "catalogue/words.h"

#include <optional>

namespace catalogue {
namespace {

constexpr std::string_view blanks = " \t";

// The offset of the first word of `value` that starts with "-", if any.
std::optional<std::size_t> option_word_at(std::string_view value) {
    for (std::size_t at = 0; at < value.size(); ++at) {
        // Testing for offset 0 first keeps value[at - 1] inside the text. A "-" within a word is
        // fine: "g++-12" passes, while "foo -y" gives offset 4, reported as column 5.
        bool word_start = at == 0 || blanks.find(value[at - 1]) != std::string_view::npos;
        if (word_start && value[at] == '-') return at;
    }
    return std::nullopt;
}

}  // namespace

std::vector<PlacedWord> placed_words(std::string_view value) {
    std::vector<PlacedWord> words;
    std::size_t at = 0;
    while (at < value.size()) {
        at = value.find_first_not_of(blanks, at);
        // Only trailing blanks were left, so they make no empty word.
        if (at == std::string_view::npos) break;
        std::size_t end = value.find_first_of(blanks, at);
        if (end == std::string_view::npos) end = value.size();
        words.push_back({value.substr(at, end - at), at + 1});
        at = end;
    }
    return words;
}

std::vector<std::string> split_words(std::string_view value) {
    std::vector<std::string> words;
    for (const auto& word : placed_words(value))
        words.emplace_back(word.text);
    return words;
}

Result<void, text::TextError> check_option_words(const std::vector<Line>& entries) {
    for (const auto& entry : entries) {
        if (auto at = option_word_at(entry.text)) {
            return Unexpected{text::TextError{
                entry.number, *at + 1, "a word starts with \"-\" and would be read as an option"}};
        }
    }
    return {};
}

bool has_option_word(std::string_view value) {
    return option_word_at(value).has_value();
}

std::vector<Entry> cut_entries(const std::vector<Line>& lines) {
    std::vector<Entry> entries;
    entries.reserve(lines.size());
    for (const auto& line : lines)
        entries.push_back({std::string(line.text), split_words(line.text)});
    return entries;
}

}  // namespace catalogue
