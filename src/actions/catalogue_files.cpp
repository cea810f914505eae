/*
 * Reads catalogue files under the data root and turns parse errors and exhausted memory into a
 * Failure with the file's full path. Reading the text and splitting it are separate steps for the
 * line lists because their entries are views: the caller keeps the string from read_catalogue
 * alive for as long as it uses them.
 */
#include "actions/catalogue_files.h"

#include <new>
#include <variant>

#include "catalogue/line_list.h"
#include "catalogue/words.h"
#include "host/data_root.h"
#include "host/failure.h"
#include "host/text_file.h"

namespace actions {
namespace {

std::string full_path(std::string_view relative_path) {
    return host::data_root() + std::string(relative_path);
}

// Runs `read` and turns running out of memory into a failure that names the
// file, instead of a bare "std::bad_alloc".
template <typename Read>
auto naming_the_file(std::string_view relative_path, Read read) {
    // Only std::bad_alloc is translated; another exception, such as a Failure thrown while
    // reading, passes through unchanged.
    try {
        return read();
    } catch (const std::bad_alloc&) {
        throw Failure("out of memory while reading " + full_path(relative_path));
    }
}

}  // namespace

std::string read_catalogue(std::string_view relative_path) {
    return naming_the_file(relative_path,
                           [&] { return host::read_text_file(full_path(relative_path)); });
}

std::vector<std::string_view> line_list_of(std::string_view relative_path, std::string_view text) {
    auto result = naming_the_file(relative_path, [&] { return catalogue::read_line_list(text); });
    if (auto* error = std::get_if<catalogue::TextError>(&result)) {
        throw Failure(catalogue::describe_text_error(full_path(relative_path), *error));
    }
    return std::get<std::vector<std::string_view>>(std::move(result));
}

std::vector<std::string_view> argument_list_of(std::string_view relative_path,
                                               std::string_view text) {
    auto entries = line_list_of(relative_path, text);
    // Looks through the whole parsed list before returning it, so one bad entry refuses the list
    // and the caller gets none of it.
    if (auto error = catalogue::find_option_word(entries)) {
        throw Failure(catalogue::describe_text_error(full_path(relative_path), *error));
    }
    return entries;
}

catalogue::Mapping read_flatpak_catalogue() {
    constexpr std::string_view relative_path = "data/prompts/flatpaks.txt";
    // Reading and parsing both run inside the wrapper, so running out of memory in either one
    // names the file.
    auto result = naming_the_file(relative_path, [&] {
        return catalogue::read_mapping(host::read_text_file(full_path(relative_path)));
    });
    if (auto* error = std::get_if<catalogue::TextError>(&result)) {
        throw Failure(catalogue::describe_text_error(full_path(relative_path), *error));
    }
    auto mapping = std::get<catalogue::Mapping>(std::move(result));
    for (const auto& app : mapping.entries) {
        // Only the ID is checked, not the name shown for it: a shown name may begin with "-".
        if (catalogue::has_option_word(app.key)) {
            throw Failure(catalogue::describe_text_error(
                full_path(relative_path),
                {app.line, app.column, "an ID starts with \"-\" and would be read as an option"}));
        }
    }
    return mapping;
}

}  // namespace actions
