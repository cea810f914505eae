// `setup export --ansible [FOLDER]`: the playbook and a commented inventory
// beside the lists, the same text on every family, held to the same rules as
// the lists: never over a file that is there, nothing written in a dry run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "files.h"
#include "harness.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using harness::names_in;
using harness::read_file;

std::string shipped(const std::string& name) {
    return read_file(std::string(SETUP_SOURCE_DIR) + "/src/actions/export/ansible/" + name);
}

// The flag before or after the folder; without a folder, the usual one. The
// lists are the tools' whole lists (--all), one name each, under the line
// that names the family, as without --ansible.
TEST(AnsibleExport, WritesTheShippedFilesBesideEachFamilysLists) {
    struct Case {
        const char* family;
        std::string word;  // as --family takes it
        Lines tools;
        Lines arguments;
        std::string folder;
        Lines lists;
    } cases[] = {
        {.family = "debian",
         .word = "debian",
         .tools = {"apt", "apt-mark"},
         .arguments = {"export", "--ansible", "--all", "out"},
         .folder = "out",
         .lists = {"programs.txt"}},
        {.family = "arch",
         .word = "arch",
         .tools = {"pacman"},
         .arguments = {"export", "--all", "out", "--ansible"},
         .folder = "out",
         .lists = {"aur.txt", "programs.txt"}},
        {.family = "fedora with flatpak",
         .word = "fedora",
         .tools = {"dnf", "flatpak"},
         .arguments = {"export", "--ansible", "--all"},
         .folder = "setup-export",
         .lists = {"flatpaks.txt", "programs.txt"}},
    };
    ASSERT_NE(shipped("playbook.yml"), "");
    ASSERT_NE(shipped("inventory.example"), "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        harness::Sandbox box;
        box.add_tools(c.tools);
        // A word that is a package name and an app ID alike.
        for (const auto& tool : c.tools)
            box.on_call(tool, "print org.example.app\n");
        auto result = box.run(c.arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        std::string folder = box.work() + "/" + c.folder;
        EXPECT_EQ(read_file(folder + "/playbook.yml"), shipped("playbook.yml"));
        EXPECT_EQ(read_file(folder + "/inventory.example"), shipped("inventory.example"));
        Lines expected = c.lists;
        expected.insert(expected.end(), {"inventory.example", "playbook.yml"});
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names_in(folder), expected);
        for (const auto& list : c.lists) {
            auto text = read_file(folder + "/" + list);
            EXPECT_TRUE(text.starts_with("# Written by setup export on ")) << list << ":\n" << text;
            auto first_line = text.substr(0, text.find('\n'));
            EXPECT_NE(first_line.find(" (family: " + c.word + "): "), std::string::npos)
                << first_line;
        }
        EXPECT_TRUE(result.out.ends_with("Wrote " + c.folder + "/playbook.yml.\nWrote " + c.folder +
                                         "/inventory.example.\n"))
            << result.out;
    }
}

// A playbook or inventory already there stops the export before any query
// runs; nothing else is written and the file stays as it was.
TEST(AnsibleExport, NeverOverwritesThePlaybookOrTheInventory) {
    for (const char* present : {"playbook.yml", "inventory.example"}) {
        SCOPED_TRACE(present);
        harness::Sandbox box;
        box.add_tools({"apt", "apt-mark"});
        fs::create_directories(box.work() + "/out");
        harness::write_file(box.work() + "/out/" + present, "mine\n");
        auto result = box.run({"export", "--ansible", "--all", "out"});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, std::string("setup: not exporting: out/") + present +
                                  " already exists; move it away or name another folder\n");
        EXPECT_TRUE(result.calls.empty()) << testing::PrintToString(result.lines());
        EXPECT_EQ(names_in(box.work() + "/out"), Lines{present});
        EXPECT_EQ(read_file(box.work() + "/out/" + present), "mine\n");
    }
}

TEST(AnsibleExport, ADryRunNamesThePlaybookAndWritesNothing) {
    harness::Sandbox box;
    box.add_tools({"apt", "apt-mark", "dpkg-query"});
    auto result = box.run({"--dry-run", "export", "--ansible", "out"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("would write: out/programs.txt\n" + std::string("would write: ") +
                              "out/playbook.yml\nwould write: out/inventory.example\n"),
              std::string::npos)
        << result.out;
    EXPECT_FALSE(fs::exists(box.work() + "/out"));
}

TEST(AnsibleExport, TakesOneFolder) {
    harness::Sandbox box;
    box.add_tools({"apt", "apt-mark"});
    auto result = box.run({"export", "--ansible", "a", "b"});
    EXPECT_EQ(result.out, "Too many arguments: export takes one folder.\n");
    EXPECT_TRUE(result.calls.empty());
    EXPECT_TRUE(names_in(box.work()).empty());
}

}  // namespace
