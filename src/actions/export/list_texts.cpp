/*
 * Turns package tools' raw output into finished catalogue text, held in memory only. Words and IDs
 * stay views into the caller's output until they are appended, so that output must outlive the
 * call. Names from tool output are checked against a grammar, and the first one refused ends the
 * work with an error instead of a partial list.
 */
#include "actions/export/list_texts.h"

#include <algorithm>
#include <map>
#include <vector>

#include "text/tool_text.h"

namespace actions {

ExportedList package_list(std::vector<std::string_view> names) {
    // unique drops only neighbouring duplicates, so the sort must come first: "b a b" becomes "a b
    // b", then "a b", and entries is 2.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    ExportedList list;
    for (auto name : names) {
        list.text += name;
        list.text += '\n';
    }
    list.entries = names.size();
    return list;
}

Result<ExportedList, text::NotAName> package_list(std::string_view output,
                                                  const text::NameGrammar& grammar) {
    auto words = text::words_of(output);
    for (auto word : words) {
        // Every word is checked before any text is built; the builder called below checks nothing
        // itself.
        if (auto taken = text::taken_name(grammar, word); !taken) return Unexpected{taken.error()};
    }
    return package_list(std::move(words));
}

std::string export_heading(std::string_view holds, std::string_view family_word,
                           std::string_view time) {
    return "# Written by setup export on " + std::string(time) +
           " (family: " + std::string(family_word) + "): " + std::string(holds) + ".\n";
}

std::string quoted_for_mapping(std::string_view text) {
    constexpr char digits[] = "0123456789abcdef";
    std::string quoted = "'";
    for (char c : text) {
        // Where char is signed, a byte such as 0xc3 would be negative and pass for a control
        // character without this cast.
        auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '\'') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            // Bytes from 0x80 stand as they are: the reader takes them so,
            // while \x80 would mean the code point U+0080.
            quoted += "\\x";
            // High half first, then low: a line break, byte 0x0a, becomes \x0a.
            quoted += digits[byte >> 4];
            quoted += digits[byte & 15];
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

Result<ExportedList, text::NotAName> flatpak_mapping(std::string_view output, AppOrigins origins) {
    std::map<std::string_view, std::string_view> apps;
    for (auto line : text::lines_of(output)) {
        if (text::trimmed(line).empty()) continue;
        auto tab = line.find('\t');
        auto id = text::trimmed(line.substr(0, tab));
        // Drops the ID and its tab, so the next find sees the origin first. Without a tab the line
        // is emptied, and both origin and name come out empty.
        line.remove_prefix(tab == std::string_view::npos ? line.size() : tab + 1);
        tab = line.find('\t');
        auto origin = text::trimmed(line.substr(0, tab));
        auto name = tab == std::string_view::npos ? std::string_view{} : line.substr(tab + 1);
        if (auto taken = text::taken_name(text::flatpak_ids, id); !taken)
            return Unexpected{taken.error()};
        // Stands after the ID check, so a malformed ID stops the export even when its remote would
        // be filtered out.
        if (origins == AppOrigins::flathub && origin != "flathub") continue;
        // emplace keeps the first entry: a later line with the same ID does not change the name.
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

std::string list_file_in(std::string folder, std::string_view name) {
    // The size test keeps the root folder: "/" stays and gives "/programs.txt", while "out//"
    // shrinks to "out" and gives "out/programs.txt".
    while (folder.size() > 1 && folder.ends_with('/'))
        folder.pop_back();
    if (!folder.ends_with('/')) folder += '/';
    return folder + std::string(name);
}

}  // namespace actions
