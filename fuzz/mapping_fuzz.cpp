// The mapping reader on any bytes: it either reads a mapping whose keys are
// unique, or reports one error at a place inside the text; and a mapping it
// read, written out again with escapes, reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "catalogue/mapping.h"

namespace {

void require(bool holds) {
    if (!holds) std::abort();
}

// The length of each line of the text, counting LF, CR LF and CR as breaks
// (the breaks the reader counts lines by).
std::vector<std::size_t> line_lengths(std::string_view text) {
    std::vector<std::size_t> lengths{0};
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\r' || text[at] == '\n') {
            if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
            lengths.push_back(0);
        } else {
            ++lengths.back();
        }
    }
    return lengths;
}

// A string literal for `value` that reads back as exactly its bytes: quotes,
// backslashes and control bytes escaped, everything else as it stands.
std::string quoted(std::string_view value) {
    static constexpr char octal[] = "01234567";
    std::string out = "\"";
    for (char c : value) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            out += '\\';
            out += octal[byte >> 6];
            out += octal[(byte >> 3) & 7];
            out += octal[byte & 7];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto result = catalogue::read_mapping(text);

    if (!result) {
        const auto& error = result.error();
        auto lengths = line_lengths(text);
        require(error.line >= 1 && error.line <= lengths.size());
        // One past the line's last byte is where "at end of line/file" errors point.
        require(error.column >= 1 && error.column <= lengths[error.line - 1] + 1);
        require(!error.message.empty());
        require(error.message.find_first_of("\r\n") == std::string::npos);
        return 0;
    }

    const auto& mapping = result->entries;
    std::set<std::string> keys;
    std::string written = "{\n";
    for (const auto& entry : mapping) {
        require(keys.insert(std::string(entry.key)).second);
        // Keys become arguments: a NUL, written or escaped, never gets through.
        require(entry.key.find('\0') == std::string::npos);
        require(entry.value.find('\0') == std::string::npos);
        written += quoted(entry.key) + ": " + quoted(entry.value) + ",\n";
    }
    written += "}\n";

    auto again = catalogue::read_mapping(written);
    require(again.has_value());
    const auto& reread = again->entries;
    require(reread.size() == mapping.size());
    for (std::size_t i = 0; i < mapping.size(); ++i) {
        require(reread[i].key == mapping[i].key);
        require(reread[i].value == mapping[i].value);
    }
    return 0;
}
