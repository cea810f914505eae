// How commands run: arguments untouched, the interrupt going to the command.
#include <gtest/gtest.h>

#include <map>

#include "action_support.h"
#include "actions/family/addresses.h"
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
              (Lines{"pacman -Sp --print-format %n first second",
                     "sudo pacman -S --noconfirm first", "sudo pacman -S --noconfirm second"}));

    // The command line's install of an app goes on to the app after an
    // interrupted install of flatpak, and ends with the status of the
    // command that failed.
    Sandbox install;
    install.add_tools({"pacman", "sudo"});
    install.on_call("sudo", "provide flatpak\ninterrupt\n");
    auto app = install.run({"install", "--flatpak", "org.a.B"}, "y\n");
    EXPECT_EQ(app.status, 130) << app.err;
    EXPECT_EQ(app.lines(),
              (Lines{"sudo pacman -S --noconfirm flatpak", actions_test::flathub_remote_add,
                     "flatpak install flathub org.a.B -y"}));
}

// What the tool writes and what the commands it runs write share one pipe, in
// the order they happened: the tool's own buffer is written out before each
// command starts.
TEST(Commands, PromptsMessagesAndCommandOutputKeepTheirOrder) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> tools;
        std::map<std::string, std::string> directives;  // by tool
        std::string input;
        std::string out;
    } cases[] = {
        {.name = "main menu",
         .arguments = {},
         .tools = {"pacman", "sudo"},
         .directives = {{"sudo", "print upgrading\n"}},
         .input = "1\n2\n",
         .out = "Arch-like machine (pacman)\n"
                "? Main Menu\n  1) Update System\n  2) Exit\n"
                "upgrading\n"
                "? Main Menu\n  1) Update System\n  2) Exit\n"},
        {.name = "command line",
         .arguments = {"install", "--flatpak", "org.a.B"},
         .tools = {"sudo"},
         .directives = {{"sudo", "print output of sudo\nprovide flatpak\n"},
                        {"flatpak", "print output of flatpak\n"}},
         .input = "y\n",
         .out = "Flatpak is not installed. Install Flatpak? (y/n)\n"
                "output of sudo\n"
                "output of flatpak\n"
                "output of flatpak\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box;
        box.add_tools(c.tools);
        for (const auto& [tool, directives] : c.directives)
            box.on_call(tool, directives);
        box.write_data("data/prompts/arch.txt", "Update System\n");
        auto result = box.run(c.arguments, c.input);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(harness::without_run_summary(result.out), c.out);
    }
}

}  // namespace
