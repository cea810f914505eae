/*
 * Turns the output of three package tools into one kind of map, from command to package. Each
 * reader cuts its tool's lines into a path and a package name and hands both to add_owner, which
 * drops paths outside the program folders and keeps the first package given for a command. The
 * pieces stay views into the output until a pair enters the map.
 */
#include "text/command_owners.h"

#include <array>
#include <vector>

#include "text/tool_text.h"

namespace text {
namespace {

// The command `path` runs where it lies in a folder of programs; empty
// otherwise.
std::string_view command_at(std::string_view path) {
    // The prefixes come off in this order: "/usr/sbin/fdfind" shrinks to "usr/sbin/fdfind",
    // "sbin/fdfind", "bin/fdfind" and then "fdfind". Taking the "s" off "share/doc" does no harm,
    // as "hare/doc" fails the "bin/" test.
    if (path.starts_with("/")) path.remove_prefix(1);
    if (path.starts_with("usr/")) path.remove_prefix(4);
    if (path.starts_with("s")) path.remove_prefix(1);
    if (!path.starts_with("bin/")) return {};
    path.remove_prefix(4);
    if (path.find('/') != std::string_view::npos) return {};
    return path;
}

void add_owner(CommandOwners& owners, std::string_view path, std::string_view package) {
    auto command = command_at(trimmed(path));
    package = trimmed(package);
    if (command.empty() || package.empty()) return;
    owners.emplace(std::string(command), std::string(package));
}

// "name-version-release.arch": the name, which may hold "-" itself.
std::string_view rpm_name(std::string_view nevra) {
    // Cuts at the second "-" from the end: "fd-find-8.7-1.x86_64" gives "fd-find". A "-" at 0 is
    // refused first, since release - 1 would wrap round and search the whole text again.
    auto release = nevra.rfind('-');
    if (release == std::string_view::npos || release == 0) return {};
    auto version = nevra.rfind('-', release - 1);
    if (version == std::string_view::npos || version == 0) return {};
    return nevra.substr(0, version);
}

// "Key   : value": the value where the line's key is `key`.
bool keyed(std::string_view line, std::string_view key, std::string_view& value) {
    auto colon = line.find(':');
    if (colon == std::string_view::npos || trimmed(line.substr(0, colon)) != key) return false;
    value = trimmed(line.substr(colon + 1));
    return true;
}

}  // namespace

CommandOwners owners_in_apt_file(std::string_view output) {
    CommandOwners owners;
    for (auto line : lines_of(output)) {
        auto colon = line.find(": ");
        if (colon == std::string_view::npos) continue;
        add_owner(owners, line.substr(colon + 2), line.substr(0, colon));
    }
    return owners;
}

CommandOwners owners_in_dnf_provides(std::string_view output) {
    CommandOwners owners;
    std::string_view package;
    for (auto line : lines_of(output)) {
        std::string_view value;
        // A blank line closes the block, so that a later Filename line is not credited to the
        // package before it.
        if (trimmed(line).empty()) {
            package = {};
        } else if (package.empty() && !is_blank(line.front())) {
            // The block's first line; "Last metadata expiration check: ..." too,
            // which holds no "-version-release" and yields no name.
            auto split = line.find(" : ");
            if (split != std::string_view::npos) package = rpm_name(trimmed(line.substr(0, split)));
        } else if (!package.empty() && keyed(line, "Filename", value)) {
            add_owner(owners, value, package);
        }
    }
    return owners;
}

CommandOwners owners_in_pacman_files(std::string_view output) {
    CommandOwners owners;
    for (auto line : lines_of(output)) {
        std::array<std::string_view, 4> fields;
        std::size_t count = 0;
        for (std::size_t at = 0; count < fields.size(); ++count) {
            // The last field runs to the end of the line. The others must end at a NUL; a line
            // short of one leaves count below 4 and is skipped.
            auto end = count + 1 < fields.size() ? line.find('\0', at) : line.size();
            if (end == std::string_view::npos) break;
            fields[count] = line.substr(at, end - at);
            at = end + 1;
        }
        if (count == fields.size()) add_owner(owners, fields[3], fields[1]);
    }
    return owners;
}

}  // namespace text
