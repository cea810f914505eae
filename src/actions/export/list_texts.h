#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/result.h"
#include "text/package_names.h"
#include "text/tool_text.h"

// The catalogue texts an export writes, made from what the package tools
// print. Pure: text in, text out.
namespace actions {

struct ExportedList {
    std::string text;         // the file's whole content
    std::size_t entries = 0;  // how many packages or apps it holds
};

// A line list of package names: one a line, sorted, each once. Each is
// written as it is: none is split again.
ExportedList package_list(std::vector<std::string_view> names);

// Likewise from a tool's output of names separated by blanks or line breaks,
// each of which follows `grammar`: a word that does not is the error.
Result<ExportedList, text::NotAName> package_list(std::string_view output,
                                                  const text::NameGrammar& grammar);

enum class AppOrigins { flathub, all };

// The Flatpak catalogue from `flatpak list --app
// --columns=application,origin,name`: one "ID<TAB>name" a line, of the apps
// from the remote named flathub or, with AppOrigins::all, of every remote.
// Each app once, sorted by ID; an app without a name shows its ID. Each
// string is quoted so that the mapping reader gives back exactly these bytes.
// An ID that is not one (of any remote) is the error.
Result<ExportedList, text::NotAName> flatpak_mapping(std::string_view output, AppOrigins origins);

// The first line of every list an export writes, a comment saying what the
// list `holds`, when (`time`, as host::utc_time gives it) and from which
// family, by its `--family` word, always as "(family: WORD)":
// "# Written by setup export on 2026-12-17 09:30 UTC (family: debian): the
// packages added beyond the base system.\n". Readers of lists and of the
// mapping skip it as a comment; it is no entry.
std::string export_heading(std::string_view holds, std::string_view family_word,
                           std::string_view time);

// `text` as a single-quoted string of the mapping format.
std::string quoted_for_mapping(std::string_view text);

// Where the list `name` ("programs.txt") of an export folder lives: the
// folder's trailing slashes are one.
std::string list_file_in(std::string folder, std::string_view name);

}  // namespace actions
