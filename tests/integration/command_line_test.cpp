// `setup install ...`: the commands it runs, its messages and its statuses.
#include <gtest/gtest.h>

#include "harness.h"
#include "host/addresses.h"

namespace {

using harness::Sandbox;
using Lines = std::vector<std::string>;

const std::string flathub =
    std::string("flatpak remote-add --if-not-exists flathub ") + host::flathub_repo_address;

struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> tools;
    std::string input;
    Lines calls;
    std::string out;
    int status;
};

TEST(CommandLine, RunsTheTableRowByRow) {
    const Case cases[] = {
        {"system_packages_in_one_command",
         {"install", "--system", "vim", "-rf", "a b", "x;rm -rf ~", "$(id)", "`id`"},
         {"sudo", "pacman"},
         "",
         {"sudo dnf install -y vim -rf a b x;rm -rf ~ $(id) `id`"},
         "",
         0},
        {"system_without_packages",
         {"install", "--system"},
         {"sudo"},
         "",
         {},
         "No packages specified for system install.\n",
         0},
        {"drivers_nvidia",
         {"install", "--drivers", "nvidia"},
         {"sudo"},
         "",
         {"sudo dnf install akmod-nvidia"},
         "",
         0},
        {"drivers_amd_ignores_later_words",
         {"install", "--drivers", "amd", "intel"},
         {"sudo"},
         "",
         {"sudo dnf install mesa-dri-drivers"},
         "",
         0},
        {"drivers_intel",
         {"install", "--drivers", "intel"},
         {"sudo"},
         "",
         {"sudo dnf install intel-media-driver"},
         "",
         0},
        {"drivers_case_sensitive",
         {"install", "--drivers", "NVIDIA"},
         {"sudo"},
         "",
         {},
         "Unknown driver specified.\n",
         0},
        {"drivers_alone",
         {"install", "--drivers"},
         {"sudo"},
         "",
         {},
         "Invalid install option or missing arguments.\n",
         0},
        {"other_option",
         {"install", "--all"},
         {"sudo"},
         "",
         {},
         "Invalid install option or missing arguments.\n",
         0},
        {"install_alone",
         {"install"},
         {"sudo"},
         "",
         {},
         "Unknown command or missing arguments.\n",
         0},
        {"other_command",
         {"upgrade", "--system", "vim"},
         {"sudo"},
         "",
         {},
         "Unknown command or missing arguments.\n",
         0},
        {"flatpak_present_with_ids",
         {"install", "--flatpak", "org.gimp.GIMP", "--user"},
         {"flatpak", "sudo"},
         "",
         {flathub, "flatpak install flathub org.gimp.GIMP --user -y"},
         "",
         0},
        {"flatpak_present_without_ids",
         {"install", "--flatpak"},
         {"flatpak"},
         "",
         {},
         "No packages specified for flatpak install.\n",
         0},
        {"flatpak_missing_answered_other_than_y",
         {"install", "--flatpak", "org.gimp.GIMP"},
         {"sudo"},
         "Y\n",
         {},
         "Flatpak is not installed. Install Flatpak? (y/n)\nExiting...\n",
         0},
        {"flatpak_missing_answered_empty",
         {"install", "--flatpak"},
         {"sudo"},
         "\n",
         {},
         "Flatpak is not installed. Install Flatpak? (y/n)\nExiting...\n",
         0},
    };
    for (const auto& c : cases) {
        Sandbox box;
        box.add_tools(c.tools);
        auto result = box.run(c.arguments, c.input);
        EXPECT_EQ(result.lines(), c.calls) << c.name;
        EXPECT_EQ(result.out, c.out) << c.name;
        EXPECT_EQ(result.err, "") << c.name;
        EXPECT_EQ(result.status, c.status) << c.name;
    }
}

TEST(CommandLine, FlatpakMissingAnsweredYesInstallsItThenGoesOn) {
    Sandbox box;
    box.add_tools({"sudo"});
    box.on_call("sudo", "provide flatpak\n");
    auto result = box.run({"install", "--flatpak"}, "y\n");
    EXPECT_EQ(result.lines(), (Lines{"sudo dnf install flatpak -y", flathub}));
    EXPECT_EQ(result.out,
              "Flatpak is not installed. Install Flatpak? (y/n)\n"
              "No packages specified for flatpak install.\n");
    EXPECT_EQ(result.status, 0);

    Sandbox with_ids;
    with_ids.add_tools({"sudo"});
    with_ids.on_call("sudo", "provide flatpak\n");
    auto installed = with_ids.run({"install", "--flatpak", "org.a.B", "org.c.D"}, "y\n");
    EXPECT_EQ(installed.lines(), (Lines{"sudo dnf install flatpak -y", flathub,
                                        "flatpak install flathub org.a.B org.c.D -y"}));
}

