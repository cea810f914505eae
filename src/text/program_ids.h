#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/package_names.h"

// What identifies a program beyond its package's name, read from the files
// its package owns: the AppStream components it describes and the commands
// it puts on PATH. Another family names the package otherwise; these stay
// the same. Pure: a tool's listing in, identities out.
namespace text {

struct OwnedFile {
    std::string package;
    std::string path;
};

// `pacman -Ql NAMES`: "NAME PATH" a line; a folder ends with "/".
std::vector<OwnedFile> files_in_pacman_list(std::string_view output);
// `dpkg-query -W -f='${Package}\n${db-fsys:Files}' NAMES`: a package's name
// on a line of its own, then its paths, each on its own line and perhaps
// indented. A path starts with "/", a name never does.
std::vector<OwnedFile> files_in_dpkg_list(std::string_view output);
// `rpm -q --qf '[%{NAME}\t%{FILENAMES}\n]' NAMES`: "NAME<TAB>PATH" a line; a
// line without a tab ("package x is not installed") is none.
std::vector<OwnedFile> files_in_rpm_list(std::string_view output);

struct ProgramId {
    std::string package;
    std::string kind;  // "appstream" or "command"
    std::string id;

    bool operator==(const ProgramId&) const = default;
    auto operator<=>(const ProgramId&) const = default;
};

// Why `id` cannot stand in the sidecar or on a command line: empty, a blank
// or a control byte in it, or a leading "-". None where it can.
std::optional<std::string> id_fault(std::string_view id);

// The identities in `files`, sorted, each once: an AppStream component for
// each /usr/share/metainfo/ID.metainfo.xml or ID.appdata.xml (and the older
// /usr/share/appdata/), by its file's name, which is the component's ID by
// AppStream's rule and costs no read of the file; a command for each file
// right inside /usr/bin, /bin, /usr/sbin or /sbin, once where /bin and
// /usr/bin both hold it. A package that is no name of `names`, and an ID
// with an id_fault, are left out: they would not read back.
std::vector<ProgramId> program_ids(const std::vector<OwnedFile>& files, const NameGrammar& names);

// The sidecar's text: "NAME<TAB>KIND<TAB>ID" a line, no heading.
std::string program_ids_text(const std::vector<ProgramId>& ids);

}  // namespace text
