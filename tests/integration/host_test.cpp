// How commands run: arguments untouched, the interrupt going to the command.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

using harness::Sandbox;
using Lines = std::vector<std::string>;

TEST(Commands, CatalogueEntriesReachTheToolAsPlainWords) {
    Sandbox box;
    box.add_tools({"apt", "sudo"});
    box.write_data("data/prompts/debian.txt", "Select and Install Programs\n");
    box.write_data("data/prompts/programs.txt",
                   "gimp  inkscape\nx;touch hacked\n$(id) `id` 'q' \"r\" \\s *\n");
    auto result = box.run({}, "1\n1 2 3\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.lines(),
              (Lines{"sudo apt install -y gimp inkscape", "sudo apt install -y x;touch hacked",
                     "sudo apt install -y $(id) `id` 'q' \"r\" \\s *"}));
    ASSERT_EQ(result.calls.size(), 3u);
    EXPECT_EQ(result.calls[0].args, (Lines{"apt", "install", "-y", "gimp", "inkscape"}));
}

TEST(Commands, TheInterruptStopsTheCommandAndTheToolGoesOn) {
    Sandbox box;
    box.add_tools({"pacman", "sudo"});
    box.write_data("data/prompts/arch.txt", "Select and Install Programs\n");
    box.write_data("data/prompts/programs.txt", "first\nsecond\n");
    box.on_call("sudo", "interrupt\n", 1);
    auto result = box.run({}, "1\n1 2\n");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.lines(),
              (Lines{"sudo pacman -S --noconfirm first", "sudo pacman -S --noconfirm second"}));
}

TEST(Commands, MenuPromptsAndCommandOutputKeepTheirOrder) {
    Sandbox box;
    box.add_tools({"pacman", "sudo"});
    box.on_call("sudo", "print upgrading\n");
    box.write_data("data/prompts/arch.txt", "Update System\n");
    auto result = box.run({}, "1\n2\n");
    EXPECT_EQ(result.out,
              "? Main Menu\n  1) Update System\n  2) Exit\n"
              "upgrading\n"
              "? Main Menu\n  1) Update System\n  2) Exit\n");
}

}  // namespace
