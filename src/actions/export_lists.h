#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "actions/package_names.h"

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
// each of which follows `grammar`: a word that does not throws NotAName.
ExportedList package_list(std::string_view output, const NameGrammar& grammar);

enum class AppOrigins { flathub, all };

// The Flatpak catalogue from `flatpak list --app
// --columns=application,origin,name`: one "ID<TAB>name" a line, of the apps
// from the remote named flathub or, with AppOrigins::all, of every remote.
// Each app once, sorted by ID; an app without a name shows its ID. Each
// string is quoted so that the mapping reader gives back exactly these bytes.
// An ID that is not one (of any remote) throws NotAName.
ExportedList flatpak_mapping(std::string_view output, AppOrigins origins);

// `text` as a single-quoted string of the mapping format.
std::string quoted_for_mapping(std::string_view text);

// Where the list `name` ("programs.txt") of an export folder lives: the
// folder's trailing slashes are one.
std::string list_file_in(std::string folder, std::string_view name);

}  // namespace actions
