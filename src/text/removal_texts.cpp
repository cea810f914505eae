/*
 * Parsers for the texts that package tools print or keep, used around removing packages: simulated
 * removals, installed architectures, reverse dependencies, application runtimes and removal logs.
 * They work line by line and pass over lines they do not recognise instead of reporting an error.
 * The result of installed_architectures has the type that marked_auto takes, which rewrites a
 * stanza text so that those packages are marked as automatically installed.
 */
#include "text/removal_texts.h"

#include <algorithm>

#include "text/tool_text.h"

namespace text {
namespace {

// "Name: value" of a stanza or of pacman's "Name   : value": the value
// where `line` holds the field `name`.
std::optional<std::string_view> field_value(std::string_view line, std::string_view name) {
    // Only blanks may stand between the name and the first colon, so "Package" matches "Package:
    // vim" but not "Package-List: vim". An empty value is returned as empty, which differs from
    // none.
    if (!line.starts_with(name)) return std::nullopt;
    auto rest = line.substr(name.size());
    auto colon = rest.find(':');
    if (colon == std::string_view::npos || !trimmed(rest.substr(0, colon)).empty()) {
        return std::nullopt;
    }
    return trimmed(rest.substr(colon + 1));
}

// The stanzas of a deb822 text, each its lines.
std::vector<std::vector<std::string_view>> stanzas_of(std::string_view text) {
    // Starts with one empty stanza so that back() is valid from the first line on. Runs of blank
    // lines add no further ones, and an empty stanza left at the end is removed.
    std::vector<std::vector<std::string_view>> stanzas(1);
    for (auto line : lines_of(text)) {
        if (trimmed(line).empty()) {
            if (!stanzas.back().empty()) stanzas.emplace_back();
        } else {
            stanzas.back().push_back(line);
        }
    }
    if (stanzas.back().empty()) stanzas.pop_back();
    return stanzas;
}

}  // namespace

std::vector<std::string> simulated_removals(std::string_view output) {
    std::vector<std::string> names;
    for (auto line : lines_of(output)) {
        if (!line.starts_with("Remv ")) continue;
        // The word after "Remv " is the name; whatever follows it on the line is ignored.
        auto words = words_of(line.substr(5));
        if (!words.empty()) names.emplace_back(words.front());
    }
    return names;
}

std::vector<ArchPackage> installed_architectures(std::string_view dpkg_status,
                                                 const std::vector<std::string>& names) {
    std::vector<ArchPackage> installed;
    std::string native;
    for (auto line : lines_of(dpkg_status)) {
        auto words = words_of(line);
        // Expects a state and "name:arch", as in "ii libc6:amd64". Lines in other states or with
        // another number of words are skipped.
        if (words.size() != 2 || (words[0] != "ii" && words[0] != "hi")) continue;
        auto colon = words[1].rfind(':');
        if (colon == std::string_view::npos) continue;
        ArchPackage package{std::string(words[1].substr(0, colon)),
                            std::string(words[1].substr(colon + 1))};
        // The architecture of dpkg itself is taken as the native one. It may be listed after other
        // packages, so names are matched only in a second pass.
        if (package.name == "dpkg") native = package.arch;
        installed.push_back(std::move(package));
    }
    std::vector<ArchPackage> found;
    for (const auto& name : names) {
        auto colon = name.find(':');
        std::string plain = name.substr(0, colon);
        for (const auto& package : installed) {
            if (package.name != plain) continue;
            // "libc6:i386" finds just the i386 package, while plain "libc6" finds the native one
            // or one for "all".
            bool wanted = colon != std::string::npos
                              ? package.arch == name.substr(colon + 1)
                              : package.arch == native || package.arch == "all";
            if (wanted) found.push_back(package);
        }
    }
    return found;
}

std::string marked_auto(std::string_view extended_states,
                        const std::vector<ArchPackage>& packages) {
    // Records which packages already have a stanza in the text; the others get a new one at the
    // end.
    std::vector<bool> placed(packages.size(), false);
    std::string text;
    for (const auto& stanza : stanzas_of(extended_states)) {
        std::string_view name, arch;
        for (auto line : stanza) {
            if (auto value = field_value(line, "Package")) name = *value;
            if (auto value = field_value(line, "Architecture")) arch = *value;
        }
        bool marking = false;
        for (std::size_t i = 0; i < packages.size(); ++i) {
            // A stanza that gives no architecture matches on the name alone.
            if (packages[i].name == name && (arch.empty() || packages[i].arch == arch)) {
                marking = placed[i] = true;
            }
        }
        for (auto line : stanza) {
            // The old line is dropped whatever its value, and one with 1 is added after the
            // stanza's other lines. A stanza with "Auto-Installed: 0" therefore ends up with a
            // single "Auto-Installed: 1".
            if (marking && field_value(line, "Auto-Installed")) continue;
            text += line;
            text += '\n';
        }
        if (marking) text += "Auto-Installed: 1\n";
        text += '\n';
    }
    for (std::size_t i = 0; i < packages.size(); ++i) {
        if (placed[i]) continue;
        text += "Package: " + packages[i].name + "\nArchitecture: " + packages[i].arch +
                "\nAuto-Installed: 1\n\n";
    }
    return text;
}

std::map<std::string, std::vector<std::string>> required_by(std::string_view output) {
    std::map<std::string, std::vector<std::string>> packages;
    std::string name;
    // True from a "Required By" line until another field begins, so that indented lines are read
    // as more names only there.
    bool in_required_by = false;
    for (auto line : lines_of(output)) {
        // A long field goes on in lines that start with blanks.
        bool continued = !line.empty() && (line.front() == ' ' || line.front() == '\t');
        std::string_view value;
        if (auto found = field_value(line, "Name")) {
            name = std::string(*found);
            // Creates the entry even if nothing follows, so a package that no other requires is
            // present with an empty list.
            if (!name.empty()) packages[name];
            in_required_by = false;
            continue;
        }
        if (auto found = field_value(line, "Required By")) {
            in_required_by = true;
            value = *found;
        } else if (in_required_by && continued && line.find(" : ") == std::string_view::npos) {
            // An indented line holding " : " is not taken as a continuation, since it looks like a
            // field of its own.
            value = line;
        } else {
            in_required_by = false;
            continue;
        }
        if (name.empty()) continue;
        for (auto word : words_of(value)) {
            // pacman prints "None" for an empty list; it is not a package name.
            if (word != "None") packages[name].emplace_back(word);
        }
    }
    return packages;
}

std::map<std::string, std::string> app_runtimes(std::string_view output) {
    std::map<std::string, std::string> apps;
    for (auto line : lines_of(output)) {
        auto tab = line.find('\t');
        auto app = trimmed(line.substr(0, tab));
        if (app.empty()) continue;
        auto runtime =
            tab == std::string_view::npos ? std::string_view{} : trimmed(line.substr(tab + 1));
        // emplace keeps the first runtime if an application is listed twice. A line without a tab
        // gives an empty runtime.
        apps.emplace(app, runtime);
    }
    return apps;
}

std::vector<std::string> dpkg_removed_since(std::string_view log, std::string_view since) {
    std::vector<std::string> names;
    for (auto line : lines_of(log)) {
        auto words = words_of(line);
        if (words.size() < 4 || (words[2] != "remove" && words[2] != "purge")) continue;
        // Compares as text, which follows time order because the stamp runs from year to second in
        // fixed width. `since` must have the same form; a line with exactly that time is kept.
        if (line.substr(0, since.size()) < since) continue;
        auto plain = words[3].substr(0, words[3].find(':'));
        if (plain.empty()) continue;
        // Gives both forms, "vim:amd64" and "vim", so a caller can look up either. A name logged
        // without an architecture appears twice.
        names.emplace_back(words[3]);
        names.emplace_back(plain);
    }
    return names;
}

std::vector<std::string> pacman_removed_since(std::string_view log, std::string_view since) {
    std::vector<std::string> names;
    for (auto line : lines_of(log)) {
        auto words = words_of(line);
        // The words are the bracketed time, "[ALPM]", the action and the package name.
        if (words.size() < 4 || words[1] != "[ALPM]" || words[2] != "removed") continue;
        if (!line.starts_with('[')) continue;
        std::string when(line.substr(1, since.size()));
        // The log may put a "T" between date and time where `since` has a space. "T" sorts after a
        // space, so without this every entry of the same day would count as later.
        std::replace(when.begin(), when.end(), 'T', ' ');
        if (when < since) continue;
        names.emplace_back(words[3]);
    }
    return names;
}

}  // namespace text
