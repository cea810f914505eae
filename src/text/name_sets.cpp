/*
 * Reads the listings of several package tools into sorted lists of names without repeats. Each
 * reader collects names in the order the tool prints them and finishes with sorted_once, which
 * establishes the order that holds relies on. The line-based readers share for_each_line and keep
 * what they must remember between lines in local variables.
 */
#include "text/name_sets.h"

#include <algorithm>

namespace text {
namespace {

constexpr std::string_view blanks = " \t\r\n\f\v";

std::string_view trimmed(std::string_view text) {
    auto start = text.find_first_not_of(blanks);
    if (start == std::string_view::npos) return {};
    return text.substr(start, text.find_last_not_of(blanks) - start + 1);
}

// Calls `each` with every line of `text`, its line break left off.
template <typename Each>
void for_each_line(std::string_view text, Each each) {
    // A line break at the very end yields no extra empty line, but blank lines in between are
    // passed on as empty, so a callback must check before it looks at a line's first character.
    while (!text.empty()) {
        auto end = text.find('\n');
        each(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

}  // namespace

NameSet sorted_once(NameSet names) {
    // Sorting has to come first, because std::unique drops only repeats that stand next to each
    // other.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

bool holds(const NameSet& names, std::string_view name) {
    // A binary search: on a list that is not sorted it could miss a name that is there.
    return std::binary_search(names.begin(), names.end(), name);
}

NameSet names_in(std::string_view output) {
    NameSet names;
    for (std::size_t at = output.find_first_not_of(blanks); at != std::string_view::npos;) {
        auto end = output.find_first_of(blanks, at);
        // For the last name end may be npos; the count is then larger than what is left, and
        // substr stops at the end of the text.
        names.emplace_back(output.substr(at, end - at));
        at = end == std::string_view::npos ? end : output.find_first_not_of(blanks, end);
    }
    return sorted_once(std::move(names));
}

NameSet installed_in_dpkg_status(std::string_view output) {
    struct Installed {
        std::string_view name, arch;
    };
    std::vector<Installed> installed;
    std::string_view native;
    // The first pass only gathers packages and looks for dpkg. Its line may come after others, so
    // plain names can't be given out until the native architecture is known.
    for_each_line(output, [&](std::string_view line) {
        // The status is three letters, the last a blank when there is no
        // error: wanted installed or held, and installed.
        if (line.size() < 4 || line[3] != ' ') return;
        auto status = line.substr(0, 3);
        if (status != "ii " && status != "hi ") return;
        // In "ii  jq:amd64" the status takes three characters and the format's own blank the
        // fourth, so the name starts at 4.
        auto word = trimmed(line.substr(4));
        auto colon = word.rfind(':');
        Installed package{word.substr(0, colon),
                          colon == std::string_view::npos ? "" : word.substr(colon + 1)};
        if (package.name.empty()) return;
        // dpkg is always of the native architecture.
        if (package.name == "dpkg") native = package.arch;
        installed.push_back(package);
    });
    NameSet names;
    for (const auto& [name, arch] : installed) {
        // With amd64 native, "jq:amd64" gives "jq" and "jq:amd64", but "libjq1:i386" gives just
        // the qualified name. If dpkg was not listed, native is empty and a package of a named
        // architecture other than "all" gets no plain name.
        if (arch.empty() || arch == native || arch == "all") names.emplace_back(name);
        if (!arch.empty()) names.push_back(std::string(name) + ":" + std::string(arch));
    }
    return sorted_once(std::move(names));
}

NameSet known_in_apt_policy(std::string_view output) {
    NameSet names;
    std::string_view package;
    for_each_line(output, [&](std::string_view line) {
        // A "\r" left on the line would hide the colon that marks the start of a block.
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (!line.empty() && blanks.find(line.front()) == std::string_view::npos) {
            // A block starts with the package's name and a colon.
            package = line.ends_with(':') ? line.substr(0, line.size() - 1) : std::string_view{};
            return;
        }
        auto field = trimmed(line);
        constexpr std::string_view candidate = "Candidate:";
        // package is set by the block's first line and cleared once its candidate is read, so at
        // most one name comes from each block.
        if (package.empty() || !field.starts_with(candidate)) return;
        auto version = trimmed(field.substr(candidate.size()));
        if (!version.empty() && version != "(none)") names.emplace_back(package);
        package = {};
    });
    return sorted_once(std::move(names));
}

NameSet installs_in_apt_simulation(std::string_view output) {
    NameSet names;
    constexpr std::string_view inst = "Inst ";
    for_each_line(output, [&](std::string_view line) {
        if (!line.starts_with(inst)) return;
        line.remove_prefix(inst.size());
        // "Inst jq [1.6] (1.7 ...)" gives "jq"; lines that open with another word were passed over
        // above.
        auto name = line.substr(0, line.find_first_of(blanks));
        if (!name.empty()) names.emplace_back(name);
    });
    return sorted_once(std::move(names));
}

}  // namespace text
