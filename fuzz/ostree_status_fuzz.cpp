// The reader of `rpm-ostree status --json` on any bytes: it either returns
// the booted deployment's layered names or one TextError at a place inside
// the text, and throws nothing. What it returns is sorted and unique, comes
// from the text's own strings, and reads back the same when written out as a
// status of its own; and no text it accepts is still accepted cut short.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/ostree_status.h"
#include "text/text_error.h"

namespace {

using Names = std::optional<std::vector<std::string>>;

void require(bool holds) {
    if (!holds) std::abort();
}

// The reader's answer, or its error; an exception aborts.
struct Outcome {
    Names names;
    std::optional<text::TextError> error;
};

Outcome read(std::string_view text) {
    try {
        auto read = text::booted_layered_packages(text);
        if (!read) return {std::nullopt, read.error()};
        return {*std::move(read), std::nullopt};
    } catch (...) {
        std::abort();
    }
}

// A JSON string for `value` that reads back as exactly its bytes.
std::string quoted(std::string_view value) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (char c : value) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The error's line and column fall inside the text (one past a line's last
// byte is where "found the end" points); the message is one line of no
// control bytes.
void check_error(std::string_view text, const text::TextError& error) {
    std::vector<std::size_t> lengths{0};
    for (char c : text) {
        if (c == '\n')
            lengths.push_back(0);
        else
            ++lengths.back();
    }
    require(error.line >= 1 && error.line <= lengths.size());
    require(error.column >= 1 && error.column <= lengths[error.line - 1] + 1);
    require(!error.message.empty());
    for (char c : error.message)
        require(c >= ' ' && c != '\x7f');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto outcome = read(text);
    if (outcome.error) {
        check_error(text, *outcome.error);
        return 0;
    }

    // "true" cannot be escaped: without it no deployment is booted.
    if (text.find("true") == std::string_view::npos) require(!outcome.names);

    // The value of a status is one object; a text cut before its closing
    // brace is refused.
    auto last = text.find_last_not_of(" \t\r\n");
    require(last != std::string_view::npos && text[last] == '}');
    require(read(text.substr(0, last)).error.has_value());
    require(read(text.substr(0, last / 2)).error.has_value());

    if (!outcome.names) return 0;
    const auto& names = *outcome.names;
    require(std::is_sorted(names.begin(), names.end()));
    require(std::adjacent_find(names.begin(), names.end()) == names.end());

    // Without escapes every name stands in the text as it was returned.
    std::string written =
        "{\"deployments\": [{\"booted\": false, \"requested-packages\": "
        "[\"not-booted\"]}, {\"booted\": true, \"requested-packages\": [";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (text.find('\\') == std::string_view::npos)
            require(text.find(quoted(names[i])) != std::string_view::npos);
        written += (i ? ", " : "") + quoted(names[i]);
    }
    written += "]}]}\n";
    auto again = read(written);
    require(!again.error && again.names == outcome.names);
    return 0;
}
