#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/line_list.h"
#include "catalogue/mapping.h"

// The catalogue files and scripts, read afresh at each call: the person's own
// copy where they keep one, else the copy built into the tool. Every way the
// person's copy can fail (not a file, too big, malformed, memory running out)
// ends the run with a Failure that names the file that was read.
namespace catalogue {

// The person's own copy of the file shipped at `relative_path`
// ("data/prompts/aur.txt", "data/scripts/docker.sh"): the first configuration
// folder holding a file of that name under it ("prompts/aur.txt") that no one
// else could change (host::own_file). Nothing: the built-in copy serves.
std::optional<std::string> own_copy(std::string_view relative_path);

// How a built-in file is named in messages: "built-in prompts/aur.txt".
std::string built_in_name(std::string_view relative_path);

struct CatalogueText {
    std::string path;  // the file read, or built_in_name, to name in errors
    std::string text;
};

// The whole text of the file shipped at `relative_path`: the person's own
// copy, else the built-in one. A name that ships nothing and that the person
// keeps no copy of is a Failure that names it.
CatalogueText read_catalogue(std::string_view relative_path);

// The whole text of the file at `path`, a list the person names.
std::string read_list_file(const std::string& path);

// The entries of a line-list file whose text was read from `path`, comments
// left out; they point into `text`.
std::vector<Line> line_list_of(std::string_view path, std::string_view text);

// The same for a list whose entries become arguments of a command (packages,
// scripts): an entry with a word that starts with "-" is refused with its
// place, before anything of the list is shown or run.
std::vector<Line> argument_list_of(std::string_view path, std::string_view text);

// The mapping whose text was read from `path`, as it stands: its keys are
// checked by the caller.
Mapping mapping_of(std::string_view path, std::string_view text);

// The Flatpak catalogue: application IDs and the names shown for them; an ID
// with a word that starts with "-" is refused with its place.
Mapping read_flatpak_catalogue();

// The same for a Flatpak catalogue whose text was read from `path`.
Mapping flatpak_catalogue_of(std::string_view path, std::string_view text);

}  // namespace catalogue
