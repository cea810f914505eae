// What a catalogue, a parent process or a fresh machine may throw at the tool,
// and what the tool does with it.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "harness.h"

namespace {

using harness::Sandbox;
using Lines = std::vector<std::string>;

// Line mode is also what a real terminal shows with TERM=dumb or piped input:
// an entry may not drive the terminal or forge a numbered line.
TEST(HostileText, LineModeShowsCatalogueTextEscaped) {
    Sandbox box;
    box.add_tools({"apt", "sudo", "flatpak"});
    box.write_data("data/prompts/debian.txt",
                   "Select and Install Flatpak Apps\nSelect and Install Programs\n");
    box.write_data("data/prompts/programs.txt", "gimp\x1b]0;title\x07\x1b[2J\n");
    box.write_data("data/prompts/flatpaks.txt", R"({'org.gimp.GIMP': 'GIMP\n  2) Firefox'})");
    auto result = box.run({}, "1\n2\n2\n2\n3\n");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.find('\x1b'), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find('\x07'), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("  1) gimp^[]0;title^G^[[2J\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("  1) GIMP^J  2) Firefox\n  2) Back to Main Menu\n"),
              std::string::npos)
        << result.out;
}

// The lines that name a command carry catalogue words too: they are escaped
// as the lists are, after quoting, so the rest still pastes into a shell.
TEST(HostileText, CommandLinesShowCatalogueTextEscaped) {
    struct Case {
        const char* label;
        const char* menu;
        const char* catalogue;
        std::vector<std::string> arguments;
        const char* sudo_directives;
        std::string expected;  // after the sandbox's root, written ROOT
    };
    const std::string hostile = "x\x1b]0;title\x07\x1b[2J";
    const Case cases[] = {
        {"a dry run's command",
         "Select and Install Programs\n",
         "data/prompts/programs.txt",
         {"--dry-run"},
         "",
         "would run: sudo apt install -y 'x^[]0;title^G^[[2J'\n"},
        {"a failed command",
         "Select and Install Programs\n",
         "data/prompts/programs.txt",
         {},
         "exit 100\n",
         "Failed (exit status 100): sudo apt install -y 'x^[]0;title^G^[[2J'\n"},
        {"a dry run's script",
         "Install Programs not Included in Distro repos\n",
         "data/prompts/third-party.txt",
         {"--dry-run"},
         "",
         "would run: bash 'ROOT/scripts/x^[]0;title^G^[[2J.sh'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Sandbox box;
        box.add_tools({"apt", "sudo", "bash"});
        box.on_call("sudo", c.sudo_directives);
        box.write_data("data/prompts/debian.txt", c.menu);
        box.write_data(c.catalogue, hostile + "\n");
        box.write_data("data/scripts/" + hostile + ".sh", "");
        auto result = box.run(c.arguments, "1\n1\n");
        std::string expected = c.expected;
        if (auto at = expected.find("ROOT"); at != std::string::npos) {
            expected.replace(at, 4, box.root());
        }
        EXPECT_EQ(result.out.find('\x1b'), std::string::npos) << result.out;
        EXPECT_EQ(result.out.find('\x07'), std::string::npos) << result.out;
        EXPECT_NE(result.out.find(expected), std::string::npos) << result.out;
    }
}

// An editor may save a catalogue with a byte order mark: it is not part of
// the first entry, which still matches its label and reaches the tool clean.
TEST(HostileText, AByteOrderMarkIsNotPartOfTheFirstEntry) {
    Sandbox box;
    box.add_tools({"apt", "sudo"});
    box.write_data("data/prompts/debian.txt", "\xEF\xBB\xBFSelect and Install Programs\n");
    box.write_data("data/prompts/programs.txt", "\xEF\xBB\xBFvlc\r\ngimp\r\n");
    auto result = box.run({}, "1\n1 2\n");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.lines(), (Lines{"sudo apt install -y vlc", "sudo apt install -y gimp"}));
}

