/*
 * Turns a package tool's file listing into the program identities its packages carry. One of the
 * files_in_ functions parses the listing into package and path pairs; program_ids derives an
 * AppStream ID or a command name from each path, drops what does not fit and sorts the rest.
 * program_ids_text then writes the result as tab-separated lines.
 */
#include "text/program_ids.h"

#include <algorithm>
#include <array>

#include "text/escape.h"
#include "text/tool_text.h"

namespace text {

namespace {

// What follows `folder` in `path` where the path is a file right inside it.
std::optional<std::string_view> file_in(std::string_view path, std::string_view folder) {
    // `folder` must end with "/", or "/usr/bin" would match "/usr/binary" as well. The folder's
    // own entry leaves an empty rest and gives none, as does a path in a subfolder.
    if (!path.starts_with(folder)) return std::nullopt;
    path.remove_prefix(folder.size());
    if (path.empty() || path.find('/') != std::string_view::npos) return std::nullopt;
    return path;
}

std::optional<std::string_view> component_id(std::string_view path) {
    for (auto folder :
         {std::string_view{"/usr/share/metainfo/"}, std::string_view{"/usr/share/appdata/"}}) {
        auto name = file_in(path, folder);
        if (!name) continue;
        for (auto suffix : {std::string_view{".metainfo.xml"}, std::string_view{".appdata.xml"}}) {
            // "org.gimp.GIMP.metainfo.xml" gives "org.gimp.GIMP". A file named just
            // ".metainfo.xml" gives an empty ID, which id_fault refuses later.
            if (name->ends_with(suffix)) return name->substr(0, name->size() - suffix.size());
        }
    }
    return std::nullopt;
}

std::optional<std::string_view> command_name(std::string_view path) {
    for (auto folder : {std::string_view{"/usr/bin/"}, std::string_view{"/bin/"},
                        std::string_view{"/usr/sbin/"}, std::string_view{"/sbin/"}}) {
        if (auto name = file_in(path, folder)) return name;
    }
    return std::nullopt;
}

// "PACKAGE<separator>PATH" a line; a line without the separator says nothing.
std::vector<OwnedFile> files_split_at(std::string_view output, char separator) {
    std::vector<OwnedFile> files;
    for (auto line : lines_of(output)) {
        // Splits at the first separator only, so a path that holds the separator itself stays
        // whole.
        auto at = line.find(separator);
        if (at == std::string_view::npos) continue;
        files.push_back({std::string(line.substr(0, at)), std::string(line.substr(at + 1))});
    }
    return files;
}

}  // namespace

std::vector<OwnedFile> files_in_pacman_list(std::string_view output) {
    return files_split_at(output, ' ');
}

std::vector<OwnedFile> files_in_dpkg_list(std::string_view output) {
    std::vector<OwnedFile> files;
    std::string package;
    for (auto line : lines_of(output)) {
        auto word = trimmed(line);
        if (word.empty()) continue;
        if (word.front() == '/') {
            // `package` lasts until the next name line; a path that comes before the first name
            // belongs to no package and is dropped.
            if (!package.empty()) files.push_back({package, std::string(word)});
        } else {
            package = word;
        }
    }
    return files;
}

std::vector<OwnedFile> files_in_rpm_list(std::string_view output) {
    return files_split_at(output, '\t');
}

std::optional<std::string> id_fault(std::string_view id) {
    std::string shown;
    append_escaped(shown, id);
    // Comes before the front() below, which needs at least one character.
    if (id.empty()) return "an empty ID";
    if (id.front() == '-') return "\"" + shown + "\" starts with \"-\"";
    for (char c : id) {
        auto byte = static_cast<unsigned char>(c);
        // Compared unsigned, so bytes of 0x80 and above, as in UTF-8, pass instead of counting as
        // negative.
        if (byte <= 0x20 || byte == 0x7f)
            return "\"" + shown + "\" holds a blank or a control byte";
    }
    return std::nullopt;
}

std::vector<ProgramId> program_ids(const std::vector<OwnedFile>& files, const NameGrammar& names) {
    std::vector<ProgramId> ids;
    for (const auto& file : files) {
        if (name_fault(names, file.package)) continue;
        ProgramId found{file.package, {}, {}};
        if (auto id = component_id(file.path)) {
            found.kind = "appstream";
            found.id = *id;
        } else if (auto command = command_name(file.path)) {
            found.kind = "command";
            found.id = *command;
        } else {
            continue;
        }
        if (!id_fault(found.id)) ids.push_back(std::move(found));
    }
    // Orders by package, kind and then ID, the order in which ProgramId declares them. Equal
    // entries become neighbours, as std::unique needs: /bin/vim and /usr/bin/vim of one package
    // leave a single "vim".
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// Nothing is escaped here. IDs that passed id_fault hold no tab or line break, so each stays
// within its own column and line.
std::string program_ids_text(const std::vector<ProgramId>& ids) {
    std::string text;
    for (const auto& id : ids)
        text += id.package + '\t' + id.kind + '\t' + id.id + '\n';
    return text;
}

}  // namespace text
