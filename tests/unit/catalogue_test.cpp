// Checks the catalogue files that ship with the tool, read with the tool's own
// readers, so that every menu entry on a fresh machine leads somewhere real.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/line_list.h"
#include "catalogue/mapping.h"

namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(SETUP_SOURCE_DIR) / "data";

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> read_prompt_list(const std::string& name) {
    const auto text = read_file(kData / "prompts" / name);
    const auto entries = std::get<std::vector<std::string_view>>(catalogue::read_line_list(text));
    return {entries.begin(), entries.end()};
}

const std::vector<std::string> kFamilyFiles = {"arch.txt", "debian.txt", "fedora.txt"};
const std::vector<std::string> kLineLists = {"arch.txt",     "debian.txt",      "fedora.txt",
                                             "programs.txt", "third-party.txt", "aur.txt"};

// The main-menu labels the driver acts on, with the one family whose tools an
// entry needs ("" when every family has them).
struct Action {
    std::string label;
    std::string only_in;
};
const std::vector<Action> kActions = {
    {"Select and Install Programs", ""},
    {"Select and Install Flatpak Apps", ""},
    {"Update System", ""},
    {"Install Programs not Included in Distro repos", ""},
    {"Drivers", ""},
    {"Enable RPM Fusion", "fedora.txt"},
    {"Install Programs from AUR", "arch.txt"},
};

TEST(ShippedCatalogues, FamilyMenusHoldOnlyActionsTheFamilyCanRun) {
    for (const auto& family : kFamilyFiles) {
        for (const auto& entry : read_prompt_list(family)) {
            auto action = std::find_if(kActions.begin(), kActions.end(),
                                       [&](const Action& a) { return a.label == entry; });
            if (action == kActions.end()) {
                ADD_FAILURE() << family << ": \"" << entry << "\" is no main-menu action";
            } else if (!action->only_in.empty()) {
                EXPECT_EQ(action->only_in, family) << "\"" << entry << "\" needs tools that only "
                                                   << action->only_in << "'s family has";
            }
        }
    }
}

