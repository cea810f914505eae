#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "catalogue/mapping.h"

// The catalogue files under the data root, read afresh at each call. Every
// way one can fail (missing, not a file, too big, malformed, memory running
// out) ends the run with a Failure that names the file.
namespace actions {

// The whole text of the file at `relative_path` ("data/prompts/aur.txt").
std::string read_catalogue(std::string_view relative_path);

// The entries of a line-list file whose text was read with read_catalogue;
// they point into `text`.
std::vector<std::string_view> line_list_of(std::string_view relative_path, std::string_view text);

// The same for a list whose entries become arguments of a command (packages,
// scripts): an entry with a word that starts with "-" is refused with its
// place, before anything of the list is shown or run.
std::vector<std::string_view> argument_list_of(std::string_view relative_path,
                                               std::string_view text);

// The Flatpak catalogue: application IDs and the names shown for them; an ID
// with a word that starts with "-" is refused with its place.
catalogue::Mapping read_flatpak_catalogue();

}  // namespace actions
