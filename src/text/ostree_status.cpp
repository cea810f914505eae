/*
 * Reads one JSON text in a single forward pass, without building a tree, and gathers the package
 * names of the booted deployment. Scanner holds the text and one position that its methods move
 * on; read_booted walks the outer object, deployment reads one array element, and values under
 * other keys go to skip, which still checks their syntax. A fault at any depth throws Malformed,
 * which booted_layered_packages turns into the returned error. Names are sorted and made unique
 * only once the whole text has been read, so a fault near the end discards what was gathered.
 */
#include "text/ostree_status.h"

#include <algorithm>
#include <cstddef>

#include "text/text_error.h"
#include "utf8/utf8.h"

namespace text {
namespace {

// Deeper than rpm-ostree ever nests; keeps a hostile text from exhausting
// the stack.
constexpr int deepest = 64;

// How the scanner leaves a malformed text from any depth; it never leaves
// this file: booted_layered_packages returns the error.
struct Malformed {
    TextError error;
};

// A strict reader of exactly what is needed; every value it is not asked
// for is scanned, checked and skipped.
class Scanner {
  public:
    explicit Scanner(std::string_view text) : text_(text) {}

    [[noreturn]] void fail(std::string message) const { fail_at(at_, std::move(message)); }

    [[noreturn]] void fail_at(std::size_t offset, std::string message) const {
        std::size_t line = 1, line_start = 0;
        for (std::size_t i = 0; i < offset && i < text_.size(); ++i) {
            if (text_[i] == '\n') {
                ++line;
                line_start = i + 1;
            }
        }
        throw Malformed{{line, offset - line_start + 1, std::move(message)}};
    }

    std::size_t offset() const { return at_; }

    // The next character after blanks, not taken; '\0' at the end.
    char peek() {
        // This moves at_ for good: afterwards it stands on the next character that is not blank.
        // fail(), found() and the bare ++at_ in skip() rely on that.
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
        return at_ < text_.size() ? text_[at_] : '\0';
    }

    void expect(char c) {
        if (peek() != c) fail(std::string("expected '") + c + "'" + found());
        ++at_;
    }

    // Takes `c` if it comes next.
    bool take(char c) {
        if (peek() != c) return false;
        ++at_;
        return true;
    }

    // peek() gives '\0' for a NUL byte too: the end is where the text ends.
    void expect_end() {
        peek();
        if (at_ < text_.size()) fail("unexpected text after the end");
    }

    std::string string() {
        expect('"');
        std::string value;
        while (true) {
            if (at_ >= text_.size()) fail("unterminated string");
            char c = text_[at_++];
            if (c == '"') return value;
            // Without the cast, bytes of 0x80 and above would be negative where char is signed,
            // and UTF-8 text would be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20) {
                // at_ is already past the byte; stepping back makes the error point at it.
                --at_;
                fail("control character in string");
            }
            if (c != '\\') {
                value += c;
                continue;
            }
            if (at_ >= text_.size()) fail("unterminated string");
            char e = text_[at_++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    value += e;
                    break;
                case 'b':
                    value += '\b';
                    break;
                case 'f':
                    value += '\f';
                    break;
                case 'n':
                    value += '\n';
                    break;
                case 'r':
                    value += '\r';
                    break;
                case 't':
                    value += '\t';
                    break;
                case 'u':
                    utf8::append(value, code_point());
                    break;
                default:
                    // Back over the letter and the backslash, so that the error points at the
                    // start of the escape.
                    at_ -= 2;
                    if (printable(e)) fail(std::string("unknown escape '\\") + e + "'");
                    fail("unknown escape: '\\' before " + shown(e));
            }
        }
    }

    // Skips one value of any kind.
    void skip(int depth = 0) {
        // Depths 0 to 64 pass. From a call at depth 0 that allows 65 arrays inside one another; a
        // value inside the 65th is refused.
        if (depth > deepest) fail("nested too deeply");
        switch (peek()) {
            case '"':
                string();
                return;
            case '{':
                ++at_;
                // An empty object needs its own way out, because the loop demands a key. The same
                // demand refuses a trailing comma, as in {"a":1,}.
                if (take('}')) return;
                do {
                    string();
                    expect(':');
                    skip(depth + 1);
                } while (take(','));
                expect('}');
                return;
            case '[':
                ++at_;
                if (take(']')) return;
                do {
                    skip(depth + 1);
                } while (take(','));
                expect(']');
                return;
            case 't':
                word("true");
                return;
            case 'f':
                word("false");
                return;
            case 'n':
                word("null");
                return;
            default:
                // The end of the text and stray characters land here too; number() reports them as
                // a missing value.
                number();
        }
    }

    bool boolean() {
        if (peek() == 't') {
            word("true");
            return true;
        }
        if (peek() == 'f') {
            word("false");
            return false;
        }
        fail("expected true or false" + found());
    }

    std::vector<std::string> strings() {
        std::vector<std::string> values;
        expect('[');
        if (take(']')) return values;
        do {
            if (peek() != '"') fail("expected a string" + found());
            values.push_back(string());
        } while (take(','));
        expect(']');
        return values;
    }

  private:
    static bool printable(char c) { return c >= ' ' && c <= '~'; }

    // A byte as a message may hold it: a line break or a terminal's control
    // byte in the one line on standard error would be taken for what it does.
    static std::string shown(char c) {
        if (printable(c)) return std::string("'") + c + "'";
        static constexpr char hex[] = "0123456789ABCDEF";
        // Unsigned, so that both halves of the byte are indexes from 0 to 15: a line feed gives
        // "byte 0x0A".
        auto byte = static_cast<unsigned char>(c);
        return std::string("byte 0x") + hex[byte >> 4] + hex[byte & 15];
    }