TEST(ShippedCatalogues, ListsHaveNoEmptyBlankEdgedOrRepeatedEntries) {
    for (const auto& name : kLineLists) {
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
    if (auto* error = std::get_if<catalogue::MappingError>(&read)) {
        FAIL() << catalogue::describe_mapping_error(path.string(), *error);
    }
    const auto& apps = std::get<catalogue::Mapping>(read).entries;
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

// --- Debian package indexes ------------------------------------------------
// apt keeps its downloaded indexes as plain text, or LZ4-compressed where
// Acquire::GzipIndexes is set (Debian's container images do this), so both are
// read here; the test never runs apt itself.

std::uint32_t read_le32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Adds 255-valued extension bytes to a 4-bit length field, as LZ4 encodes long lengths.
bool extend_length(std::string_view block, std::size_t& at, std::size_t& length) {
    unsigned char byte = 255;
    while (byte == 255) {
        if (at >= block.size()) return false;
        byte = static_cast<unsigned char>(block[at++]);
        length += byte;
    }
    return true;
}

bool decode_lz4_block(std::string_view block, std::string& out) {
    std::size_t at = 0;
    while (at < block.size()) {
        auto token = static_cast<unsigned char>(block[at++]);
        std::size_t literals = token >> 4;
        if (literals == 15 && !extend_length(block, at, literals)) return false;
        if (literals > block.size() - at) return false;
        out.append(block.substr(at, literals));
        at += literals;
        if (at == block.size()) return true;  // the last sequence has no match
        if (block.size() - at < 2) return false;
        std::size_t offset = static_cast<unsigned char>(block[at]) |
                             static_cast<std::size_t>(static_cast<unsigned char>(block[at + 1]))
                                 << 8;
        at += 2;
        if (offset == 0 || offset > out.size()) return false;
        std::size_t match = token & 15;
        if (match == 15 && !extend_length(block, at, match)) return false;
        match += 4;
        // Byte by byte: a match may overlap the bytes it is producing.
        for (std::size_t from = out.size() - offset; match > 0; --match)
            out.push_back(out[from++]);
    }
    return false;
}

// Decodes a stream of LZ4 frames; nothing when it is not one.
std::optional<std::string> decode_lz4(std::string_view in) {
    std::string out;
    std::size_t at = 0;
    while (at < in.size()) {
        if (in.size() - at < 4) return std::nullopt;
        auto magic = read_le32(in, at);
        at += 4;
        if ((magic & 0xFFFFFFF0u) == 0x184D2A50u) {  // a skippable frame
            if (in.size() - at < 4) return std::nullopt;
            at += 4 + std::size_t{read_le32(in, at)};
            continue;
        }
        if (magic != 0x184D2204u || in.size() - at < 3) return std::nullopt;
        auto flags = static_cast<unsigned char>(in[at]);
        bool block_checksums = flags & 0x10;
        at += 2 + (flags & 0x08 ? 8 : 0) + (flags & 0x01 ? 4 : 0) + 1;
        while (true) {
            if (at > in.size() || in.size() - at < 4) return std::nullopt;
            auto size = read_le32(in, at);
            at += 4;
            if (size == 0) break;
            bool stored = size & 0x80000000u;
            size &= 0x7FFFFFFFu;
            if (in.size() - at < size) return std::nullopt;
            auto block = in.substr(at, size);
            if (stored) {
                out.append(block);
            } else if (!decode_lz4_block(block, out)) {
                return std::nullopt;
            }
            at += size + (block_checksums ? 4 : 0);
        }
        at += flags & 0x04 ? 4 : 0;
    }
    if (at != in.size()) return std::nullopt;
    return out;
}

void add_package_names(std::string_view index, std::set<std::string>& names) {
    constexpr std::string_view kField = "Package: ";
    for (std::size_t at = 0; at < index.size();) {
        auto end = std::min(index.find('\n', at), index.size());
        auto line = index.substr(at, end - at);
        if (line.substr(0, kField.size()) == kField) names.emplace(line.substr(kField.size()));
        at = end + 1;
    }
}

TEST(DebianIndexReader, DecodesLz4FramesAndFindsPackageFields) {
    // `lz4 -c` of three stanzas; the repeated field names become back-references.
    const unsigned char frame[] = {
        0x04, 0x22, 0x4d, 0x18, 0x64, 0x40, 0xa7, 0x43, 0x00, 0x00, 0x00, 0xf5, 0x0a, 0x50, 0x61,
        0x63, 0x6b, 0x61, 0x67, 0x65, 0x3a, 0x20, 0x76, 0x6c, 0x63, 0x0a, 0x56, 0x65, 0x72, 0x73,
        0x69, 0x6f, 0x6e, 0x3a, 0x20, 0x33, 0x0a, 0x0a, 0x19, 0x00, 0x36, 0x6d, 0x70, 0x76, 0x19,
        0x00, 0x47, 0x30, 0x2e, 0x33, 0x35, 0x1c, 0x00, 0xf0, 0x08, 0x74, 0x69, 0x6d, 0x65, 0x73,
        0x68, 0x69, 0x66, 0x74, 0x0a, 0x44, 0x65, 0x70, 0x65, 0x6e, 0x64, 0x73, 0x3a, 0x20, 0x6d,
        0x70, 0x76, 0x0a, 0x00, 0x00, 0x00, 0x00, 0xad, 0x4c, 0x7c, 0xed};
    auto text = decode_lz4(std::string_view(reinterpret_cast<const char*>(frame), sizeof frame));
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text,
              "Package: vlc\nVersion: 3\n\nPackage: mpv\nVersion: 0.35\n\n"
              "Package: timeshift\nDepends: mpv\n");
    std::set<std::string> names;
    add_package_names(*text, names);
    EXPECT_EQ(names, (std::set<std::string>{"vlc", "mpv", "timeshift"}));

    EXPECT_FALSE(decode_lz4("Package: vlc\n").has_value());
    EXPECT_FALSE(
        decode_lz4(std::string_view(reinterpret_cast<const char*>(frame), 30)).has_value());
}

// Debian's side of programs.txt: every name must be a binary package of the
// archives this machine has indexes for. Fedora's and Arch's sides cannot be
// looked up offline; docs/catalogues.md says how they were checked.
TEST(ProgramsCatalogue, EveryNameIsAPackageInTheDebianIndexes) {
    const fs::path lists = "/var/lib/apt/lists";
    std::set<std::string> known;
    std::error_code error;
    for (const auto& file : fs::directory_iterator(lists, error)) {
        auto name = file.path().filename().string();
        if (name.ends_with("_Packages")) {
            add_package_names(read_file(file.path()), known);
        } else if (name.ends_with("_Packages.lz4")) {
            auto text = decode_lz4(read_file(file.path()));
            ASSERT_TRUE(text.has_value()) << file.path() << " is not a readable LZ4 stream";
            add_package_names(*text, known);
        }
    }
    if (known.empty()) {
        GTEST_SKIP() << "no Debian package index in " << lists
                     << " (run apt-get update): programs.txt not checked against apt";
    }
    for (const auto& program : read_prompt_list("programs.txt")) {
        EXPECT_TRUE(known.count(program)) << "\"" << program << "\" is not a Debian package";
    }
}

}  // namespace
