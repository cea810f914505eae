#pragma once

#include <map>
#include <string>
#include <string_view>

// Reading a package tool's answer to "which package holds /usr/bin/CMD" from
// its file index. Pure: output in, command → package out. Only a path in a
// folder of programs (/bin, /sbin, /usr/bin, /usr/sbin) counts; where several
// packages hold a command, the first the tool names.
namespace text {

using CommandOwners = std::map<std::string, std::string, std::less<>>;

// `apt-file search -x ...`: "fd-find: /usr/bin/fdfind", one file a line.
CommandOwners owners_in_apt_file(std::string_view output);

// `dnf provides /usr/bin/CMD ...`: blocks, each opening with
// "name-version-release.arch : summary" and holding "Filename : PATH".
CommandOwners owners_in_dnf_provides(std::string_view output);

// `pacman -F --machinereadable /usr/bin/CMD ...`: one file a line,
// "repo\0package\0version\0path" (the path without its leading "/").
CommandOwners owners_in_pacman_files(std::string_view output);

}  // namespace text
