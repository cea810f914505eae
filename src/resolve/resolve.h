#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "resolve/name_table.h"
#include "text/name_sets.h"

// A package name of one family turned into the package of another that holds
// the same program. Pure: every fact about this machine is handed in.
namespace resolve {

// How a name was found here, surest first. Only a guess is not sure.
enum class Found { table, appstream, command, same_name, guess, none };

// "table", "AppStream", "command", "same name", "guess", "not known here".
std::string_view found_word(Found found);

struct Resolution {
    std::string name;               // as the list names it
    std::vector<std::string> here;  // this family's packages; none: not known here
    Found found = Found::none;
};

bool sure(const Resolution& resolution);

// What an export recorded beside a name (programs.ids): the program's
// AppStream component and the command it runs.
struct Leads {
    std::optional<std::string> component;
    std::optional<std::string> command;
};

// What this machine says about the leads: the package here of each
// component ID (its AppStream catalogue) and of each command (its package
// tool's file index), and whether each was looked up at all: a catalogue or
// an index that is absent says nothing either way.
struct LeadsHere {
    std::map<std::string, std::string, std::less<>> component_packages;
    std::map<std::string, std::string, std::less<>> command_packages;
    bool components_looked_up = false;
    bool commands_looked_up = false;
};

struct Crossing {
    const NameTable& table;
    Side from;
    Side here;
};

// The names of this family that `name` could stand for by its own name or by
// a guess, in the order they are tried: the repositories here are asked
// which of them they know before `resolve_name`.
std::vector<std::string> names_to_ask(const Crossing& crossing, std::string_view name);

// `name`, of `crossing.from`, here: by the table; else by its recorded
// AppStream component or command; else by the same name where `known` holds
// it and the table has no row that says otherwise; else by the first guess
// `known` holds; else not known here.
Resolution resolve_name(const Crossing& crossing, std::string_view name, const Leads& leads,
                        const LeadsHere& leads_here, const text::NameSet& known);

}  // namespace resolve
