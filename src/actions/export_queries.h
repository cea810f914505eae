#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "actions/added_packages.h"
#include "actions/command.h"
#include "actions/families.h"
#include "actions/run.h"
#include "actions/tool_text.h"
#include "host/result.h"

// The queries an export runs through the runner, and what the person added
// to this machine by its family's rule.
namespace actions {

struct ListQuery {
    Command command;
    // The exit status with which the query, printing nothing, says it found
    // nothing (pacman's 1), where that is not 0.
    int none_status = 0;
};

// The query's standard output; a Failure naming `file`, the list it was run
// for, where it failed.
std::string query_output(Runner& runner, const ListQuery& query, std::string_view file);

// Stops the export: `query`, run for the list `file`, printed a word that
// is not a name, so its answer is not understood.
[[noreturn]] void not_understood(const Command& query, std::string_view file,
                                 const NotAName& refused);

// What a reader made of the answers of `queries` (in the order it takes
// them), run for the list `file`; a word one of them printed that is not a
// name stops the export.
template <typename T>
T understood(Result<T, NotAName> read, const std::vector<Command>& queries, std::string_view file) {
    if (!read) not_understood(queries.at(read.error().input), file, read.error());
    return *std::move(read);
}

// The packages the person added to the machine's base system; on an
// image-based one, those layered on the image.
AddedPackages added_packages(Runner& runner, const Family& family);

}  // namespace actions
