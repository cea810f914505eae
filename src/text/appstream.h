#pragma once

#include <map>
#include <string>
#include <string_view>

// Reading a distribution's AppStream catalogue: which package ships each
// component. Pure: the decompressed text in, the pairs out.
namespace text {

// Component ID ("org.videolan.VLC") → the package that ships it; where
// several do, the first the catalogue names.
using ComponentPackages = std::map<std::string, std::string, std::less<>>;

// Debian's DEP-11 YAML (apt's Components-*.yml): documents separated by
// "---" lines, each with top-level "ID:" and "Package:" keys. A document
// without both (the file's header) is passed over.
void add_dep11_components(std::string_view yaml, ComponentPackages& into);

// AppStream XML (Fedora's appstream-data, Arch's archlinux-appstream-data):
// each <component>'s first <id> and its <pkgname>.
void add_xml_components(std::string_view xml, ComponentPackages& into);

}  // namespace text
