// `setup --dry-run`: every menu entry and every `install` form, on each family,
// shows the commands a real run starts and starts none of them. One table
// drives both runs: the dry run's "would run:" lines, pasted into a shell
// with the same stubs, must make exactly the calls the real run made.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "action_support.h"
#include "harness.h"

namespace {

using actions_test::count_of;
using Args = std::vector<std::string>;

const std::string intro =
    "Dry run: nothing will be installed or changed; each command is shown instead.\n";

// Every entry the main menu knows, numbered as the answers below use them.
const std::string main_menu =
    "Select and Install Programs\n"                    // 1
    "Select and Install Flatpak Apps\n"                // 2
    "Update System\n"                                  // 3
    "Install Programs not Included in Distro repos\n"  // 4
    "Drivers\n"                                        // 5
    "Enable RPM Fusion\n"                              // 6
    "Install Programs from AUR\n";                     // 7; Exit is 8

// Catalogue words with blanks between them, quotes, $, a backslash and
// letters beyond ASCII: what a shell must be kept from reading.
void write_catalogues(const harness::Sandbox& box) {
    actions_test::write_main_menus(box, main_menu);
    box.write_data("data/prompts/programs.txt",
                   "vim\ngit  lfs\ta'b\n\"q\"$HOME\\n caf\xc3\xa9 `id`;x\n");
    box.write_data("data/prompts/flatpaks.txt",
                   "{'org.a.One': 'One', 'org.b.Two extra.C': 'Two', 'org.c.$Three': 'Three'}");
    // docker ships with the tool; "oh my  posh" is the person's own script.
    box.write_data("data/prompts/third-party.txt", "docker\noh my  posh\n");
    box.write_data("data/scripts/oh my  posh.sh", "");
    box.write_data("data/prompts/aur.txt", "paru-bin\ngoogle-chrome  'x'\n");
}

struct Case {
    std::string label;
    Args tools;
    Args arguments;  // after --dry-run, or alone for the real run
    std::string input;
    std::function<void(const harness::Sandbox&)> prepare = nullptr;
};

struct FamilyTools {
    const char* name;
    Args tools;
};

const FamilyTools families[] = {
    {"arch", {"pacman", "sudo"}},
    {"debian", {"apt", "sudo"}},
    {"fedora", {"dnf", "sudo", "rpm"}},
};

Args plus(Args tools, const Args& more) {
    tools.insert(tools.end(), more.begin(), more.end());
    return tools;
}

// sudo's install of flatpak puts it on PATH, as the real one would.
void provide_flatpak(const harness::Sandbox& box) {
    box.on_call("sudo", "provide flatpak\n");
}

std::vector<Case> all_cases() {
    std::vector<Case> cases;
    for (const auto& family : families) {
        std::string name = family.name;
        const Args& tools = family.tools;
        auto add = [&](const std::string& what, Args more, std::string input,
                       std::function<void(const harness::Sandbox&)> prepare = nullptr) {
            cases.push_back(
                {name + ": " + what, plus(tools, more), {}, std::move(input), std::move(prepare)});
        };
        add("programs", {}, "1\n1 2 3\n");
        add("flatpak apps", {"flatpak"}, "2\n1 2 3\n8\n");
        add("flatpak missing, installed first", {}, "2\n1\n8\n", provide_flatpak);
        add("update with flatpak", {"flatpak"}, "3\n8\n");
        add("update with yay", {"yay"}, "3\n8\n");
        add("scripts", {"bash"}, "4\n1 2\n");
        add("drivers: NVIDIA", {}, "5\n1\n8\n");
        add("drivers: AMD", {}, "5\n2\n8\n");
        // Arch asks which of its two Intel drivers.
        add("drivers: Intel", {}, name == "arch" ? "5\n3\n2\n8\n" : "5\n3\n8\n");
        add("rpm fusion", {}, "6\n8\n");
        add("aur with yay", {"yay"}, "7\n1 2\n8\n");
        add("aur, yay bootstrapped", {"git", "makepkg"}, "7\n1\n1\n8\n",
            [](const harness::Sandbox& box) { box.on_call("git", "mkdir yay\n"); });
        cases.push_back(
            {name + ": install --system",
             tools,
             {"install", "--system", "vim", "a b", "it's", "$(id)", "\\", "", "caf\xc3\xa9"},
             ""});
        cases.push_back({name + ": install --flatpak",
                         plus(tools, {"flatpak"}),
                         {"install", "--flatpak", "org.a.B", "--user"},
                         ""});
        cases.push_back({name + ": install --flatpak, flatpak missing",
                         tools,
                         {"install", "--flatpak", "org.a.B"},
                         "y\n",
                         provide_flatpak});
        for (const char* driver : {"nvidia", "amd", "intel"}) {
            // On Arch the command line asks which Intel driver, as the menu does.
            bool asks = name == "arch" && std::string(driver) == "intel";
            cases.push_back({name + ": install --drivers " + driver,
                             tools,
                             {"install", "--drivers", driver},
                             asks ? "2\n" : ""});
        }
    }
    return cases;
}

// The dry run's output as a shell script: each shown command as it stands,
// each folder entered with cd.
std::string replay_script(const std::string& out) {
    std::istringstream lines(out);
    std::string script;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("would run: ")) script += line.substr(11) + "\n";
        if (line.starts_with("would enter: ")) script += "cd " + line.substr(13) + "\n";
    }
    return script;
}

