#pragma once

#include <string>
#include <string_view>
#include <vector>

// What the package tools print when `apply` asks them what is installed and
// what their repositories know, read into names. Pure: text in, names out.
namespace text {

// Sorted, each name once.
using NameSet = std::vector<std::string>;

bool holds(const NameSet& names, std::string_view name);

// `names` as a NameSet: sorted, each once.
NameSet sorted_once(NameSet names);

// Names separated by blanks or line breaks: `pacman -Qq`, `pacman -Slq`,
// `rpm -qa --qf '%{NAME}\n'`, dnf's repoquery, flatpak's one-column lists.
NameSet names_in(std::string_view output);

// `dpkg-query -W -f='${db:Status-Abbrev} ${Package}:${Architecture}\n'`: the
// packages wanted (or held) and installed, "ii" or "hi", each with its
// architecture ("libjq1:i386"), and those of the native architecture (dpkg's
// own) or of `all` by their plain name too, as apt-mark lists them. One
// removed with its configuration left ("rc"), half installed ("iU", "iF")
// or held back by an error flag is not.
NameSet installed_in_dpkg_status(std::string_view output);

// `apt-cache policy NAME...` run with LC_ALL=C: the packages with a candidate
// version. A name apt does not know gets no block at all, a purely virtual one
// "Candidate: (none)".
NameSet known_in_apt_policy(std::string_view output);

// `apt-get -s install NAME...` run with LC_ALL=C: every package the
// transaction would install or upgrade, from its "Inst NAME [OLD] (NEW ...)"
// lines; the names asked for are among them.
NameSet installs_in_apt_simulation(std::string_view output);

}  // namespace text
