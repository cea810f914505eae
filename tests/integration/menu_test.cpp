// Which main menu a machine gets, and the turn loop around it.
#include <gtest/gtest.h>

#include <filesystem>

#include "files.h"
#include "harness.h"

namespace {

using harness::Sandbox;
using Lines = std::vector<std::string>;

using harness::count_of;

// A different real entry for each family, so that the menu shown names the
// family file that was read.
void write_family_files(const Sandbox& box) {
    box.write_data("data/prompts/arch.txt", "Install Programs from AUR\n");
    box.write_data("data/prompts/debian.txt", "Update System\n");
    box.write_data("data/prompts/fedora.txt", "Enable RPM Fusion\n");
}

// One detection order for the whole run, named once before the first menu;
// --family overrides it.
TEST(Families, ThePackageToolsOnPathPickTheMainMenu) {
    const std::string arch =
        "Arch-like machine (pacman)\n? Main Menu\n  1) Install Programs from AUR\n";
    const std::string debian = "Debian-like machine (apt)\n? Main Menu\n  1) Update System\n";
    const std::string fedora = "Fedora-like machine (dnf)\n? Main Menu\n  1) Enable RPM Fusion\n";
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> tools;
        std::string menu;
    } cases[] = {
        {{}, {"pacman"}, arch},
        {{}, {"apt", "pacman"}, arch},
        {{}, {"apt"}, debian},
        {{}, {"apt", "dnf"}, debian},
        {{}, {"dnf"}, fedora},
        {{}, {"yum"}, fedora},
        {{}, {"sudo", "flatpak", "yay"}, "? Main Menu\n  1) Unsupported distro\n"},
        {{"--family", "debian"}, {"pacman", "apt"}, debian},
        {{"--family", "fedora-atomic"},
         {"pacman"},
         "image-based Fedora (rpm-ostree)\n? Main Menu\n  1) Enable RPM Fusion\n"},
        {{"-n", "--family", "arch"},
         {"sudo"},
         "Dry run: nothing will be installed or changed; each command is shown instead.\n" + arch},
    };
    for (const auto& c : cases) {
        Sandbox box;
        write_family_files(box);
        box.add_tools(c.tools);
        auto result = box.run(c.arguments, "2\n");
        SCOPED_TRACE(testing::PrintToString(c.tools) + testing::PrintToString(c.arguments));
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, c.menu + "  2) Exit\n");
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(result.calls.empty());
    }
}

TEST(Families, UnsupportedDistroEndsTheRunWithoutRunningAnything) {
    Sandbox box;
    box.add_tools({"sudo"});
    auto result = box.run({}, "1\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "? Main Menu\n  1) Unsupported distro\n  2) Exit\n");
    EXPECT_TRUE(result.calls.empty());
}

TEST(Families, MenuFileEdgeCases) {
    struct Case {
        std::string file;
        std::string answer;
        std::string listing;
    } cases[] = {
        // An empty family file leaves Exit alone.
        {"", "1\n", "  1) Exit\n"},
        // A listed Exit is an Exit like the added one.
        {"Exit\n", "1\n", "  1) Exit\n  2) Exit\n"},
        {"Update System\r\nDrivers", "3\n", "  1) Update System\n  2) Drivers\n  3) Exit\n"},
        // A line whose first non-blank character is "#" is a comment.
        {"# Drivers first\nDrivers\n\t # Update System\n", "2\n", "  1) Drivers\n  2) Exit\n"},
    };
    for (const auto& c : cases) {
        Sandbox box;
        box.add_tools({"pacman", "sudo"});
        box.write_data("data/prompts/arch.txt", c.file);
        auto result = box.run({}, c.answer);
        EXPECT_EQ(result.status, 0) << c.file;
        EXPECT_EQ(result.out, "Arch-like machine (pacman)\n? Main Menu\n" + c.listing) << c.file;
        EXPECT_TRUE(result.calls.empty()) << c.file;
    }
}