// Each call with its folder and words, the sandbox's own folders shown by name
// so that two sandboxes' calls compare.
std::string described(const std::vector<harness::Call>& calls, const harness::Sandbox& box) {
    auto named = [&](std::string text) {
        for (const auto& [path, name] : {std::pair{actions_test::real_folder(box.work()), "WORK"},
                                         std::pair{box.root(), "ROOT"}}) {
            for (auto at = text.find(path); at != std::string::npos; at = text.find(path))
                text.replace(at, path.size(), name);
        }
        return text;
    };
    std::string text;
    for (const auto& call : calls) {
        text += named(call.cwd) + ": [" + call.name + "]";
        for (const auto& arg : call.args)
            text += " [" + named(arg) + "]";
        text += "\n";
    }
    return text;
}

harness::RunResult real_run(const Case& c) {
    harness::Sandbox box;
    box.add_tools(c.tools);
    write_catalogues(box);
    if (c.prepare) c.prepare(box);
    // As an ordinary user: root is refused the AUR, and needs no sudo.
    auto result = box.run_unprivileged(c.arguments, c.input);
    result.out = described(result.calls, box);
    return result;
}

TEST(DryRun, ShowsExactlyTheCommandsARealRunStartsAndStartsNone) {
    for (const auto& c : all_cases()) {
        SCOPED_TRACE(c.label);
        auto real = real_run(c);
        EXPECT_EQ(real.status, 0) << real.err;
        EXPECT_FALSE(real.calls.empty());

        harness::Sandbox box;
        box.add_tools(c.tools);
        write_catalogues(box);
        if (c.prepare) c.prepare(box);

        Args dry_arguments{"--dry-run"};
        dry_arguments.insert(dry_arguments.end(), c.arguments.begin(), c.arguments.end());
        auto dry = box.run_unprivileged(dry_arguments, c.input);
        EXPECT_EQ(dry.status, 0) << dry.err;
        EXPECT_TRUE(dry.out.starts_with(intro)) << dry.out;
        EXPECT_EQ(count_of(dry.out, intro), 1);
        EXPECT_EQ(count_of(dry.out, "Failed ("), 0) << dry.out;
        // Only the scripts run, in their preview mode.
        for (const auto& call : dry.calls)
            EXPECT_EQ(call.name, "bash") << described(dry.calls, box);
        EXPECT_FALSE(std::filesystem::exists(box.work() + "/yay"));

        box.forget_calls();
        auto replay = box.run_as("/bin/sh", {"-c", replay_script(dry.out)});
        EXPECT_EQ(described(replay.calls, box), real.out) << dry.out;
    }
}

