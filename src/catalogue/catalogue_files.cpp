/*
 * Turns the name of a catalogue, or a text already read, into checked entries. A relative path is
 * looked up among the person's own files first and among the built-in ones second, and the text
 * comes back together with the name to use in messages. The parsers hand their errors back as
 * values; the functions here turn each into a Failure that carries that name. Line entries are
 * views, so the text they were cut from has to outlive them, while a Mapping owns its strings.
 */
#include "catalogue/catalogue_files.h"

#include <new>

#include "catalogue/line_list.h"
#include "catalogue/shipped_files.h"
#include "catalogue/words.h"
#include "host/failure.h"
#include "host/text_file.h"
#include "host/xdg_folders.h"

namespace catalogue {
namespace {

constexpr std::string_view shipped_folder = "data/";

// Runs `read` and turns running out of memory into a failure that names the
// file, instead of a bare "std::bad_alloc".
template <typename Read>
auto naming_the_file(std::string_view path, Read read) {
    try {
        return read();
    } catch (const std::bad_alloc&) {
        throw Failure("out of memory while reading " + std::string(path));
    }
}

// The name below data/ that a shipped file and the person's copy share.
std::string_view below_data(std::string_view relative_path) {
    // "data/prompts/aur.txt" becomes "prompts/aur.txt"; a path without the prefix comes back
    // unchanged, so either form finds the same file.
    if (relative_path.starts_with(shipped_folder))
        relative_path.remove_prefix(shipped_folder.size());
    return relative_path;
}

}  // namespace

std::optional<ShippedFile> shipped_file(std::string_view name) {
    for (const auto& file : shipped_files())
        if (file.name == name) return file;
    return std::nullopt;
}

std::optional<std::string> own_copy(std::string_view relative_path) {
    return host::own_file(below_data(relative_path));
}

std::string built_in_name(std::string_view relative_path) {
    return "built-in " + std::string(below_data(relative_path));
}

CatalogueText read_catalogue(std::string_view relative_path) {
    // An own copy settles the matter even when it cannot be read: read_list_file then throws, and
    // the built-in text does not step in for it.
    if (auto own = own_copy(relative_path)) {
        auto text = read_list_file(*own);
        // The path is moved only now, because read_list_file needed it on the line before.
        return {std::move(*own), std::move(text)};
    }
    auto shipped = shipped_file(below_data(relative_path));
    if (!shipped) {
        throw Failure("no file named " + std::string(below_data(relative_path)) +
                      " ships with setup, and none is in your configuration folder");
    }
    return {built_in_name(relative_path), std::string(shipped->text)};
}

std::string read_list_file(const std::string& path) {
    return naming_the_file(path, [&] { return host::read_text_file(path); });
}

std::vector<Line> line_list_of(std::string_view path, std::string_view text) {
    auto entries = naming_the_file(path, [&] { return read_line_list(text); });
    if (!entries) throw Failure(text::describe_text_error(std::string(path), entries.error()));
    return *std::move(entries);
}

std::vector<Line> argument_list_of(std::string_view path, std::string_view text) {
    auto entries = line_list_of(path, text);
    if (auto checked = check_option_words(entries); !checked) {
        throw Failure(text::describe_text_error(std::string(path), checked.error()));
    }
    return entries;
}

Mapping read_flatpak_catalogue() {
    auto catalogue = read_catalogue("data/prompts/flatpaks.txt");
    // The local text may go away on return, since the mapping holds strings of its own.
    return flatpak_catalogue_of(catalogue.path, catalogue.text);
}

Mapping mapping_of(std::string_view path, std::string_view text) {
    auto mapping = naming_the_file(path, [&] { return read_mapping(text); });
    if (!mapping) throw Failure(text::describe_text_error(std::string(path), mapping.error()));
    return *std::move(mapping);
}

Mapping flatpak_catalogue_of(std::string_view path, std::string_view text) {
    auto mapping = mapping_of(path, text);
    // Only the keys are checked; a display name may hold a word that starts with "-".
    for (const auto& app : mapping.entries) {
        if (has_option_word(app.key)) {
            throw Failure(text::describe_text_error(
                std::string(path),
                {app.line, app.column, "an ID starts with \"-\" and would be read as an option"}));
        }
    }
    return mapping;
}

}  // namespace catalogue