TEST(CommandLine, EndOfInputAtTheQuestionFails) {
    Sandbox box;
    auto result = box.run({"install", "--flatpak", "org.a.B"}, "");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "Flatpak is not installed. Install Flatpak? (y/n)\n");
    EXPECT_EQ(result.err, "setup: end of input while waiting for the answer y or n\n");
    EXPECT_TRUE(result.calls.empty());
}

TEST(CommandLine, TheFirstFailingCommandGivesTheStatus) {
    {
        Sandbox box;
        box.add_tools({"sudo"});
        box.on_call("sudo", "exit 100\n");
        EXPECT_EQ(box.run({"install", "--system", "nosuchpackage"}).status, 100);
        EXPECT_EQ(box.run({"install", "--drivers", "amd"}).status, 100);
    }
    {
        // flatpak itself installs, but the remote cannot be added and the app
        // install fails differently: the first failure is what counts.
        Sandbox box;
        box.add_tools({"sudo"});
        box.on_call("sudo", "provide flatpak\n");
        box.on_call("flatpak", "exit 7\n", 1);
        box.on_call("flatpak", "exit 9\n", 2);
        auto result = box.run({"install", "--flatpak", "org.a.B"}, "y\n");
        EXPECT_EQ(result.calls.size(), 3u);
        EXPECT_EQ(result.status, 7);
    }
    {
        // A tool that is not there at all.
        Sandbox box;
        box.add_tools({"sudo"});
        auto result = box.run({"install", "--flatpak", "org.a.B"}, "y\n");
        EXPECT_EQ(result.status, 127);
        EXPECT_TRUE(result.err.ends_with("\nsetup: cannot run flatpak: command not found\n"))
            << result.err;
    }
}

// A fresh machine installed with a root password has no sudo: each command
// that needs it says so in one line, with how to get it on this family.
TEST(CommandLine, WithoutSudoSaysHowToGetIt) {
    struct Case {
        std::vector<std::string> tools;
        std::string advice;
    };
    const Case cases[] = {
        {{"apt"},
         "as root (su -), run \"apt install -y sudo\" and \"usermod -aG sudo YOUR-USER-NAME\", "
         "then log in again"},
        {{"dnf"},
         "as root (su -), run \"dnf install -y sudo\" and \"usermod -aG wheel YOUR-USER-NAME\", "
         "then log in again"},
        {{"pacman"},
         "as root (su -), run \"pacman -S --noconfirm sudo\" and \"usermod -aG wheel "
         "YOUR-USER-NAME\", allow the wheel group with visudo, then log in again"},
        {{}, "as root, install sudo and add yourself to the group it lets in, then log in again"},
    };
    for (const auto& c : cases) {
        Sandbox box;
        box.add_tools(c.tools);
        for (const auto& arguments : std::vector<std::vector<std::string>>{
                 {"install", "--system", "vim"}, {"install", "--drivers", "amd"}}) {
            auto result = box.run(arguments);
            EXPECT_EQ(result.status, 127);
            EXPECT_EQ(result.err, "setup: cannot run sudo: command not found; " + c.advice + "\n");
            EXPECT_TRUE(result.calls.empty()) << testing::PrintToString(result.lines());
        }
    }
}

TEST(CommandLine, MessagesAndCommandOutputKeepTheirOrderThroughAPipe) {
    Sandbox box;
    box.add_tools({"sudo"});
    box.on_call("sudo", "print output of sudo\nprovide flatpak\n");
    box.on_call("flatpak", "print output of flatpak\n");
    auto result = box.run({"install", "--flatpak"}, "y\n");
    EXPECT_EQ(result.out,
              "Flatpak is not installed. Install Flatpak? (y/n)\n"
              "output of sudo\n"
              "output of flatpak\n"
              "No packages specified for flatpak install.\n");
}

}  // namespace
