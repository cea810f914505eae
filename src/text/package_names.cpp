/*
 * Decides whether a word has the form of a package name or application ID, with one checking
 * function per naming scheme. Each function runs common_fault first, then its own character and
 * position rules, and returns the first fault as a phrase or none. A NameGrammar pairs such a
 * function with the words that describe the scheme. name_fault calls the function through that
 * pair and builds the full message around the word.
 */
#include "text/package_names.h"

#include <cstddef>

namespace text {
namespace {

// The message in common_fault spells out this number, so the two have to change together.
constexpr std::size_t longest_name = 255;

bool lower_or_digit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool digit(char c) {
    return c >= '0' && c <= '9';
}

// The character as the message shows it: printable ASCII as itself, any
// other byte by its code, so that no message carries a control byte.
std::string shown_char(char c) {
    auto byte = static_cast<unsigned char>(c);
    // The bound leaves out the space as well, which would be hard to see between quotes: it is
    // shown as "byte 0x20".
    if (byte > 0x20 && byte < 0x7f) return {'"', c, '"'};
    constexpr char hex[] = "0123456789ABCDEF";
    return std::string("byte 0x") + hex[byte >> 4] + hex[byte & 0xF];
}

// The faults every tool shares, checked first so that the most telling one
// is named.
std::optional<std::string> common_fault(std::string_view word) {
    // Has to come first: front() on an empty view is undefined, here and in the functions that
    // call this one.
    if (word.empty()) return "it is empty";
    if (word.size() > longest_name) return "it is longer than 255 bytes";
    if (word.front() == '-') return "it starts with \"-\", which would be read as an option";
    if (word.find('/') != std::string_view::npos) return "it holds \"/\": a path, not a name";
    return std::nullopt;
}

// The first character of `part` that `allowed` refuses, named.
template <typename Allowed>
std::optional<std::string> refused_char(std::string_view part, Allowed allowed) {
    for (char c : part) {
        if (!allowed(c)) return shown_char(c) + " is not allowed in one";
    }
    return std::nullopt;
}

bool debian_char(char c) {
    return lower_or_digit(c) || c == '+' || c == '-' || c == '.';
}

std::optional<std::string> debian_fault(std::string_view word) {
    if (auto fault = common_fault(word)) return fault;
    auto colon = word.find(':');
    // Without a colon, substr takes the whole word. "libc6:i386" splits into "libc6" and "i386"; a
    // second colon stays in the architecture, where it is refused.
    std::string_view name = word.substr(0, colon);
    if (colon != std::string_view::npos) {
        std::string_view arch = word.substr(colon + 1);
        if (arch.empty()) return "nothing follows \":\", where an architecture goes";
        if (!lower_or_digit(arch.front()))
            return "its architecture starts with " + shown_char(arch.front());
        if (auto fault = refused_char(arch, [](char c) { return lower_or_digit(c) || c == '-'; })) {
            return "in its architecture, " + *fault;
        }
    }
    if (auto fault = refused_char(name, debian_char)) return fault;
    // Also catches the empty name of ":amd64", so front() and back() below have a character to
    // read.
    if (name.size() < 2) return "it is shorter than two characters";
    if (!lower_or_digit(name.front())) return "it starts with " + shown_char(name.front());
    if (name.back() == '-') return "apt reads a trailing \"-\" as \"remove\"";
    // "g++" passes, while "vim+" is refused.
    if (name.back() == '+' && !name.ends_with("++")) {
        return "apt reads a trailing \"+\" as \"install\", not as part of the name";
    }
    return std::nullopt;
}

bool arch_char(char c) {
    return lower_or_digit(c) || c == '@' || c == '.' || c == '_' || c == '+' || c == '-';
}

std::optional<std::string> arch_fault(std::string_view word) {
    if (auto fault = common_fault(word)) return fault;
    if (auto fault = refused_char(word, arch_char)) return fault;
    if (word.front() == '.') return "it starts with \".\"";
    return std::nullopt;
}

bool rpm_char(char c) {
    return letter(c) || digit(c) || c == '.' || c == '_' || c == '+' || c == '-';
}

std::optional<std::string> rpm_fault(std::string_view word) {
    if (auto fault = common_fault(word)) return fault;
    if (auto fault = refused_char(word, rpm_char)) return fault;
    // A leading "-" is already refused by common_fault, so what this still catches is "." and "+".
    if (!letter(word.front()) && !digit(word.front()) && word.front() != '_') {
        return "it starts with " + shown_char(word.front());
    }
    return std::nullopt;
}

std::optional<std::string> flatpak_fault(std::string_view word) {
    if (auto fault = common_fault(word)) return fault;
    int elements = 0;
    for (std::size_t start = 0;;) {
        auto dot = word.find('.', start);
        // For the last element `dot` is npos and the length is huge; substr cuts it at the end of
        // the word. "org.gimp.GIMP" gives "org", "gimp" and "GIMP".
        std::string_view element = word.substr(start, dot - start);
        bool last = dot == std::string_view::npos;
        ++elements;
        if (element.empty())
            return std::string("it has an empty element (\"..\", or \".\" at an end)");
        if (digit(element.front())) return "an element starts with a digit";
        auto allowed = [last](char c) {
            return letter(c) || digit(c) || c == '_' || (last && c == '-');
        };
        if (auto fault = refused_char(element, allowed)) {
            // A "-" before the last element gets its own message, because the character is not
            // wrong everywhere: "org.my-app.Tool" is refused, "org.tool.my-app" is not.
            return element.find('-') != std::string_view::npos && !last
                       ? std::string("\"-\" is allowed in its last element only")
                       : *fault;
        }
        // Must leave before the next line: npos + 1 is 0, which would start over at the first
        // element without end.
        if (last) break;
        start = dot + 1;
    }
    if (elements < 3) return "an application ID has three or more elements, as org.gimp.GIMP";
    return std::nullopt;
}

}  // namespace

// The extern declarations in the header give these constants external linkage; a namespace-scope
// const without one is local to its file.
const NameGrammar debian_names{"a Debian package name", debian_fault};
const NameGrammar arch_names{"an Arch package name", arch_fault};
const NameGrammar rpm_names{"an RPM package name", rpm_fault};
const NameGrammar flatpak_ids{"a Flatpak application ID", flatpak_fault};

std::optional<std::string> name_fault(const NameGrammar& grammar, std::string_view word) {
    auto fault = grammar.fault(word);
    if (!fault) return std::nullopt;
    std::string shown;
    for (char c : word) {
        auto byte = static_cast<unsigned char>(c);
        // Quotes and backslashes are written as codes too, so the quotes around the word stay
        // unambiguous: a"b appears as "a\x22b".
        if (byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\') {
            shown += c;
        } else {
            shown += "\\x";
            constexpr char hex[] = "0123456789abcdef";
            shown += hex[byte >> 4];
            shown += hex[byte & 0xF];
        }
    }
    return "\"" + shown + "\" is not " + std::string(grammar.what) + ": " + *fault;
}

}  // namespace text
