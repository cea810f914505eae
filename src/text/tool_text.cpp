/*
 * Cuts tool output into lines, words and names. The pieces are views into the caller's text, not
 * copies, so that text must outlive them. One test of a blank, is_blank, serves both trimmed and
 * words_of, and name_before builds on trimmed.
 */
#include "text/tool_text.h"

namespace text {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        // A last line without a line break ends the loop here; npos + 1 would wrap to 0 and remove
        // nothing.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> words_of(std::string_view text) {
    std::vector<std::string_view> words;
    for (std::size_t at = 0; at < text.size();) {
        if (is_blank(text[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && !is_blank(text[end]))
            ++end;
        words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

std::string_view name_before(std::string_view text, std::string_view ends) {
    text = trimmed(text);
    // Each character of `ends` counts alone; where none occurs, npos keeps the whole text.
    return trimmed(text.substr(0, text.find_first_of(ends)));
}

Result<std::string_view, NotAName> taken_name(const NameGrammar& grammar, std::string_view word,
                                              std::size_t input) {
    if (auto fault = name_fault(grammar, word)) return Unexpected{NotAName{input, *fault}};
    return word;
}

}  // namespace text