// The scripts learn the family from the tool, image-based Fedora by its own
// name, and only a dry run previews.
TEST(DryRun, ScriptsRunInPreviewWithTheFamilyAndRealRunsDoNot) {
    struct Scenario {
        Args tools;
        bool dry;
        std::string expected;  // what the script's stub printed
        bool image_based = false;
    };
    const Scenario scenarios[] = {
        {{"apt", "sudo", "bash"}, true, "SETUP_DRY_RUN=1\nSETUP_FAMILY=debian\n"},
        {{"apt", "sudo", "bash"}, false, "SETUP_DRY_RUN unset\nSETUP_FAMILY=debian\n"},
        {{"pacman", "bash"}, false, "SETUP_DRY_RUN unset\nSETUP_FAMILY=arch\n"},
        {{"dnf", "bash"}, true, "SETUP_DRY_RUN=1\nSETUP_FAMILY=fedora\n"},
        {{"rpm-ostree", "dnf", "bash"},
         false,
         "SETUP_DRY_RUN unset\nSETUP_FAMILY=fedora-atomic\n",
         true},
    };
    // The built-in script is handed over on a descriptor, common.bash on the
    // next, and the script is told its own name for its messages.
    const std::string handed = "SETUP_COMMON=/dev/fd/4\nSETUP_SCRIPT_NAME=docker.sh\n";
    for (const auto& s : scenarios) {
        SCOPED_TRACE(testing::PrintToString(s.tools) + (s.dry ? " dry" : " real"));
        harness::Sandbox box;
        box.add_tools(s.tools);
        if (s.image_based) box.write_system_file("run/ostree-booted", "");
        box.on_call(
            "bash",
            "env SETUP_DRY_RUN\nenv SETUP_FAMILY\nenv SETUP_COMMON\nenv SETUP_SCRIPT_NAME\n");
        write_catalogues(box);
        Args arguments;
        if (s.dry) arguments.push_back("-n");
        // What the tool itself inherited never reaches the script.
        auto result = box.run(arguments, "4\n1\n",
                              {{"SETUP_DRY_RUN", "1"},
                               {"SETUP_FAMILY", "debian"},
                               {"SETUP_COMMON", "/tmp/common.bash"},
                               {"SETUP_SCRIPT_NAME", "other.sh"}});
        EXPECT_EQ(result.status, 0) << result.err;
        std::string shown = s.dry ? "would run: bash /dev/fd/3  # the built-in docker.sh\n" : "";
        EXPECT_NE(result.out.find(shown + s.expected + handed), std::string::npos) << result.out;
        ASSERT_EQ(result.calls.size(), 1u);
        EXPECT_EQ(result.calls[0].args, Args{"/dev/fd/3"});
    }
}

// A script's preview runs, and one that fails is reported as a failed command
// is, in the report after the action and in the run's summary.
TEST(DryRun, APreviewThatFailsIsReportedAsAFailedCommand) {
    struct Scenario {
        const char* label;
        const char* directives;  // the script's stub
        int failed;
    };
    const Scenario scenarios[] = {
        {"fails", "print tailscale.sh: line 30: no such file\nexit 1\n", 1},
        {"succeeds", "print would run: sudo apt-get update\n", 0},
    };
    for (const auto& s : scenarios) {
        SCOPED_TRACE(s.label);
        harness::Sandbox box;
        box.add_tools({"apt", "sudo", "bash"});
        box.on_call("bash", s.directives);
        write_catalogues(box);
        auto result = box.run({"-n"}, "4\n1\n");
        EXPECT_EQ(result.status, 0) << result.err;
        ASSERT_EQ(result.calls.size(), 1u);
        const std::string failure =
            "Failed (exit status 1): bash /dev/fd/3  # the built-in docker.sh\n";
        EXPECT_EQ(count_of(result.out, failure), s.failed) << result.out;
        EXPECT_EQ(count_of(result.out, "Failed ("), s.failed) << result.out;
        EXPECT_NE(
            result.out.find("Summary: 1 command ran, " + std::to_string(s.failed) + " failed, in "),
            std::string::npos)
            << result.out;
    }
}

// Each word is quoted as a shell needs it: pasted into one, it gives back the
// very words.
TEST(DryRun, ShownWordsReadBackAsTheSameWords) {
    harness::Sandbox box;
    box.add_tools({"sudo"});
    const Args words{"plain", "two words",   "it's", "\"q\"", "$HOME", "a\\b",
                     "",      "caf\xc3\xa9", "*",    "~",     "#x",    "a\tb",
                     "x;y",   "a|b&",        "(c)",  "<d>",   "!e",    "{f,g}"};
    Args arguments{"--dry-run", "install", "--system"};
    arguments.insert(arguments.end(), words.begin(), words.end());
    auto dry = box.run(arguments);
    ASSERT_EQ(dry.status, 0) << dry.err;
    EXPECT_TRUE(dry.calls.empty());
    auto at = dry.out.find("would run: ");
    ASSERT_NE(at, std::string::npos) << dry.out;
    std::string line = dry.out.substr(at + 11);
    line.pop_back();
    auto replay = box.run_as("/bin/sh", {"-c", line});
    ASSERT_EQ(replay.calls.size(), 1u) << replay.err;
    Args expected{"dnf", "install", "-y"};
    expected.insert(expected.end(), words.begin(), words.end());
    EXPECT_EQ(replay.calls[0].args, expected);
}

