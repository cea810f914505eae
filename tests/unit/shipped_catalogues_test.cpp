// Checks the catalogue files that ship with the tool, read with the tool's own
// readers, so that every menu entry on a fresh machine leads somewhere real.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/line_list.h"
#include "catalogue/mapping.h"
#include "files.h"
#include "menu/menu.h"

namespace {

namespace fs = std::filesystem;
using harness::read_file;

const fs::path kData = fs::path(SETUP_SOURCE_DIR) / "data";

std::vector<std::string> read_prompt_list(const std::string& name) {
    const auto text = read_file(kData / "prompts" / name);
    const auto read = catalogue::read_line_list(text);
    std::vector<std::string> entries;
    for (const auto& line : *read)
        entries.emplace_back(line.text);
    return entries;
}

const std::vector<std::string> kFamilyFiles = {"arch.txt", "debian.txt", "fedora.txt"};
const std::vector<std::string> kLineLists = {"arch.txt",     "debian.txt",      "fedora.txt",
                                             "programs.txt", "third-party.txt", "aur.txt"};

// The entries whose tools only one family has, with that family's main menu.
const std::map<std::string, std::string> kOnlyIn = {
    {"Enable RPM Fusion", "fedora.txt"},
    {"Install Programs from AUR", "arch.txt"},
};

bool is_menu_label(const std::string& text) {
    auto entries = menu::menu_entries();
    return std::any_of(entries.begin(), entries.end(),
                       [&](const menu::MenuEntry& entry) { return entry.label == text; });
}

TEST(ShippedCatalogues, FamilyMenusHoldOnlyActionsTheFamilyCanRun) {
    for (const auto& [label, family] : kOnlyIn) {
        EXPECT_TRUE(is_menu_label(label)) << "\"" << label << "\" is no main-menu entry";
    }
    for (const auto& family : kFamilyFiles) {
        for (const auto& entry : read_prompt_list(family)) {
            // The menu adds "Exit" itself: one listed here would show twice.
            if (!is_menu_label(entry) || entry == "Exit") {
                ADD_FAILURE() << family << ": \"" << entry << "\" is no main-menu action";
                continue;
            }
            auto only = kOnlyIn.find(entry);
            if (only != kOnlyIn.end()) {
                EXPECT_EQ(only->second, family) << "\"" << entry << "\" needs tools that only "
                                                << only->second << "'s family has";
            }
        }
    }
}

TEST(ShippedCatalogues, ListsHaveNoEmptyBlankEdgedOrRepeatedEntries) {
    for (const auto& name : kLineLists) {
        // A shipped line is an entry: none is taken for a comment.
        auto lines = read_file(kData / "prompts" / name);
        for (std::size_t at = 0; at < lines.size();) {
            auto end = std::min(lines.find('\n', at), lines.size());
            EXPECT_FALSE(catalogue::is_comment(std::string_view(lines).substr(at, end - at)))
                << name << ": \"" << lines.substr(at, end - at) << "\"";
            at = end + 1;
        }
        auto entries = read_prompt_list(name);
        EXPECT_FALSE(entries.empty()) << name << " is empty";
        std::set<std::string> seen;
        for (const auto& entry : entries) {
            EXPECT_FALSE(entry.empty()) << name << " has an empty line";
            if (!entry.empty()) {
                EXPECT_NE(entry.front(), ' ') << name << ": \"" << entry << "\"";
                EXPECT_NE(entry.back(), ' ') << name << ": \"" << entry << "\"";
                EXPECT_NE(entry.back(), '\t') << name << ": \"" << entry << "\"";
            }
            EXPECT_TRUE(seen.insert(entry).second) << name << " repeats \"" << entry << "\"";
        }
    }
}

// Entries of the package lists are split into words before they reach the
// package manager: a stray blank or capital would ask for a package that no
// archive has.
TEST(ShippedCatalogues, PackageListsHoldSinglePackageNames) {
    auto is_package_name = [](const std::string& name) {
        auto allowed = [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '+' ||
                   c == '.';
        };
        return name.size() >= 2 && std::isalnum(static_cast<unsigned char>(name[0])) &&
               std::all_of(name.begin(), name.end(), allowed);
    };
    for (const auto& name : {"programs.txt", "aur.txt"}) {
        for (const auto& entry : read_prompt_list(name)) {
            EXPECT_TRUE(is_package_name(entry)) << name << ": \"" << entry << "\"";
        }
    }
}

TEST(ShippedCatalogues, ExtraScriptsListAndScriptsFolderMatch) {
    auto listed = read_prompt_list("third-party.txt");
    for (const auto& entry : listed) {
        EXPECT_TRUE(fs::is_regular_file(kData / "scripts" / (entry + ".sh")))
            << "third-party.txt lists \"" << entry << "\" but data/scripts/" << entry
            << ".sh is missing";
    }
    // A script nobody can choose from the menu is dead weight.
    for (const auto& file : fs::directory_iterator(kData / "scripts")) {
        if (file.path().extension() != ".sh") continue;
        auto name = file.path().stem().string();
        EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end())
            << "data/scripts/" << name << ".sh is not listed in third-party.txt";
    }
}

// A Flatpak application ID: at least three dot-separated parts of letters,
// digits, "_" and "-", none starting with a digit.
bool is_application_id(const std::string& id) {
    std::size_t parts = 0;
    std::size_t start = 0;
    while (start <= id.size()) {
        auto end = std::min(id.find('.', start), id.size());
        auto part = std::string_view(id).substr(start, end - start);
        if (part.empty() || std::isdigit(static_cast<unsigned char>(part[0]))) return false;
        for (char c : part) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
        }
        ++parts;
        start = end + 1;
    }
    return parts >= 3;
}

TEST(ShippedCatalogues, FlatpakCatalogueReadsAndNamesEachAppOnce) {
    const auto path = kData / "prompts" / "flatpaks.txt";
    const auto text = read_file(path);
    auto read = catalogue::read_mapping(text);
    if (!read) {
        const auto& error = read.error();
        FAIL() << text::describe_text_error(path.string(), error);
    }
    const auto& apps = read->entries;
    EXPECT_GE(apps.size(), 20u);
    EXPECT_LE(apps.size(), 40u);

    std::set<std::string> names;
    for (const auto& app : apps) {
        EXPECT_TRUE(is_application_id(std::string(app.key))) << "\"" << app.key << "\"";
        EXPECT_FALSE(app.value.empty()) << app.key << " has no display name";
        // Two IDs under one name would both install when the name is marked.
        EXPECT_TRUE(names.insert(std::string(app.value)).second)
            << "\"" << app.value << "\" names two apps";
        // The reader folds a repeated key into one entry, so look at the text.
        std::size_t count = 0;
        std::string quoted = "'";
        quoted.append(app.key).append("'");
        for (auto at = text.find(quoted); at != std::string::npos; at = text.find(quoted, at + 1)) {
            ++count;
        }
        EXPECT_EQ(count, 1u) << app.key << " is written " << count << " times";
    }
}

TEST(ApplicationId, TellsIdsFromOtherText) {
    EXPECT_TRUE(is_application_id("org.mozilla.firefox"));
    EXPECT_TRUE(is_application_id("net.cozic.joplin_desktop"));
    for (const char* bad : {"firefox", "org.mozilla", "org..firefox", "org.mozilla.firefox.",
                            "org.mozilla.2fox", "org.mozilla.fire fox"}) {
        EXPECT_FALSE(is_application_id(bad)) << bad;
    }
}

}  // namespace
