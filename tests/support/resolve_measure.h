#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "resolve/name_table.h"
#include "text/name_sets.h"

// How well names of one family resolve on another, against the right answer
// for each: a list of "NAME<TAB>PACKAGES" lines (PACKAGES joined by ",", "-"
// for none), its first column of the family `from`.
namespace measure {

struct Figures {
    int names = 0;
    int right = 0;                         // sure and right, or nothing where nothing is right
    int wrong = 0;                         // sure and wrong: a real run would install it
    int guessed = 0;                       // a guess, installed only when asked to
    int guessed_right = 0;                 // of those, the right ones
    int unknown = 0;                       // nothing found where something was right
    std::vector<std::string> wrong_lines;  // "NAME: PACKAGES (how), not TRUTH"
};

// Sorted names of one name a line (the Debian archive's "Package:" values).
text::NameSet names_of_lines(std::string_view text);

Figures measure(const resolve::NameTable& table, resolve::Side from, resolve::Side here,
                std::string_view truth_list, const text::NameSet& known);

// Every name the resolver asks the repositories about for the list's names.
std::vector<std::string> asked(const resolve::NameTable& table, resolve::Side from,
                               resolve::Side here, std::string_view truth_list);

// "N names: R right (P%), W installed wrongly (P%), G guessed (K right), U unknown".
std::string figures_line(const Figures& figures);

}  // namespace measure
