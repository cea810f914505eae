#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "resolve/resolve.h"
#include "text/package_names.h"
#include "text/text_error.h"

// The export's programs.ids, beside programs.txt: for a package, the
// AppStream component it ships and the command it runs, the leads that find
// the same program under another family's name. Pure: text in, leads out.
namespace resolve {

struct ProgramIds {
    std::map<std::string, Leads, std::less<>> leads;  // by the package's name
    std::vector<text::TextError> faults;              // each bad line, skipped
};

// One lead a line: "NAME<TAB>appstream<TAB>COMPONENT-ID" or
// "NAME<TAB>command<TAB>COMMAND"; blank lines and lines starting with "#"
// say nothing. NAME follows `names` (the grammar of the family the list was
// written on); an ID or a command is one word of its own: no blanks, no
// control bytes, no leading "-", and a command no "/". A line that breaks
// these is a fault at its place and is skipped; of several leads of one kind
// for a name, the first is taken.
ProgramIds read_program_ids(std::string_view text, const text::NameGrammar& names);

}  // namespace resolve
