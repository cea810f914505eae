/*
 * Builds the export's catalogue texts from package tools' output. Both builders collect views into
 * that output in an ordered container, which sorts and removes duplicates at once, and then write
 * the entries out in one pass. The output must therefore stay alive until the builder returns; the
 * returned list owns its text.
 */
#include "actions/export_lists.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace actions {
namespace {

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    // A final line break adds no empty line: "a\nb\n" gives "a" and "b". An empty line in the
    // middle is kept, and callers have to skip it.
    while (!text.empty()) {
        auto end = text.find('\n');
        // Without a further line break, end is npos and substr takes all the rest.
        auto line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace

ExportedList package_list(std::string_view output) {
    std::set<std::string_view> names;
    // The loop header does not advance; each branch moves `at` itself, by one blank or past a
    // whole word. For "vim  git\n" the set receives "vim" and "git", and the text lists git first.
    for (std::size_t at = 0; at < output.size();) {
        if (blank(output[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < output.size() && !blank(output[end]))
            ++end;
        names.insert(output.substr(at, end - at));
        at = end;
    }
    ExportedList list;
    for (auto name : names) {
        list.text += name;
        list.text += '\n';
    }
    list.entries = names.size();
    return list;
}

std::string quoted_for_mapping(std::string_view text) {
    constexpr char digits[] = "0123456789abcdef";
    std::string quoted = "'";
    for (char c : text) {
        // Unsigned, so that bytes from 0x80 compare as large values and not as negative ones below
        // 0x20.
        auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '\'') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            // Bytes from 0x80 stand as they are: the reader takes them so,
            // while \x80 would mean the code point U+0080.
            quoted += "\\x";
            // One hex digit for each half of the byte: a tab, 0x09, becomes \x09.
            quoted += digits[byte >> 4];
            quoted += digits[byte & 15];
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

ExportedList flatpak_mapping(std::string_view output) {
    std::map<std::string_view, std::string_view> apps;
    for (auto line : lines_of(output)) {
        auto tab = line.find('\t');
        auto id = line.substr(0, tab);
        // Only the first tab separates. Later tabs stay in the name and leave as \x09, and unlike
        // the ID the name is not trimmed.
        auto name = tab == std::string_view::npos ? std::string_view{} : line.substr(tab + 1);
        while (!id.empty() && blank(id.back()))
            id.remove_suffix(1);
        while (!id.empty() && blank(id.front()))
            id.remove_prefix(1);
        // Skips blank lines, and also lines that have a name but no ID, which would have no key.
        if (id.empty()) continue;
        // The first line for an ID wins; an empty name falls back to the ID.
        apps.emplace(id, name.empty() ? id : name);
    }
    ExportedList list;
    list.text = "# Flathub application ID: name shown in the list.\n{\n";
    for (const auto& [id, name] : apps) {
        list.text += "    " + quoted_for_mapping(id) + ": " + quoted_for_mapping(name) + ",\n";
    }
    list.text += "}\n";
    list.entries = apps.size();
    return list;
}

}  // namespace actions