// A NUL would cut the argument short: the entry is refused with where it stands.
TEST(HostileText, ANulByteIsRefusedWithItsPlace) {
    struct Case {
        std::string file;
        std::string content;
        std::string place;
        std::string message;
    };
    const Case cases[] = {
        {"data/prompts/programs.txt", std::string("vlc\na\0b\n", 8), ":2:2: ", "NUL byte in entry"},
        {"data/prompts/flatpaks.txt", R"({'a.b.c\x00evil': 'A'})",
         ":1:8: ", "escape for a NUL byte in string"},
    };
    for (const auto& c : cases) {
        Sandbox box;
        box.add_tools({"apt", "sudo", "flatpak"});
        box.write_data("data/prompts/debian.txt",
                       "Select and Install Programs\nSelect and Install Flatpak Apps\n");
        box.write_data(c.file, c.content);
        auto answer = c.file.ends_with("programs.txt") ? "1\n" : "2\n";
        auto result = box.run({}, answer);
        EXPECT_EQ(result.status, 1) << c.file;
        EXPECT_EQ(result.err, "setup: " + box.data_path(c.file) + c.place + c.message + "\n");
        EXPECT_TRUE(result.calls.empty()) << testing::PrintToString(result.lines());
    }
}

// No package, script or app is named with a leading "-": a word that starts
// so would reach the package tool, run as root, as an option. The whole list
// is refused with where the word stands, before anything runs. Words given on
// the command line are the person's own and pass as given.
TEST(HostileText, AWordThatStartsWithADashIsRefusedWithItsPlace) {
    struct Case {
        std::string file;
        std::string content;
        std::string answer;  // the main-menu entry
        std::string place;
    };
    const std::string line_message = "a word starts with \"-\" and would be read as an option";
    const std::string id_message = "an ID starts with \"-\" and would be read as an option";
    const Case cases[] = {
        {"data/prompts/programs.txt", "vim\n-oAPT::Update::Pre-Invoke::=touch /tmp/x\n", "1",
         ":2:1: " + line_message},
        {"data/prompts/programs.txt", "vim\nhtop\tgit -o\n", "1", ":2:10: " + line_message},
        // A comment is no entry, and counts as a line.
        {"data/prompts/programs.txt", "# -y is for apt\nvim\n  -o x\n", "1",
         ":3:3: " + line_message},
        {"data/prompts/third-party.txt", "docker\n--help\n", "3", ":2:1: " + line_message},
        {"data/prompts/aur.txt", "yay-bin\n  -Syu\n", "4", ":2:3: " + line_message},
        {"data/prompts/flatpaks.txt", "{'org.a.B': 'B',\n  '-a.b.C': 'C'}", "2",
         ":2:3: " + id_message},
        {"data/prompts/flatpaks.txt", "{'org.a.B --user': 'B'}", "2", ":1:2: " + id_message},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + ": " + c.content);
        Sandbox box;
        box.add_tools({"pacman", "sudo", "flatpak", "yay", "bash"});
        box.write_data(
            "data/prompts/arch.txt",
            "Select and Install Programs\nSelect and Install Flatpak Apps\n"
            "Install Programs not Included in Distro repos\nInstall Programs from AUR\n");
        box.write_data(c.file, c.content);
        // Not as root, whom the AUR refuses before its list is read.
        auto result = box.run_unprivileged({}, c.answer + "\n1\n");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "setup: " + box.data_path(c.file) + c.place + "\n");
        EXPECT_TRUE(result.calls.empty()) << testing::PrintToString(result.lines());
    }

    Sandbox box;
    box.add_tools({"sudo"});
    auto given = box.run({"install", "--system", "-o", "--x"});
    EXPECT_EQ(given.lines(), (Lines{"sudo dnf install -y -o --x"}));
}

