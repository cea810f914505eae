/*
 * Parses the text of a mapping by moving one Cursor forward through it. read_mapping drives the
 * grammar of braces, keys, colons and commas; expect_string skips blanks and passes on to
 * read_string, which leaves backslashes to read_escape. Each helper leaves the cursor just past
 * what it took, and the next one relies on that. The first error ends the reading and travels up
 * as a value with its line and column, so a caller never gets half a mapping.
 */
#include "catalogue/mapping.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>

#include "utf8/utf8.h"

namespace catalogue {
namespace {

// The reading position. Columns are measured from the start of the current
// line, so only line breaks need bookkeeping.
struct Cursor {
    std::string_view text;
    std::size_t at = 0;
    std::size_t line = 1;
    std::size_t line_start = 0;

    bool at_end() const { return at >= text.size(); }
    // Reads without a bounds check, so at_end() has to be ruled out first.
    char peek() const { return text[at]; }
};

bool is_line_break(char c) {
    return c == '\n' || c == '\r';
}

// `at` has to lie on the cursor's current line, as the column is counted from line_start: with
// line_start 10, offset 14 is column 5.
Unexpected<MappingError> error_at(const Cursor& cursor, std::size_t at, std::string message) {
    return Unexpected{MappingError{cursor.line, at - cursor.line_start + 1, std::move(message)}};
}

Unexpected<MappingError> error_here(const Cursor& cursor, std::string message) {
    if (cursor.at_end()) message += " at end of file";
    return error_at(cursor, cursor.at, std::move(message));
}

// Steps over one line break (CR LF counts as one) and starts a new line.
void skip_line_break(Cursor& cursor) {
    if (cursor.peek() == '\r' && cursor.at + 1 < cursor.text.size() &&
        cursor.text[cursor.at + 1] == '\n') {
        ++cursor.at;
    }
    ++cursor.at;
    ++cursor.line;
    cursor.line_start = cursor.at;
}

void skip_blanks(Cursor& cursor) {
    while (!cursor.at_end()) {
        char c = cursor.peek();
        if (c == ' ' || c == '\t' || c == '\f') {
            ++cursor.at;
        } else if (is_line_break(c)) {
            skip_line_break(cursor);
        } else if (c == '#') {
            // Stops in front of the line break, so that the next round passes it to
            // skip_line_break and the line count stays right.
            while (!cursor.at_end() && !is_line_break(cursor.peek()))
                ++cursor.at;
        } else {
            return;
        }
    }
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads exactly `count` hex digits from `at`, or nothing when fewer stand there.
std::optional<std::uint32_t> read_hex(std::string_view text, std::size_t at, std::size_t count) {
    // The subtraction cannot wrap, because the caller's `at` is at most the text's size: a
    // character is known to follow the backslash.
    if (text.size() - at < count) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        int digit = hex_digit(text[at + i]);
        if (digit < 0) return std::nullopt;
        // Eight digits, the most asked for, fill the 32 bits exactly, so nothing is lost here and
        // the caller can judge the range.
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

bool is_octal_digit(char c) {
    return c >= '0' && c <= '7';
}

// Reads the escape whose backslash stands at cursor.at, appends what it stands
// for and moves past it. The caller has made sure a character follows the
// backslash on the same line.
Result<void, MappingError> read_escape(Cursor& cursor, std::string& out) {
    std::size_t backslash = cursor.at;
    char kind = cursor.text[backslash + 1];
    // Past the backslash and the character after it, which for an octal escape is already the
    // first digit. Errors therefore use the saved `backslash`.
    cursor.at = backslash + 2;
    switch (kind) {
        case '\\':
        case '\'':
        case '"':
            out.push_back(kind);
            return {};
        case 'n':
            out.push_back('\n');
            return {};
        case 't':
            out.push_back('\t');
            return {};
        case 'r':
            out.push_back('\r');
            return {};
        case 'a':
            out.push_back('\a');
            return {};
        case 'b':
            out.push_back('\b');
            return {};
        case 'f':
            out.push_back('\f');
            return {};
        case 'v':
            out.push_back('\v');
            return {};
        case 'x':
        case 'u':
        case 'U': {
            // The digit count is fixed: "\x412" takes 41, giving 4 * 16 + 1 = 65, "A", and leaves
            // the 2 as plain text.
            std::size_t digits = kind == 'x' ? 2 : kind == 'u' ? 4 : 8;
            auto code = read_hex(cursor.text, cursor.at, digits);
            // Surrogates have no UTF-8 form, so they cannot name a character here.
            if (!code || *code > 0x10FFFF || (*code >= 0xD800 && *code <= 0xDFFF)) {
                return error_at(cursor, backslash, std::string("invalid escape '\\") + kind + "'");
            }
            if (*code == 0) return error_at(cursor, backslash, "escape for a NUL byte in string");
            cursor.at += digits;
            utf8::append(out, *code);
            return {};
        }
        case 'N':
            return error_at(cursor, backslash, "unsupported escape '\\N'");
        default:
            break;
    }
    // Up to two more digits follow the first: "\101" goes 1, 8, 65 and yields "A", and a fourth
    // digit would be plain text. The largest, "\777", is code point 511 and is written as UTF-8
    // rather than as one byte.
    if (is_octal_digit(kind)) {
        std::uint32_t code = static_cast<std::uint32_t>(kind - '0');
        for (int more = 0; more < 2 && !cursor.at_end() && is_octal_digit(cursor.peek()); ++more) {
            code = code * 8 + static_cast<std::uint32_t>(cursor.peek() - '0');
            ++cursor.at;
        }
        if (code == 0) return error_at(cursor, backslash, "escape for a NUL byte in string");
        utf8::append(out, code);
        return {};
    }
    // Points at the NUL itself, one place after the backslash.
    if (kind == '\0') return error_at(cursor, backslash + 1, "NUL byte in string");
    // Unknown escapes stay as written, backslash and all, the way Python keeps them.
    out.push_back('\\');
    out.push_back(kind);
    return {};
}

// Reads the quoted string that starts at cursor.at, unescaped.
Result<std::string, MappingError> read_string(Cursor& cursor) {
    // The cursor has to stand on a quote, which also decides the closing one; the other kind of
    // quote is ordinary text inside.
    std::size_t opening = cursor.at;
    char quote = cursor.peek();
    ++cursor.at;
    std::string out;
    while (true) {
        if (cursor.at_end() || is_line_break(cursor.peek())) {
            // Reported at the opening quote, since the place where the line ends says little about
            // which string was left open. The cursor is still on that line, as a string never
            // crosses a break.
            return error_at(cursor, opening, "unterminated string");
        }
        char c = cursor.peek();
        if (c == quote) {
            ++cursor.at;
            return out;
        }
        if (c == '\0') return error_at(cursor, cursor.at, "NUL byte in string");
        if (c == '\\') {
            // Keeps the condition read_escape relies on: a character follows the backslash on the
            // same line.
            if (cursor.at + 1 >= cursor.text.size() || is_line_break(cursor.text[cursor.at + 1])) {
                return error_at(cursor, opening, "unterminated string");
            }
            if (auto escaped = read_escape(cursor, out); !escaped) {
                return Unexpected{escaped.error()};
            }
            continue;
        }
        // Plain bytes up to the next one that needs a look go in as one piece.
        std::size_t end = cursor.at + 1;
        // The byte at cursor.at was already looked at above, so the search starts one further on
        // and each round moves forward by at least one byte.
        while (end < cursor.text.size()) {
            char next = cursor.text[end];
            if (next == quote || next == '\\' || next == '\0' || is_line_break(next)) break;
            ++end;
        }
        out.append(cursor.text.data() + cursor.at, end - cursor.at);
        cursor.at = end;
    }
}

bool at_quote(const Cursor& cursor) {
    return !cursor.at_end() && (cursor.peek() == '"' || cursor.peek() == '\'');
}

bool at_char(const Cursor& cursor, char c) {
    return !cursor.at_end() && cursor.peek() == c;
}

// Reads the string expected at this point, after any blanks.
Result<std::string, MappingError> expect_string(Cursor& cursor, const char* message) {
    // Skipped before the test, so that an error points at the unexpected character and not at the
    // blank before it.
    skip_blanks(cursor);
    if (!at_quote(cursor)) return error_here(cursor, message);
    return read_string(cursor);
}

void skip_byte_order_mark(Cursor& cursor) {
    if (cursor.text.starts_with("\xEF\xBB\xBF")) {
        cursor.at = 3;
        cursor.line_start = 3;
    }
}

}  // namespace

Result<Mapping, MappingError> read_mapping(std::string_view text) {
    Cursor cursor{text};
    skip_byte_order_mark(cursor);
    skip_blanks(cursor);
    // Uses error_at, because error_here would add " at end of file" to the message.
    if (cursor.at_end()) return error_at(cursor, cursor.at, "empty file");
    if (!at_char(cursor, '{')) return error_here(cursor, "expected '{'");
    ++cursor.at;

    Mapping mapping;
    // Where each key stands in the mapping, for the rule on repeated keys.
    std::unordered_map<std::string, std::size_t> place_of;
    while (true) {
        skip_blanks(cursor);
        // Testing for "}" at the top of each round is what allows both "{}" and a comma after the
        // last entry. "{,}" still fails, as a comma is no key.
        if (at_char(cursor, '}')) break;
        // Noted before the key is read, while the cursor stands at its opening quote.
        std::size_t key_line = cursor.line;
        std::size_t key_column = cursor.at - cursor.line_start + 1;
        auto key = expect_string(cursor, "expected a string key");
        if (!key) return Unexpected{key.error()};

        skip_blanks(cursor);
        if (!at_char(cursor, ':')) return error_here(cursor, "expected ':' after key");
        ++cursor.at;

        auto value = expect_string(cursor, "expected a string value");
        if (!value) return Unexpected{value.error()};
        // try_emplace copies the key, which leaves *key free to be moved below. The size taken
        // here is the index the new entry is about to get. For 'a': "1", 'b': "2", 'a': "3" the
        // third key finds index 0, so the result is a with "3", then b with "2".
        auto [place, is_new] = place_of.try_emplace(*key, mapping.entries.size());
        if (is_new) {
            mapping.entries.push_back({*std::move(key), *std::move(value), key_line, key_column});
        } else {
            mapping.entries[place->second].value = *std::move(value);
        }

        skip_blanks(cursor);
        if (at_char(cursor, ',')) {
            ++cursor.at;
            continue;
        }
        if (at_char(cursor, '}')) break;
        return error_here(cursor, "expected ',' or '}'");
    }
    // Both ways out of the loop leave the cursor on the "}".
    ++cursor.at;

    skip_blanks(cursor);
    if (!cursor.at_end()) return error_here(cursor, "unexpected text after '}'");
    return mapping;
}

}  // namespace catalogue