    std::string found() {
        if (at_ >= text_.size()) return ", found the end";
        return ", found " + shown(text_[at_]);
    }

    void word(std::string_view w) {
        // at_ never passes the end, so substr cannot throw; a text cut short just compares
        // unequal.
        if (text_.substr(at_, w.size()) != w) fail("expected " + std::string(w));
        at_ += w.size();
    }

    // Checks the form of a number by moving over it. Nothing is converted, so no number is too
    // large.
    void number() {
        auto start = at_;
        auto digits = [&] {
            auto first = at_;
            while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
                ++at_;
            return at_ - first;
        };
        if (at_ < text_.size() && text_[at_] == '-') ++at_;
        auto leading = at_;
        auto count = digits();
        if (count == 0) {
            // Undoes a "-" already taken, so that "-x" is reported at the sign and not after it.
            at_ = start;
            fail("expected a value" + found());
        }
        // A lone 0 is fine, as in "0.5"; "-012" has three digits from `leading` on, the first a
        // zero, and is refused at that zero.
        if (count > 1 && text_[leading] == '0') fail_at(leading, "number with a leading zero");
        if (at_ < text_.size() && text_[at_] == '.') {
            ++at_;
            if (digits() == 0) fail("expected a digit after '.'");
        }
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            ++at_;
            if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
            if (digits() == 0) fail("expected a digit in the exponent");
        }
    }

    char32_t hex4() {
        auto start = at_;
        char32_t value = 0;
        for (int i = 0; i < 4; ++i, ++at_) {
            // The '\0' stands for the end of the text and falls through to the error, being no hex
            // digit.
            char c = at_ < text_.size() ? text_[at_] : '\0';
            value <<= 4;
            if (c >= '0' && c <= '9') {
                value |= static_cast<char32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                value |= static_cast<char32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                value |= static_cast<char32_t>(c - 'A' + 10);
            } else {
                fail_at(start, "expected four hex digits after \\u");
            }
        }
        return value;
    }

    // After "\u": one code point, a surrogate pair joined.
    char32_t code_point() {
        // string() has just taken the backslash and the "u", so this is the offset of the
        // backslash.
        auto start = at_ - 2;
        auto high = hex4();
        if (high >= 0xDC00 && high <= 0xDFFF) fail_at(start, "lone low surrogate");
        if (high < 0xD800 || high > 0xDBFF) return high;
        if (text_.substr(at_, 2) != "\\u") fail_at(start, "high surrogate without its low half");
        at_ += 2;
        auto low = hex4();
        if (low < 0xDC00 || low > 0xDFFF) fail_at(start, "high surrogate without its low half");
        // Each half carries ten bits. D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200, which is
        // 0x1F600.
        return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
    }

    // A view, not a copy: the text must outlive the scanner.
    std::string_view text_;
    // Offset of the next byte to read, from 0 to text_.size(); the end itself is a valid position.
    std::size_t at_ = 0;
};

struct Deployment {
    bool booted = false;
    std::vector<std::string> layered;
};

// Reads one deployment from its opening to its closing brace. Keys may come in any order, so names
// are gathered before it is known whether this one is booted; the caller drops them if not.
// Without a "booted" key it counts as not booted.
Deployment deployment(Scanner& in) {
    Deployment found;
    if (in.peek() != '{') in.fail("expected a deployment object");
    in.expect('{');
    if (in.take('}')) return found;
    do {
        auto key = in.string();
        in.expect(':');
        if (key == "booted") {
            found.booted = in.boolean();
        } else if (key == "requested-packages" || key == "requested-local-packages") {
            auto names = in.strings();
            // Appended, not assigned: both keys feed one list, and a name in both is reduced to
            // one by read_booted.
            found.layered.insert(found.layered.end(), names.begin(), names.end());
        } else {
            in.skip(1);
        }
    } while (in.take(','));
    in.expect('}');
    return found;
}

// None means that no deployment is booted; an empty list means that one is booted and nothing is
// layered on it.
std::optional<std::vector<std::string>> read_booted(std::string_view json) {
    Scanner in(json);
    std::optional<std::vector<std::string>> booted;
    if (in.peek() != '{') in.fail("expected an object");
    in.expect('{');
    if (!in.take('}')) {
        do {
            auto key = in.string();
            in.expect(':');
            if (key != "deployments") {
                in.skip();
                // In a do-while, `continue` goes to the condition, so the comma after the value is
                // still taken. The ones below work the same way.
                continue;
            }
            if (in.peek() != '[') in.fail("expected \"deployments\" to be an array");
            in.expect('[');
            if (in.take(']')) continue;
            do {
                // Passes the blanks first, so that `start` is the deployment's own first character
                // and not the gap before it.
                in.peek();
                auto start = in.offset();
                auto d = deployment(in);
                if (!d.booted) continue;
                // `booted` is set even when the first booted deployment has no packages, so a
                // second one is still noticed.
                if (booted) in.fail_at(start, "a second booted deployment");
                booted = std::move(d.layered);
            } while (in.take(','));
            in.expect(']');
        } while (in.take(','));
        in.expect('}');
    }
    in.expect_end();
    if (booted) {
        // std::unique drops only neighbours that are equal, so the sort has to come first.
        std::sort(booted->begin(), booted->end());
        booted->erase(std::unique(booted->begin(), booted->end()), booted->end());
    }
    return booted;
}

}  // namespace

Result<std::optional<std::vector<std::string>>, TextError> booted_layered_packages(
    std::string_view json) {
    // Only Malformed becomes a returned error; other exceptions, such as a failed allocation, pass
    // through to the caller.
    try {
        return read_booted(json);
    } catch (const Malformed& malformed) {
        return Unexpected{malformed.error};
    }
}

}  // namespace text
