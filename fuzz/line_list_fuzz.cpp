// The line-list reader on any bytes: it fails only on a NUL byte, and its
// entries are exactly the text's lines that are no comments, with their
// numbers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "catalogue/line_list.h"

namespace {

// Every byte sequence the reader cuts at, the two-byte CR LF before a lone CR.
constexpr std::string_view breaks[] = {"\r\n",     "\r",           "\n",          "\v",
                                       "\f",       "\x1c",         "\x1d",        "\x1e",
                                       "\xc2\x85", "\xe2\x80\xa8", "\xe2\x80\xa9"};

// Length of the break at the start of `rest`, or 0.
std::size_t break_at(std::string_view rest) {
    for (auto mark : breaks)
        if (rest.starts_with(mark)) return mark.size();
    return 0;
}

void require(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto result = catalogue::read_line_list(text);
    if (!result) {
        const auto& error = result.error();
        // Refused only for a NUL byte, and the position names it.
        require(text.find('\0') != std::string_view::npos);
        require(error.line >= 1 && error.column >= 1);
        return 0;
    }
    require(text.find('\0') == std::string_view::npos);
    const auto& entries = *result;
    constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
    if (text.starts_with(byte_order_mark)) text.remove_prefix(byte_order_mark.size());

    // Cut the text here too: every line but the comments is an entry, in
    // order and with its number.
    std::size_t at = 0;
    std::size_t number = 1;
    std::size_t next = 0;
    while (at < text.size()) {
        std::size_t end = at;
        while (end < text.size() && break_at(text.substr(end)) == 0)
            ++end;
        auto line = text.substr(at, end - at);
        if (!catalogue::is_comment(line)) {
            require(next < entries.size());
            require(entries[next].text == line);
            require(entries[next].number == number);
            // The entry points into the text.
            require(entries[next].text.data() == text.data() + at);
            ++next;
        }
        at = end + break_at(text.substr(end));
        ++number;
    }
    require(next == entries.size());
    return 0;
}