// A line of the person's own main menu that the tool has no action for (a
// typo, an empty line) stops the run before the menu shows, naming its place.
TEST(Families, AMainMenuLineWithoutAnActionIsAnErrorNamingItsPlace) {
    struct Case {
        std::string file;
        int line;
    } cases[] = {
        {"Update Sytem\n", 1},
        {"Update System\n\nDrivers\n", 2},
        {"Drivers\nupdate system\n", 2},
        // Comments count as lines.
        {"# mine\n  # for this machine\nUpdate System\nDrivrs\n", 4},
    };
    for (const auto& c : cases) {
        Sandbox box;
        box.add_tools({"apt", "sudo"});
        const std::string own = box.top() + "/etc-xdg/setup/prompts/debian.txt";
        harness::write_file(own, c.file);
        auto result = box.run({}, "1\n");
        SCOPED_TRACE(c.file);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "Debian-like machine (apt)\n");
        EXPECT_EQ(result.err, "setup: " + own + ":" + std::to_string(c.line) +
                                  ":1: the main menu has no entry of this name\n");
        EXPECT_TRUE(result.calls.empty());
    }
}

TEST(Turns, EachTurnReadsTheFilesAfreshAndProbesAgain) {
    Sandbox box;
    box.add_tools({"pacman", "sudo"});
    box.write_data("data/prompts/arch.txt", "Update System\n");
    // Ten upgrades, then Exit: the menu shows eleven times.
    std::string answers;
    for (int i = 0; i < 10; ++i)
        answers += "1\n";
    answers += "2\n";
    auto result = box.run({}, answers);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(count_of(result.out, "? Main Menu\n"), 11);
    EXPECT_EQ(result.lines(), Lines(10, "sudo pacman -Syu --noconfirm"));
}

TEST(Turns, ATypoIsAskedAgainAndEndOfInputFails) {
    Sandbox box;
    box.add_tools({"pacman"});
    box.write_data("data/prompts/arch.txt", "Update System\n");
    auto result = box.run({}, "3\nexit\n\n2\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(count_of(result.out, "answer with one number from 1 to 2\n"), 3);

    auto ended = box.run({}, "");
    EXPECT_EQ(ended.status, 1);
    EXPECT_EQ(count_of(ended.err, "\n"), 1) << ended.err;
    EXPECT_NE(ended.err.find("end of input"), std::string::npos) << ended.err;
}

TEST(Turns, WithoutAnOwnCopyTheBuiltInFileServes) {
    {
        Sandbox box;
        box.add_tools({"apt"});
        auto result = box.run({}, "6\n");
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out,
                  "Debian-like machine (apt)\n? Main Menu\n  1) Update System\n  2) Select and "
                  "Install Programs\n  3) Select and Install Flatpak Apps\n  4) Install Programs "
                  "not Included in Distro repos\n  5) Drivers\n  6) Exit\n");
    }
    {
        // The person's own main menu, the built-in sub-list.
        Sandbox box;
        box.add_tools({"apt", "sudo"});
        box.write_data("data/prompts/debian.txt", "Select and Install Programs\n");
        auto result = box.run({}, "1\n1\n");
        EXPECT_NE(result.out.find("? Select programs to install\n  1) vlc\n"), std::string::npos)
            << result.out << result.err;
        EXPECT_EQ(result.lines(), Lines{"sudo apt install -y vlc"});
    }
    {
        // A folder where the person's file should be cannot be read.
        Sandbox box;
        box.add_tools({"apt"});
        std::filesystem::create_directories(box.root() + "/prompts/debian.txt");
        auto result = box.run({}, "1\n");
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find("/prompts/debian.txt"), std::string::npos) << result.err;
    }
}

TEST(DataRoot, StartedThroughALinkElsewhereItReadsBesideItsRealFile) {
    Sandbox box;
    box.add_tools({"pacman"});
    box.write_data("data/prompts/arch.txt", "Drivers\n");
    std::string link = box.work() + "/bin/setup";
    std::filesystem::create_directories(box.work() + "/bin");
    std::filesystem::create_symlink(box.binary(), link);
    auto result = box.run_as(link, {}, "2\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "Arch-like machine (pacman)\n? Main Menu\n  1) Drivers\n  2) Exit\n");
}

}  // namespace
