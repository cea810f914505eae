#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What the person added to the machine, told apart from what the
// distribution installed as its base, from the package tools' own output.
// Pure: the text the tools printed in, names out.
namespace actions {

struct AddedPackages {
    std::vector<std::string> names;  // sorted, each once
    std::size_t left_out = 0;        // of the tool's own list, how many were base
};

// The fields, in this order and tab-separated, that `debian_added` reads from
// `dpkg-query -W -f=...` output, one installed package a line.
inline constexpr std::string_view dpkg_query_format =
    "${Package}\\t${db:Status-Status}\\t${Priority}\\t${Essential}\\t${Provides}\\t"
    "${Pre-Depends}\\t${Depends}\\t${Recommends}\\n";

// Debian-like: of `manual` (`apt-mark showmanual`), those not of Priority
// required, important or standard, not Essential, not in `initial_status`
// (dpkg status stanzas of what the installer put down; may be empty), and
// not pulled in by another manual package through Pre-Depends, Depends or
// Recommends, every installed alternative counted. `packages` is
// dpkg-query's output in dpkg_query_format.
AddedPackages debian_added(std::string_view manual, std::string_view packages,
                           std::string_view initial_status);

// Arch-like: of `explicit_names` (`pacman -Qqen`), those outside the
// dependency closure (Depends On, through Provides) of the base and
// base-devel metapackages and of every installed kernel. `installed` is
// `pacman -Qi` over the installed packages, in the C locale.
AddedPackages arch_added(std::string_view explicit_names, std::string_view installed);

// Fedora-like: from `dnf repoquery --installed --queryformat '%{name}
// %{reason}\n'` (dnf 4: "user", a line break of its own; dnf 5: "User"), the
// packages whose reason is the person's own.
AddedPackages fedora_added(std::string_view repoquery);

}  // namespace actions
