#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

// What the package tools print when `undo` asks what taking back a run would
// remove, and apt's record of which packages were installed automatically.
// Pure: text in, names out.
namespace text {

// `apt-get -s autoremove` (or remove) run with LC_ALL=C: the packages of its
// "Remv NAME [VERSION]" lines, as apt-mark names them ("libfoo:i386" for
// another architecture), in its order.
std::vector<std::string> simulated_removals(std::string_view output);

// A package as apt's extended_states names it.
struct ArchPackage {
    std::string name;  // without its architecture
    std::string arch;  // "amd64", "all"
};

// The packages of `names` (apt-mark's way: "jq", "libjq1:i386") that
// `dpkg-query -W -f='${db:Status-Abbrev} ${Package}:${Architecture}\n'`
// shows installed, each with its architecture. A plain name is the native
// architecture's or `all`'s (dpkg's own is the native one).
std::vector<ArchPackage> installed_architectures(std::string_view dpkg_status,
                                                 const std::vector<std::string>& names);

// apt's extended_states text with `packages` marked as installed
// automatically: the stanza of each set to "Auto-Installed: 1", or one added
// where it has none. The rest stands as it was.
std::string marked_auto(std::string_view extended_states, const std::vector<ArchPackage>& packages);

// `pacman -Qi NAME...` run with LC_ALL=C: each package's name and the
// packages its "Required By" field names ("None": none).
std::map<std::string, std::vector<std::string>> required_by(std::string_view output);

// `flatpak list --app --columns=application,runtime`: each app installed
// and the runtime it runs on ("org.gnome.Platform/x86_64/46"; empty where
// flatpak names none).
std::map<std::string, std::string> app_runtimes(std::string_view output);

// The packages a package tool's own log shows removed at `since` ("YYYY-MM-DD
// HH:MM:SS", local time) or later: dpkg's /var/log/dpkg.log ("2026-12-18
// 04:20:31 remove figlet:amd64 2.2.5-3 <none>", purges too) and pacman's
// /var/log/pacman.log ("[2026-12-18T04:20:31+0000] [ALPM] removed figlet
// (2.2.5-1)"). Each by its name and, where the log gives one, with its
// architecture too.
std::vector<std::string> dpkg_removed_since(std::string_view log, std::string_view since);
std::vector<std::string> pacman_removed_since(std::string_view log, std::string_view since);

}  // namespace text
