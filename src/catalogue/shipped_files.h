#pragma once

#include <optional>
#include <span>
#include <string_view>

// The catalogues and install scripts that ship with the tool, carried in the
// binary itself (the build copies them from data/), so that the one file runs
// anywhere without unpacking anything.
namespace catalogue {

struct ShippedFile {
    std::string_view name;  // below data/: "prompts/arch.txt", "scripts/common.bash"
    std::string_view text;
};

// Every shipped file, sorted by name.
std::span<const ShippedFile> shipped_files();

// The shipped file of that name; nothing when none ships under it.
std::optional<ShippedFile> shipped_file(std::string_view name);

}  // namespace catalogue
