#include "catalogue/words.h"

namespace catalogue {
namespace {

constexpr std::string_view blanks = " \t";

// The offset of the first word of `value` that starts with "-", if any.
std::optional<std::size_t> option_word_at(std::string_view value) {
    for (std::size_t at = 0; at < value.size(); ++at) {
        bool word_start = at == 0 || blanks.find(value[at - 1]) != std::string_view::npos;
        if (word_start && value[at] == '-') return at;
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::string> split_words(std::string_view value) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < value.size()) {
        at = value.find_first_not_of(blanks, at);
        if (at == std::string_view::npos) break;
        std::size_t end = value.find_first_of(blanks, at);
        if (end == std::string_view::npos) end = value.size();
        words.emplace_back(value.substr(at, end - at));
        at = end;
    }
    return words;
}

std::optional<TextError> find_option_word(const std::vector<std::string_view>& entries) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (auto at = option_word_at(entries[i])) {
            return TextError{i + 1, *at + 1,
                             "a word starts with \"-\" and would be read as an option"};
        }
    }
    return std::nullopt;
}

bool has_option_word(std::string_view value) {
    return option_word_at(value).has_value();
}

std::vector<Entry> cut_entries(const std::vector<std::string_view>& lines) {
    std::vector<Entry> entries;
    entries.reserve(lines.size());
    for (auto line : lines)
        entries.push_back({std::string(line), split_words(line)});
    return entries;
}

}  // namespace catalogue