// Later steps go by the machine as the probes find it, and say so.
TEST(DryRun, SaysWhereALaterStepWouldFindTheMachineChanged) {
    struct Scenario {
        const char* label;
        Args tools;
        std::string input;
        std::string shown;  // the lines in order
    };
    const Scenario scenarios[] = {
        {"yay",
         {"pacman", "sudo", "git", "makepkg"},
         "7\n1\n1\n7\n1\n2\n8\n",
         "would run: makepkg -si --noconfirm\n"
         "yay would be installed by the commands above; the next turn finds the machine as it "
         "is.\n"},
        {"flatpak",
         {"apt", "sudo"},
         "2\n1\n2\n2\n8\n",
         "would run: flatpak remote-add --if-not-exists flathub "},
    };
    for (const auto& s : scenarios) {
        SCOPED_TRACE(s.label);
        harness::Sandbox box;
        box.add_tools(s.tools);
        write_catalogues(box);
        auto result = box.run_unprivileged({"--dry-run"}, s.input);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(result.calls.empty());
        EXPECT_NE(result.out.find(s.shown), std::string::npos) << result.out;
        EXPECT_EQ(count_of(result.out, std::string(s.label) +
                                           " would be installed by the commands above; the next "
                                           "turn finds the machine as it is.\n"),
                  1)
            << result.out;
        // The next turn asks again, as the machine has not changed.
        EXPECT_EQ(count_of(result.out, "not installed. Do you want to install it?\n"), 2);
    }
}

// On the command line too: the app install after flatpak's own would find it
// there in a real run.
TEST(DryRun, SaysOnTheCommandLineThatFlatpakWouldBeInstalled) {
    harness::Sandbox box;
    box.add_tools({"apt", "sudo"});
    auto result = box.run_unprivileged({"-n", "install", "--flatpak", "org.a.B"}, "y\n");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(result.calls.empty());
    EXPECT_NE(result.out.find("would run: sudo apt install -y flatpak\n"
                              "would run: flatpak remote-add --if-not-exists flathub "),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("\nflatpak would be installed by the commands above; the next turn "
                              "finds the machine as it is.\n"
                              "would run: flatpak install flathub org.a.B -y\n"),
              std::string::npos)
        << result.out;
}

// Without sudo a dry run still shows the commands as a real run would start
// them, and says once that sudo is missing.
TEST(DryRun, WithoutSudoShowsTheCommandsAndSaysSoOnce) {
    harness::Sandbox box;
    box.add_tools({"apt"});
    write_catalogues(box);
    auto user = box.run_unprivileged({"--dry-run"}, "1\n1 2\n");
    EXPECT_EQ(user.status, 0) << user.err;
    EXPECT_EQ(user.err, "");
    EXPECT_EQ(count_of(user.out, "sudo is not installed"), 1) << user.out;
    EXPECT_NE(user.out.find("would run: sudo apt install -y vim\n"
                            "[2/2] git  lfs^Ia'b\n"
                            "would run: sudo apt install -y git lfs 'a'\\''b'\n"),
              std::string::npos)
        << user.out;
    EXPECT_TRUE(user.calls.empty());
    if (geteuid() != 0) return;
    // Root runs the commands itself: that is what the dry run shows. In a
    // sandbox of root's own: root passes over the copies nobody now holds.
    harness::Sandbox root_box;
    root_box.add_tools({"apt"});
    write_catalogues(root_box);
    auto root = root_box.run({"--dry-run"}, "1\n1\n");
    EXPECT_EQ(count_of(root.out, "sudo is not installed"), 0) << root.out;
    EXPECT_NE(root.out.find("would run: apt install -y vim\n"), std::string::npos) << root.out;
}

}  // namespace
