#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "actions/family/added_packages.h"
#include "actions/family/command.h"
#include "actions/family/families.h"
#include "host/result.h"
#include "text/tool_text.h"

// What the person added to a machine, by each family's rule: the rows'
// `added_packages`. Each asks its family's tools through the caller's
// `answer` and reads what they printed with its reader of added_packages.h.
namespace actions {

// Stops the export: `query`, run for the list `file`, printed a word that
// is not a name, so its answer is not understood.
[[noreturn]] void not_understood(const Command& query, std::string_view file,
                                 const text::NotAName& refused);

// What a reader made of the answers of `queries` (in the order it takes
// them), run for the list `file`; a word one of them printed that is not a
// name stops the export.
template <typename T>
T understood(Result<T, text::NotAName> read, const std::vector<Command>& queries,
             std::string_view file) {
    if (!read) not_understood(queries.at(read.error().input), file, read.error());
    return *std::move(read);
}

AddedPackages debian_added_packages(const Family& family, const QueryAnswer& answer);
AddedPackages arch_added_packages(const Family& family, const QueryAnswer& answer);
AddedPackages fedora_added_packages(const Family& family, const QueryAnswer& answer);
// On an image-based system, those layered on the image.
AddedPackages layered_packages(const Family& family, const QueryAnswer& answer);

}  // namespace actions
