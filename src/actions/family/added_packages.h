#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/result.h"
#include "text/package_names.h"
#include "text/tool_text.h"

// What the person added to the machine, told apart from what the
// distribution installed as its base, from the package tools' own output.
// Pure: the text the tools printed in, names out.
namespace actions {

struct AddedPackages {
    std::vector<std::string> names;  // sorted, each once
    std::size_t left_out = 0;        // of the tool's own list, how many were base
};

// Every reader takes the names it reads from the tools' output only where
// they follow `names`, the family's grammar: one that does not is the
// reader's error, whose `input` counts the reader's texts from 0.

// Debian-like: of `manual` (`apt-mark showmanual`), those outside the base
// system (Priority required, important or standard, Essential, or in
// `initial_status`, the dpkg status stanzas of what the installer put down,
// which may be empty; with what those depend on) that no other such package
// pulls in through Pre-Depends, Depends or Recommends. Of a dependency's
// alternatives only the one apt would choose on a fresh machine counts:
// none where the base already answers one, else the first. A package of a
// foreign architecture keeps it ("libjq1:i386"). `packages` is dpkg-query's
// output in dpkg_query_format.
Result<AddedPackages, text::NotAName> debian_added(const text::NameGrammar& names,
                                                   std::string_view manual,
                                                   std::string_view packages,
                                                   std::string_view initial_status);

// Arch-like: of `explicit_names` (`pacman -Qqen`), those outside the
// dependency closure (Depends On, through Provides) of the base and
// base-devel metapackages and of every installed kernel. `installed` is
// `pacman -Qi` over the installed packages, in the C locale.
Result<AddedPackages, text::NotAName> arch_added(const text::NameGrammar& names,
                                                 std::string_view explicit_names,
                                                 std::string_view installed);

// Fedora-like: from `dnf repoquery --installed --queryformat '%{name}
// %{reason}\n'` (dnf 4: "user", a line break of its own; dnf 5: "User"), the
// packages whose reason is the person's own.
Result<AddedPackages, text::NotAName> fedora_added(const text::NameGrammar& names,
                                                   std::string_view repoquery);

}  // namespace actions
