#pragma once

#include <optional>
#include <string>
#include <string_view>

// What each package tool takes as the name of one package or app, and
// nothing else. A word from a list, a catalogue or a tool's output meets
// one of these before it reaches a command line: apt reads a trailing "-"
// as "remove", a path as a local package file, "[" as a pattern, and so on;
// a word that is not plainly a name is refused, never passed on. Pure.
namespace text {

struct NameGrammar {
    std::string_view what;  // "a Debian package name", for messages
    // Why `word` is not such a name; none where it is one.
    std::optional<std::string> (*fault)(std::string_view word);
};

// Debian's names (lower-case letters, digits, "+", "-", "."; at least two;
// starting with a letter or digit), with an optional ":ARCH". No trailing
// "-", which apt reads as a removal, and a trailing "+" only as "++" (g++).
extern const NameGrammar debian_names;
// pacman's names, the AUR's too: lower-case letters, digits, "@._+-", not
// starting with "-" or ".".
extern const NameGrammar arch_names;
// RPM names: letters, digits, "._+-", starting with a letter, digit or "_".
extern const NameGrammar rpm_names;
// Flatpak application IDs: three or more elements separated by ".", each of
// letters, digits and "_" and not starting with a digit; "-" only in the
// last one.
extern const NameGrammar flatpak_ids;

// Why `word` does not follow `grammar`, as one phrase naming the word:
// "\"less-\" is not a Debian package name: apt reads a trailing \"-\" as
// \"remove\"". None where it follows it.
std::optional<std::string> name_fault(const NameGrammar& grammar, std::string_view word);

}  // namespace text
