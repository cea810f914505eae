// The line-list reader on any bytes: it never fails, and its entries put back
// together with the breaks between them give the text again.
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
    if (const auto* error = std::get_if<catalogue::TextError>(&result)) {
        // Refused only for a NUL byte, and the position names it.
        require(text.find('\0') != std::string_view::npos);
        require(error->line >= 1 && error->column >= 1);
        return 0;
    }
    require(text.find('\0') == std::string_view::npos);
    const auto& entries = std::get<std::vector<std::string_view>>(result);
    constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
    if (text.starts_with(byte_order_mark)) text.remove_prefix(byte_order_mark.size());

    require(text.empty() == entries.empty());
    std::size_t at = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& entry = entries[i];
        // No break inside an entry.
        for (std::size_t k = 0; k < entry.size(); ++k)
            require(break_at(std::string_view(entry).substr(k)) == 0);
        require(text.substr(at).starts_with(entry));
        at += entry.size();
        std::size_t length = break_at(text.substr(at));
        // Each entry but the last ends at a break; the last one may end the text.
        require(length > 0 || (i + 1 == entries.size() && at == text.size()));
        at += length;
    }
    require(at == text.size());
    return 0;
}
