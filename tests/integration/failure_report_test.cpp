// The report after an action: one line a command that failed, on standard
// output, before the next main menu or the end of the run; nothing when all
// succeeded. Statuses stay as they were.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "action_support.h"
#include "actions/family/addresses.h"
#include "harness.h"

namespace {

using actions_test::count_of;
using actions_test::main_menus;
using Args = std::vector<std::string>;

struct Case {
    const char* label;
    Args tools;
    const char* tool = nullptr;   // whose first call does what `directives` say
    const char* directives = "";  // "" for none
    Args arguments;
    std::string input{};
    int status;
    std::string report;  // the lines expected, in order; "" for none
};

TEST(FailureReport, OneLineAFailedCommandAfterTheAction) {
    const std::string& flathub = actions_test::flathub_remote_add;
    const Case cases[] = {
        {.label = "exit status",
         .tools = {"sudo"},
         .tool = "sudo",
         .directives = "exit 100\n",
         .arguments = {"install", "--system", "no-such", "a b"},
         .status = 100,
         .report = "Failed (exit status 100): sudo dnf install -y no-such 'a b'\n"},
        // 130 is an exit status, not a death by SIGINT.
        {.label = "exit status 130",
         .tools = {"sudo"},
         .tool = "sudo",
         .directives = "exit 130\n",
         .arguments = {"install", "--drivers", "amd"},
         .status = 130,
         .report = "Failed (exit status 130): sudo dnf install mesa-dri-drivers\n"},
        {.label = "killed by a signal",
         .tools = {"sudo"},
         .tool = "sudo",
         .directives = "kill TERM\n",
         .arguments = {"install", "--drivers", "nvidia"},
         .status = 143,
         .report = "Failed (killed by signal SIGTERM): sudo dnf install akmod-nvidia\n"},
        {.label = "killed by SIGINT",
         .tools = {"sudo", "flatpak"},
         .tool = "flatpak",
         .directives = "kill INT\n",
         .arguments = {"install", "--flatpak", "org.a.B"},
         .status = 130,
         .report = "Failed (killed by signal SIGINT): " + flathub + "\n"},
        {.label = "could not be started",
         .tools = {"sudo"},
         .arguments = {"install", "--flatpak", "org.a.B"},
         .input = "y\n",
         .status = 127,
         .report = "Failed (could not be started): " + flathub +
                   "\nFailed (could not be started): flatpak install flathub org.a.B -y\n"},
        {.label = "all succeeded",
         .tools = {"sudo", "flatpak"},
         .arguments = {"install", "--flatpak", "org.a.B"},
         .status = 0,
         .report = ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        harness::Sandbox box;
        box.add_tools(c.tools);
        if (*c.directives != '\0') box.on_call(c.tool, c.directives, 1);
        auto result = box.run(c.arguments, c.input);
        EXPECT_EQ(result.status, c.status) << result.err;
        if (c.report.empty()) {
            EXPECT_EQ(count_of(result.out, "Failed"), 0) << result.out;
            continue;
        }
        auto at = result.out.find(c.report);
        ASSERT_NE(at, std::string::npos) << result.out;
        EXPECT_EQ(count_of(result.out, "Failed ("), count_of(c.report, "Failed (")) << result.out;
        // The report, then the summary, end the run's output.
        EXPECT_EQ(result.out.find('\n', at + c.report.size() - 1) + 1,
                  harness::without_run_summary(result.out).size())
            << result.out;
    }
}

// The menu reports after the action and before the next main menu; the
// marked list's other packages still install.
TEST(FailureReport, TheMenuReportsBeforeTheNextMainMenu) {
    harness::Sandbox box;
    box.add_tools({"pacman", "sudo", "yay"});
    box.on_call("yay", "exit 1\n", 1);
    box.on_call("yay", "kill SEGV\n", 3);
    actions_test::write_main_menus(box, "Install Programs from AUR\n");
    box.write_data("data/prompts/aur.txt", "one\ntwo\nthree\n");

    // As an ordinary user: root is refused the AUR.
    auto result = box.run_unprivileged({}, "1\n1 2 3\n2\n");

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(main_menus(result), 2);
    EXPECT_EQ(result.lines().size(), 3u);
    const std::string report =
        "Failed (exit status 1): yay -S --noconfirm one\n"
        "Failed (killed by signal SIGSEGV): yay -S --noconfirm three\n"
        "? Main Menu\n";
    EXPECT_NE(result.out.find(report), std::string::npos) << result.out;
}

// An action that ends the run reports before the run's summary; a good run
// prints nothing more than the summary.
TEST(FailureReport, TheLastActionReportsBeforeTheEnd) {
    for (bool failing : {true, false}) {
        SCOPED_TRACE(failing ? "failing" : "good");
        harness::Sandbox box;
        box.add_tools({"apt", "sudo"});
        if (failing) box.on_call("sudo", "exit 100\n", 2);
        actions_test::write_main_menus(box, "Select and Install Programs\n");
        box.write_data("data/prompts/programs.txt", "hello\nno-such\nfiglet\n");

        auto result = box.run({}, "1\n1 2 3\n");

        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.lines().size(), 3u);
        auto out = harness::without_run_summary(result.out);
        if (failing) {
            EXPECT_TRUE(out.ends_with("\nFailed (exit status 100): sudo apt install -y no-such\n"))
                << result.out;
        } else {
            EXPECT_TRUE(
                out.ends_with("  4) Back to Main Menu\n[1/3] hello\n[2/3] no-such\n"
                              "[3/3] figlet\n"))
                << result.out;
        }
    }
}

// The tool's own error (here: no yay folder to build in) still comes after
// the report of what failed before it.
TEST(FailureReport, AFailureOfTheToolStillReportsTheCommandsFirst) {
    harness::Sandbox box;
    box.add_tools({"pacman", "sudo", "git", "makepkg"});
    box.on_call("git", "exit 128\n");
    actions_test::write_main_menus(box, "Install Programs from AUR\n");
    box.write_data("data/prompts/aur.txt", "pkg-a\n");

    auto result = box.run_unprivileged({}, "1\n1\n1\n2\n");

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(count_of(result.err, "\n"), 1) << result.err;
    EXPECT_EQ(count_of(result.out, "Failed (exit status 128): git clone "), 1) << result.out;
}

}  // namespace
