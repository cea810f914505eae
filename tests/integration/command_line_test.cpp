// `setup install ...` as a run shows it: the commands started and their
// exact words, what is written where, the statuses, and the answers read from
// standard input. Which request each argument list makes, with its words,
// message or driver, is tests/unit/command_line_test.cpp's to say.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "action_support.h"
#include "actions/family/addresses.h"
#include "cli/command_line.h"
#include "harness.h"

namespace {

using harness::Sandbox;
using Lines = std::vector<std::string>;

const std::string& flathub = actions_test::flathub_remote_add;

// Each call as its name and arguments, so that an argument holding a blank
// shows as one.
std::vector<Lines> words_of(const harness::RunResult& result) {
    std::vector<Lines> calls;
    for (const auto& call : result.calls) {
        Lines words{call.name};
        words.insert(words.end(), call.args.begin(), call.args.end());
        calls.push_back(words);
    }
    return calls;
}

// The names as given, one argument each, in one install command of the
// machine's family; Fedora's words where no family is found, as always.
TEST(CommandLine, SystemPackagesGoToTheFamilysToolOneArgumentEachNeverThroughAShell) {
    const Lines names{"vim", "-rf", "a b", "x;rm -rf ~", "$(id)", "`id`"};
    struct Case {
        std::vector<std::string> tools;
        Lines install;
    } cases[] = {
        {{"sudo", "pacman"}, {"sudo", "pacman", "-S", "--noconfirm"}},
        {{"sudo", "apt"}, {"sudo", "apt", "install", "-y"}},
        {{"sudo", "dnf"}, {"sudo", "dnf", "install", "-y"}},
        {{"sudo", "yum"}, {"sudo", "dnf", "install", "-y"}},
        {{"sudo"}, {"sudo", "dnf", "install", "-y"}},
        // The menu's order: an Arch machine may carry apt.
        {{"sudo", "apt", "pacman"}, {"sudo", "pacman", "-S", "--noconfirm"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.tools));
        Sandbox box;
        box.add_tools(c.tools);
        Lines arguments{"install", "--system"};
        arguments.insert(arguments.end(), names.begin(), names.end());
        auto result = box.run(arguments);
        Lines expected = c.install;
        expected.insert(expected.end(), names.begin(), names.end());
        EXPECT_EQ(words_of(result), std::vector<Lines>{expected});
        EXPECT_EQ(harness::without_run_summary(result.out), "");
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
    }
}

// Debian and Arch get the packages their menu's Drivers entry installs;
// Fedora, and a machine with no family found, dnf's one package without -y.
TEST(CommandLine, EachDriverInstallsTheFamilysPackages) {
    struct Case {
        std::vector<std::string> tools;
        std::string word;
        Lines calls;
    } cases[] = {
        {{"sudo"}, "nvidia", {"sudo dnf install akmod-nvidia"}},
        {{"sudo"}, "amd", {"sudo dnf install mesa-dri-drivers"}},
        {{"sudo"}, "intel", {"sudo dnf install intel-media-driver"}},
        {{"sudo", "dnf"}, "nvidia", {"sudo dnf install akmod-nvidia"}},
        {{"sudo", "yum"}, "amd", {"sudo dnf install mesa-dri-drivers"}},
        {{"sudo", "dnf"}, "intel", {"sudo dnf install intel-media-driver"}},
        {{"sudo", "apt"}, "nvidia", {"sudo apt install -y nvidia-driver"}},
        {{"sudo", "apt"}, "amd", {"sudo apt install -y mesa-vulkan-drivers mesa-va-drivers"}},
        {{"sudo", "apt"}, "intel", {"sudo apt install -y mesa-va-drivers intel-media-va-driver"}},
        {{"sudo", "pacman"}, "nvidia", {"sudo pacman -S --noconfirm nvidia"}},
        {{"sudo", "pacman", "apt"}, "amd", {"sudo pacman -S --noconfirm mesa vulkan-radeon"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word + " " + testing::PrintToString(c.tools));
        Sandbox box;
        box.add_tools(c.tools);
        auto result = box.run({"install", "--drivers", c.word});
        EXPECT_EQ(result.lines(), c.calls);
        EXPECT_EQ(harness::without_run_summary(result.out), "");
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
    }
}

// Arch has two Intel drivers: the command line asks which, as the menu does.
TEST(CommandLine, IntelOnArchAsksWhichDriver) {
    const std::pair<std::string, Lines> cases[] = {
        {"1\n", {"sudo pacman -S --noconfirm intel-media-driver"}},
        {"2\n", {"sudo pacman -S --noconfirm libva-intel-driver"}},
        {"3\n", {}},
    };
    for (const auto& [answer, calls] : cases) {
        SCOPED_TRACE(answer);
        Sandbox box;
        box.add_tools({"sudo", "pacman"});
        auto result = box.run({"install", "--drivers", "intel"}, answer);
        EXPECT_EQ(result.lines(), calls);
        // No main menu to go back to: the last entry leaves without installing.
        EXPECT_NE(result.out.find("? Choose driver\n  1) intel-media-driver\n"
                                  "  2) libva-intel-driver\n  3) Install nothing\n"),
                  std::string::npos)
            << result.out;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
    }
}

// One argument list a usage message, which ends with status 2 so that a
// script does not go on as if it had installed: before any question (flatpak
// missing asks one), and with nothing run or written.
TEST(CommandLine, AUsageMessageGoesToStandardOutputEndsWithStatusTwoAndNothingRuns) {
    const Lines argument_lists[] = {
        {"install", "--system"},
        {"install", "--drivers", "NVIDIA"},
        {"install", "--all"},
        {"upgrade", "--system", "vim"},
        {"install", "--flatpak"},
        {"install", "--system", "git", "--family", "debian"},
        {"export", "--ansibel"},
        {"export", "-x"},
        {"apply", "--help"},
        {"show"},
        {"show", "aur.txt", "docker.sh"},
    };
    for (const auto& arguments : argument_lists) {
        auto command = cli::classify_arguments(arguments);
        SCOPED_TRACE(command.text);
        ASSERT_EQ(command.request, cli::Request::usage_error);
        for (const Lines& tools : {Lines{"sudo", "dnf", "flatpak"}, Lines{"sudo", "apt"}}) {
            Sandbox box;
            box.add_tools(tools);
            auto result = box.run(arguments, "y\n");
            EXPECT_EQ(result.out, command.text + "\n");
            EXPECT_EQ(result.err, "");
            EXPECT_EQ(result.status, 2);
            EXPECT_TRUE(result.calls.empty()) << testing::PrintToString(result.lines());
            EXPECT_TRUE(std::filesystem::is_empty(box.work()));
        }
    }
}

// The help names every form of the command line; the version is the one
// CMake's project() gives.
TEST(CommandLine, HelpAndVersionGoToStandardOutputAndNothingRuns) {
    struct Case {
        Lines arguments;
        Lines shown;  // each on a line of its own in the output
    } cases[] = {
        {{"--help"},
         {"Usage:", "  setup ", "  setup install --system PACKAGE...",
          "  setup install --flatpak APP-ID...", "  setup install --drivers nvidia|amd|intel",
          "  setup -h, --help ", "  setup --version ", "  setup -n, --dry-run ...",
          "See man setup for the rest."}},
        {{"-h"}, {"Usage:"}},
        {{"--version"}, {std::string("setup ") + SETUP_VERSION}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        Sandbox box;
        box.add_tools({"sudo", "dnf", "flatpak"});
        auto result = box.run(c.arguments);
        for (const auto& start : c.shown) {
            bool found = result.out.rfind(start, 0) == 0 ||
                         result.out.find("\n" + start) != std::string::npos;
            EXPECT_TRUE(found) << start << " in " << result.out;
        }
        if (c.arguments.front() == "--version") {
            EXPECT_EQ(result.out, c.shown.front() + "\n");
        }
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
        EXPECT_TRUE(result.calls.empty()) << testing::PrintToString(result.lines());
    }
}

// `show` prints the copy built into the tool, named by its file name or as it
// ships, for the person to start their own copy from: never a copy they keep.
TEST(CommandLine, ShowPrintsTheBuiltInCopyOfAShippedFile) {
    const std::pair<std::string, std::string> cases[] = {
        {"programs.txt", "prompts/programs.txt"},
        {"prompts/flatpaks.txt", "prompts/flatpaks.txt"},
        {"docker.sh", "scripts/docker.sh"},
        {"common.bash", "scripts/common.bash"},
    };
    for (const auto& [name, shipped] : cases) {
        SCOPED_TRACE(name);
        Sandbox box;
        box.add_tools({"sudo", "apt"});
        box.write_data("data/" + shipped, "the person's own copy\n");
        auto result = box.run({"show", name});
        std::ifstream source(std::string(SETUP_SOURCE_DIR) + "/data/" + shipped, std::ios::binary);
        std::ostringstream text;
        text << source.rdbuf();
        ASSERT_FALSE(text.str().empty());
        EXPECT_EQ(result.out, text.str());
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
        EXPECT_TRUE(result.calls.empty()) << testing::PrintToString(result.lines());
    }
}

// A name that ships nothing, a path into the data folder or out of it
// included, is refused with the names that do ship.
TEST(CommandLine, ShowRefusesANameThatShipsNothing) {
    for (const char* name : {"nope.txt", "data/prompts/aur.txt", "../prompts/aur.txt", "scripts"}) {
        SCOPED_TRACE(name);
        Sandbox box;
        auto result = box.run({"show", name});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(result.err.starts_with("setup: no shipped file is named \"" +
                                           std::string(name) + "\": show takes one of "))
            << result.err;
        for (const char* shipped : {"aur.txt", "programs.txt", "common.bash", "docker.sh"})
            EXPECT_NE(result.err.find(shipped), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    }
}

TEST(CommandLine, FlatpakAppsAreInstalledFromFlathubOnceItIsRegistered) {
    struct Case {
        const char* name;
        Lines arguments;
        std::vector<std::string> tools;
        std::string input = "";
        Lines calls = {};
        std::string out = "";
    } cases[] = {
        {.name = "flatpak there, with IDs",
         .arguments = {"install", "--flatpak", "org.gimp.GIMP", "--user"},
         .tools = {"flatpak", "sudo"},
         .calls = {flathub, "flatpak install flathub org.gimp.GIMP --user -y"}},
        // Only a lower-case y installs flatpak.
        {.name = "flatpak missing, answered Y",
         .arguments = {"install", "--flatpak", "org.gimp.GIMP"},
         .tools = {"sudo"},
         .input = "Y\n",
         .out = "Flatpak is not installed. Install Flatpak? (y/n)\nExiting...\n"},
        {.name = "flatpak missing, empty answer",
         .arguments = {"install", "--flatpak", "org.gimp.GIMP"},
         .tools = {"sudo"},
         .input = "\n",
         .out = "Flatpak is not installed. Install Flatpak? (y/n)\nExiting...\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box;
        box.add_tools(c.tools);
        auto result = box.run(c.arguments, c.input);
        EXPECT_EQ(result.lines(), c.calls);
        EXPECT_EQ(harness::without_run_summary(result.out), c.out);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
    }
}

TEST(CommandLine, FlatpakMissingAnsweredYesInstallsItThenGoesOn) {
    Sandbox with_ids;
    with_ids.add_tools({"sudo"});
    with_ids.on_call("sudo", "provide flatpak\n");
    auto installed = with_ids.run({"install", "--flatpak", "org.a.B", "org.c.D"}, "y\n");
    EXPECT_EQ(installed.lines(), (Lines{"sudo dnf install -y flatpak", flathub,
                                        "flatpak install flathub org.a.B org.c.D -y"}));
}

// A line may end in CR LF, as Enter sends it on a terminal in raw mode; the
// answer itself must still be exactly "y".
TEST(CommandLine, TheFlatpakAnswerMayEndInCrLf) {
    struct Case {
        const char* input;
        Lines calls;
    } cases[] = {
        {"y\r\n", {"sudo dnf install -y flatpak", flathub, "flatpak install flathub org.a.B -y"}},
        {"y\r\r\n", {}},
        {"\ry\r\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.input)));
        Sandbox box;
        box.add_tools({"sudo"});
        box.on_call("sudo", "provide flatpak\n");
        auto result = box.run({"install", "--flatpak", "org.a.B"}, c.input);
        EXPECT_EQ(result.lines(), c.calls);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
    }
}

// A missing flatpak comes from the run's family, found as the menu finds it
// (pacman first); dnf's words where none is found.
TEST(CommandLine, MissingFlatpakComesFromTheFamilysTool) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"sudo", "apt"}, "sudo apt install -y flatpak"},
        {{"sudo", "pacman"}, "sudo pacman -S --noconfirm flatpak"},
        {{"sudo", "dnf"}, "sudo dnf install -y flatpak"},
        {{"sudo"}, "sudo dnf install -y flatpak"},
        {{"sudo", "pacman", "apt"}, "sudo pacman -S --noconfirm flatpak"},
    };
    for (const auto& [tools, install] : cases) {
        SCOPED_TRACE(install);
        Sandbox box;
        box.add_tools(tools);
        box.on_call("sudo", "provide flatpak\n");
        auto result = box.run({"install", "--flatpak", "org.a.B"}, "y\n");
        EXPECT_EQ(result.lines(), (Lines{install, flathub, "flatpak install flathub org.a.B -y"}));
        EXPECT_EQ(result.status, 0);
    }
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
            auto result = box.run_unprivileged(arguments);
            EXPECT_EQ(result.status, 127);
            EXPECT_EQ(result.err, "setup: cannot run sudo: command not found; " + c.advice + "\n");
            // Only the question of what the install would pull in ran.
            for (const auto& line : result.lines())
                EXPECT_TRUE(line.starts_with("pacman -Sp ")) << line;
        }
    }
}

// Root needs no sudo: a Debian installed with a root password has none, and
// there every command runs as it would after sudo, fixed lines included.
TEST(CommandLine, RootWithoutSudoRunsTheCommandsItself) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root";
    struct Case {
        std::vector<std::string> tools;
        std::vector<std::string> arguments;
        std::string input;
        Lines calls;
    };
    const Case cases[] = {
        {{"dnf"}, {"install", "--system", "vim", "git"}, "", {"dnf install -y vim git"}},
        {{"dnf"}, {"install", "--drivers", "amd"}, "", {"dnf install mesa-dri-drivers"}},
        {{"apt"}, {}, "1\n2\n", {"apt update", "apt upgrade -y"}},
        {{"pacman"}, {}, "1\n2\n", {"pacman -Syu --noconfirm"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments) + testing::PrintToString(c.tools));
        Sandbox box;
        box.add_tools(c.tools);
        for (const char* family : {"arch", "debian", "fedora"})
            box.write_data(std::string("data/prompts/") + family + ".txt", "Update System\n");
        auto result = box.run(c.arguments, c.input);
        EXPECT_EQ(result.lines(), c.calls);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
    }
}

}  // namespace