// A FIFO would hold the tool forever, a device like /dev/zero would eat all
// memory: both are refused at once, naming the file. (A link to /dev/zero
// itself is passed over before that: everyone may write to it.)
TEST(HostileText, ACatalogueThatIsNoFileIsRefused) {
    Sandbox box;
    box.add_tools({"apt", "sudo"});
    box.write_data("data/prompts/debian.txt", "Select and Install Programs\n");
    const std::string programs = box.root() + "/prompts/programs.txt";
    ASSERT_EQ(mkfifo(programs.c_str(), 0600), 0);
    auto result = box.run({}, "1\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "setup: cannot read " + programs + ": not a regular file\n");

    if (geteuid() != 0) GTEST_SKIP() << "only root can make a device";
    box.remove_data("data/prompts/programs.txt");
    ASSERT_EQ(mknod(programs.c_str(), S_IFCHR | 0600, makedev(1, 5)), 0);  // as /dev/zero
    result = box.run({}, "1\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "setup: cannot read " + programs + ": not a regular file\n");
}

// What a parent process hands down is the environment the tool runs in.
// bash's `trap '' SIG` leaves the signal ignored across exec (dash will not
// ignore SIGCHLD).

harness::RunResult run_after_trap(const Sandbox& box, const std::string& ignored,
                                  const std::vector<std::string>& arguments) {
    std::vector<std::string> words{"-c", "trap '' " + ignored + "; exec \"$0\" \"$@\"",
                                   box.binary()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return box.run_as("/bin/bash", words);
}

TEST(InheritedSignals, AnIgnoredChildSignalDoesNotHideCommandStatuses) {
    Sandbox box;
    box.add_tools({"sudo"});
    box.on_call("sudo", "exit 3\n");
    auto result = run_after_trap(box, "CHLD", {"install", "--system", "vim"});
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_EQ(result.lines(), (Lines{"sudo dnf install -y vim"}));
}

TEST(InheritedSignals, CommandsGetInterruptAndQuitAsTheToolGotThem) {
    const std::pair<std::string, std::string> cases[] = {
        {"HUP", "INT default\nQUIT default\n"},
        {"INT QUIT", "INT ignored\nQUIT ignored\n"},
        {"QUIT", "INT default\nQUIT ignored\n"},
    };
    for (const auto& [ignored, dispositions] : cases) {
        Sandbox box;
        box.add_tools({"sudo"});
        box.on_call("sudo", "signals\n");
        auto result = run_after_trap(box, ignored, {"install", "--system", "vim"});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(harness::without_run_summary(result.out), dispositions) << "ignored: " << ignored;
    }
}

// What the tool says must reach the person: a write that fails (here a full
// disk) ends the run with one line on standard error and status 1, as
// coreutils' tools do, instead of a silent 0.
TEST(HostileText, AFailedWriteToStandardOutputIsAnError) {
    struct Case {
        std::vector<std::string> arguments;
        std::string input;
    };
    const Case cases[] = {
        {{"install", "--system"}, ""},
        {{"install", "--flatpak", "org.a.B"}, "y\n"},
        {{}, "1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        Sandbox box;
        box.add_tools({"apt", "sudo"});
        box.write_data("data/prompts/debian.txt", "Update System\n");
        auto command = box.command("", c.arguments, {});
        // The shell only points standard output at /dev/full and gets out of the way.
        std::vector<std::string> argv{"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/full"};
        argv.insert(argv.end(), command.argv.begin(), command.argv.end());
        command.program = "/bin/sh";
        command.argv = argv;
        auto outcome = harness::run_process(command, c.input);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err, "setup: cannot write to standard output: No space left on device\n");
        EXPECT_TRUE(box.calls().empty()) << testing::PrintToString(box.calls().size());
    }
}

// An answer line has a bound: an endless line cannot make the tool hold it all.
TEST(HostileText, AnEndlessAnswerLineIsRefused) {
    Sandbox box;
    box.add_tools({"apt", "sudo"});
    box.write_data("data/prompts/debian.txt", "Update System\n");
    auto just_fits = box.run({}, std::string(65536, ' ') + "\n2\n");
    EXPECT_EQ(just_fits.status, 0) << just_fits.err;

    auto result = box.run({}, std::string(65537, '1') + "\n1\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "setup: an answer line is longer than 65536 bytes\n");
    EXPECT_TRUE(result.calls.empty());
}

}  // namespace
