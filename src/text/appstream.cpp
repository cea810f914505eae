#include "text/appstream.h"

#include "text/tool_text.h"

namespace text {
namespace {

// A YAML scalar as DEP-11 writes an ID or a package: plain, or quoted.
std::string_view scalar(std::string_view value) {
    value = trimmed(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

void add_pair(ComponentPackages& into, std::string_view id, std::string_view package) {
    if (id.empty() || package.empty()) return;
    into.emplace(std::string(id), std::string(package));
}

// Where the first element `tag` (<tag> or <tag attr=...>, not <tags>) opens
// in `xml` from `from`; npos where none does.
std::size_t find_tag(std::string_view xml, std::string_view tag, std::size_t from) {
    std::string open = "<" + std::string(tag);
    for (auto at = xml.find(open, from); at != std::string_view::npos;
         at = xml.find(open, at + 1)) {
        auto after = at + open.size();
        if (after < xml.size() && (xml[after] == '>' || is_blank(xml[after]))) return at;
    }
    return std::string_view::npos;
}

// The text of the first element `tag` in `xml`, trimmed; empty where there
// is none.
std::string_view element_text(std::string_view xml, std::string_view tag) {
    auto at = find_tag(xml, tag, 0);
    if (at == std::string_view::npos) return {};
    auto start = xml.find('>', at);
    auto end = xml.find('<', start);
    if (start == std::string_view::npos || end == std::string_view::npos) return {};
    return trimmed(xml.substr(start + 1, end - start - 1));
}

}  // namespace

void add_dep11_components(std::string_view yaml, ComponentPackages& into) {
    std::string_view id;
    std::string_view package;
    auto finish = [&] {
        add_pair(into, id, package);
        id = package = {};
    };
    for (auto line : lines_of(yaml)) {
        if (line == "---") {
            finish();
        } else if (line.starts_with("ID:")) {
            id = scalar(line.substr(3));
        } else if (line.starts_with("Package:")) {
            package = scalar(line.substr(8));
        }
    }
    finish();
}

void add_xml_components(std::string_view xml, ComponentPackages& into) {
    constexpr std::string_view close = "</component>";
    for (auto at = find_tag(xml, "component", 0); at != std::string_view::npos;) {
        auto end = xml.find(close, at);
        if (end == std::string_view::npos) end = xml.size();
        auto component = xml.substr(at, end - at);
        add_pair(into, element_text(component, "id"), element_text(component, "pkgname"));
        at = find_tag(xml, "component", end);
    }
}

}  // namespace text
