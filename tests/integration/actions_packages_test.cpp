// Installing marked packages, AUR packages and extra scripts from the main menu,
// against stub tools that record what they were asked to do.

#include <gtest/gtest.h>

#include "cases.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "action_support.h"
#include "actions/family/addresses.h"
#include "harness.h"

namespace {

using actions_test::main_menus;
using actions_test::real_folder;
using actions_test::write_main_menus;
using Args = std::vector<std::string>;

std::string text_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct FamilyCase : harness::Labelled {
    std::vector<std::string> tools;
    Args install_words;  // what follows "sudo" before the package's own words
};

class ProgramsByFamily : public testing::TestWithParam<FamilyCase> {};

// One command a marked entry, in list order; an entry's blanks and tabs split it
// into arguments, and shell characters reach the tool as plain text. The run
// ends afterwards: the Exit answer fed after it is never read.
TEST_P(ProgramsByFamily, InstallsEachMarkedEntryWithTheFamilysTool) {
    const auto& param = GetParam();
    harness::Sandbox box;
    box.add_tools(param.tools);
    write_main_menus(box, "Update System\nSelect and Install Programs\n");
    box.write_data("data/prompts/programs.txt", "vim\ngit  lfs\tbig\nunmarked\na'b;$(id)|\"c\"&\n");

    auto result = box.run({}, "2\n1 2 4\n3\n");

    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(main_menus(result), 1);
    EXPECT_NE(result.out.find("? Select programs to install\n"), std::string::npos);
    EXPECT_NE(result.out.find("  5) Back to Main Menu\n"), std::string::npos);
    std::vector<Args> expected;
    for (const Args& words : {Args{"vim"}, Args{"git", "lfs", "big"}, Args{"a'b;$(id)|\"c\"&"}}) {
        Args args = param.install_words;
        args.insert(args.end(), words.begin(), words.end());
        expected.push_back(args);
    }
    ASSERT_EQ(result.calls.size(), expected.size()) << testing::PrintToString(result.lines());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(result.calls[i].name, "sudo");
        EXPECT_EQ(result.calls[i].args, expected[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Families, ProgramsByFamily,
    testing::Values(
        FamilyCase{"arch", {"pacman", "sudo"}, {"pacman", "-S", "--noconfirm"}},
        FamilyCase{"arch_with_apt", {"pacman", "apt", "sudo"}, {"pacman", "-S", "--noconfirm"}},
        FamilyCase{"debian", {"apt", "sudo"}, {"apt", "install", "-y"}},
        FamilyCase{"fedora", {"dnf", "sudo"}, {"dnf", "install", "-y"}},
        FamilyCase{"fedora_with_yum_only", {"yum", "sudo"}, {"dnf", "install", "-y"}}),
    harness::CaseName());

// One line says what the installs pull in beyond the names marked, and each
// install is counted off as it starts, its label escaped.
TEST(Programs, AFailedInstallHoldsBackNoneOfTheOthers) {
    harness::Sandbox box;
    box.add_tools({"pacman", "sudo"});
    box.on_call("sudo", "exit 1\n", 1);
    box.on_call("pacman", "print vim\nprint vim-runtime\nprint htop\nprint gpm\n");
    write_main_menus(box, "Select and Install Programs\n");
    box.write_data("data/prompts/programs.txt", "vim\nhtop\n");

    auto result = box.run({}, "1\n1 2\n");

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.lines(), (std::vector<std::string>{"pacman -Sp --print-format %n vim htop",
                                                        "sudo pacman -S --noconfirm vim",
                                                        "sudo pacman -S --noconfirm htop"}));
    EXPECT_NE(result.out.find("Also pulled in: gpm vim-runtime\n[1/2] vim\n[2/2] htop\n"),
              std::string::npos)
        << result.out;

    // A label that would drive the terminal is shown escaped; a word that is
    // no package name is not asked about.
    harness::Sandbox odd;
    odd.add_tools({"pacman", "sudo"});
    write_main_menus(odd, "Select and Install Programs\n");
    odd.write_data("data/prompts/programs.txt", "vim\nbad\x1b[2Jname\n");
    auto shown = odd.run({}, "1\n1 2\n");
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.lines(),
              (std::vector<std::string>{"sudo pacman -S --noconfirm vim",
                                        "sudo pacman -S --noconfirm bad\x1b[2Jname"}));
    EXPECT_NE(shown.out.find("[2/2] bad^[[2Jname\n"), std::string::npos) << shown.out;
}

// Script names are not split: the path is one argument, whatever the working
// folder is. A built-in script reaches bash on a descriptor, the person's own
// from its path.
TEST(Scripts, RunsBashOnEachMarkedScriptAndEndsTheRun) {
    harness::Sandbox box;
    box.add_tools({"apt", "sudo", "bash"});
    write_main_menus(box, "Install Programs not Included in Distro repos\n");
    box.write_data("data/prompts/third-party.txt", "docker\nnot marked\noh my  posh\n");
    box.write_data("data/scripts/oh my  posh.sh", "");

    auto result = box.run({}, "1\n1 3\n2\n");

    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(main_menus(result), 1);
    EXPECT_NE(result.out.find("? Select programs to install\n"), std::string::npos);
    ASSERT_EQ(result.calls.size(), 2u) << testing::PrintToString(result.lines());
    const std::string scripts = box.root() + "/scripts/";
    EXPECT_EQ(result.calls[0].name, "bash");
    EXPECT_EQ(result.calls[0].args, Args{"/dev/fd/3"});
    EXPECT_EQ(result.calls[1].name, "bash");
    EXPECT_EQ(result.calls[1].args, Args{scripts + "oh my  posh.sh"});
    EXPECT_EQ(result.calls[0].cwd, real_folder(box.work()));
}

// A built-in script and the common.bash it sources reach bash whole, on the
// descriptors its words and SETUP_COMMON name.
TEST(Scripts, ABuiltInScriptAndCommonBashAreHandedOverOnDescriptors) {
    harness::Sandbox box;
    box.add_tools({"apt", "sudo", "bash"});
    write_main_menus(box, "Install Programs not Included in Distro repos\n");
    box.write_data("data/prompts/third-party.txt", "docker\ntailscale\n");
    const std::string script = box.top() + "/script", common = box.top() + "/common";
    box.on_call("bash", "save /dev/fd/3 " + script + "\nsave /dev/fd/4 " + common + "\n");

    auto result = box.run({}, "1\n2\n");

    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.lines(), Args{"bash /dev/fd/3"});
    const std::string shipped = std::string(SETUP_SOURCE_DIR) + "/data/scripts/";
    EXPECT_EQ(text_of(script), text_of(shipped + "tailscale.sh"));
    EXPECT_EQ(text_of(common), text_of(shipped + "common.bash"));
}

// A script that neither ships nor is kept by the person ends the run before
// any marked script starts, naming where a copy would be looked for.
TEST(Scripts, AScriptThatIsNowhereEndsTheRunBeforeAnyStarts) {
    harness::Sandbox box;
    box.add_tools({"apt", "sudo", "bash"});
    write_main_menus(box, "Install Programs not Included in Distro repos\n");
    box.write_data("data/prompts/third-party.txt", "docker\nnowhere\n");

    auto result = box.run({}, "1\n1 2\n");

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "setup: no install script nowhere.sh: none ships with setup, and none "
              "is in " +
                  box.root() + "/scripts/\n");
    EXPECT_TRUE(result.calls.empty()) << testing::PrintToString(result.lines());
}

TEST(Aur, InstallsEachMarkedEntryWithYayAndShowsTheMenuAgain) {
    harness::Sandbox box;
    box.add_tools({"pacman", "sudo", "yay"});
    write_main_menus(box, "Install Programs from AUR\n");
    box.write_data("data/prompts/aur.txt", "paru-bin\nskipped\ngoogle-chrome  extra\n");

    auto result = box.run_unprivileged({}, "1\n1 3\n2\n");

    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(main_menus(result), 2);
    EXPECT_NE(result.out.find("? Select programs to install from AUR\n"), std::string::npos);
    ASSERT_EQ(result.calls.size(), 2u) << testing::PrintToString(result.lines());
    EXPECT_EQ(result.calls[0].name, "yay");
    EXPECT_EQ(result.calls[0].args, (Args{"-S", "--noconfirm", "paru-bin"}));
    EXPECT_EQ(result.calls[1].name, "yay");
    EXPECT_EQ(result.calls[1].args, (Args{"-S", "--noconfirm", "google-chrome", "extra"}));
}

// The main-menu entries that show a list read from a catalogue of their own.
struct SubListCase : harness::Labelled {
    const char* entry;
    const char* list_path;
    const char* list;  // three entries
};

class SubList : public testing::TestWithParam<SubListCase> {};

// "Back to Main Menu" wins over everything else marked with it.
TEST_P(SubList, BackInstallsNothingAndShowsTheMenuAgain) {
    harness::Sandbox box;
    box.add_tools({"pacman", "sudo", "yay", "bash", "flatpak"});
    write_main_menus(box, std::string(GetParam().entry) + "\n");
    box.write_data(GetParam().list_path, GetParam().list);

    // Not as root, whom the AUR refuses before its list.
    auto result = box.run_unprivileged({}, "1\n1 2 3 4\n2\n");

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(main_menus(result), 2);
    EXPECT_NE(result.out.find("  4) Back to Main Menu\n"), std::string::npos);
    EXPECT_TRUE(result.calls.empty()) << testing::PrintToString(result.lines());
}

TEST_P(SubList, AnUnreadableOwnListStopsTheRunNamingItsPath) {
    harness::Sandbox box;
    box.add_tools({"pacman", "sudo", "yay", "bash", "flatpak"});
    write_main_menus(box, std::string(GetParam().entry) + "\n");
    box.remove_data(GetParam().list_path);
    std::filesystem::create_directories(box.data_path(GetParam().list_path));

    auto result = box.run_unprivileged({}, "1\n1\n2\n");

    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(box.data_path(GetParam().list_path)), std::string::npos)
        << result.err;
    EXPECT_EQ(actions_test::count_of(result.err, "\n"), 1) << result.err;
    EXPECT_TRUE(result.calls.empty()) << testing::PrintToString(result.lines());
}

INSTANTIATE_TEST_SUITE_P(
    Lists, SubList,
    testing::Values(SubListCase{"programs", "Select and Install Programs",
                                "data/prompts/programs.txt", "one\ntwo\nthree\n"},
                    SubListCase{"scripts", "Install Programs not Included in Distro repos",
                                "data/prompts/third-party.txt", "one\ntwo\nthree\n"},
                    SubListCase{"aur", "Install Programs from AUR", "data/prompts/aur.txt",
                                "one\ntwo\nthree\n"},
                    SubListCase{"flatpaks", "Select and Install Flatpak Apps",
                                "data/prompts/flatpaks.txt",
                                "{'a.b.One': 'one', 'a.b.Two': 'two', 'a.b.Three': 'three'}"}),
    harness::CaseName());

struct BootstrapCase : harness::Labelled {
    const char* git_directives;
    bool folder_left_from_earlier;
};

class YayBootstrap : public testing::TestWithParam<BootstrapCase> {};

// "Yes" installs yay and none of the marked packages; makepkg builds inside the
// clone, the run stays in that folder, and the next turn still finds its
// catalogues and installs with the yay that makepkg put on PATH.
TEST_P(YayBootstrap, BuildsYayInsideItsCloneThenInstallsNextTurn) {
    harness::Sandbox box;
    box.add_tools({"pacman", "sudo", "git", "makepkg"});
    box.on_call("git", GetParam().git_directives);
    box.on_call("makepkg", "provide yay\n");
    if (GetParam().folder_left_from_earlier) std::filesystem::create_directory(box.work() + "/yay");
    write_main_menus(box, "Install Programs from AUR\n");
    box.write_data("data/prompts/aur.txt", "pkg-a\npkg-b\n");

    auto result = box.run_unprivileged({}, "1\n1 2\n1\n1\n1 2\n2\n");

    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(main_menus(result), 3);
    EXPECT_EQ(
        actions_test::count_of(result.out, "? Yay is not installed. Do you want to install it?\n"),
        1);
    EXPECT_EQ(result.lines(), (std::vector<std::string>{
                                  "sudo pacman -S git base-devel --noconfirm",
                                  std::string("git clone ") + actions::aur_address + "/yay.git",
                                  "makepkg -si --noconfirm", "yay -S --noconfirm pkg-a",
                                  "yay -S --noconfirm pkg-b"}));
    ASSERT_EQ(result.calls.size(), 5u);
    const std::string work = real_folder(box.work());
    EXPECT_EQ(result.calls[0].cwd, work);
    EXPECT_EQ(result.calls[1].cwd, work);
    EXPECT_EQ(result.calls[2].cwd, work + "/yay");
    EXPECT_EQ(result.calls[3].cwd, work + "/yay");
    EXPECT_EQ(result.calls[4].cwd, work + "/yay");
}

INSTANTIATE_TEST_SUITE_P(
    Clones, YayBootstrap,
    testing::Values(BootstrapCase{"clone_makes_the_folder", "mkdir yay\n", false},
                    BootstrapCase{"failed_clone_but_folder_left_from_earlier", "exit 128\n", true}),
    harness::CaseName());

// A yay that cannot be entered at all (the clone left none, or a plain file
// stands there) ends the run with one line that names it, and status 1.
TEST(YayBootstrap, StopsNamingTheFolderThatCannotBeEntered) {
    struct Case {
        const char* label;
        bool plain_file;
        const char* error;
    };
    const Case cases[] = {
        {"no folder", false, "setup: cannot enter the folder yay: No such file or directory\n"},
        {"a plain file", true, "setup: cannot enter the folder yay: it is not a folder\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        harness::Sandbox box;
        box.add_tools({"pacman", "sudo", "git", "makepkg"});
        box.on_call("git", "exit 128\n");
        if (c.plain_file) harness::write_file(box.work() + "/yay", "not a folder\n");
        write_main_menus(box, "Install Programs from AUR\n");
        box.write_data("data/prompts/aur.txt", "pkg-a\n");

        auto result = box.run_unprivileged({}, "1\n1\n1\n2\n");

        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.error);
        EXPECT_EQ(main_menus(result), 1);
        EXPECT_EQ(result.lines(),
                  (std::vector<std::string>{
                      "sudo pacman -S git base-devel --noconfirm",
                      std::string("git clone ") + actions::aur_address + "/yay.git"}));
    }
}

// Under umask 002 (the default where each user has a group of their own) the
// tool's own fresh clone is group-writable: it is made the person's alone,
// all through, and built.
TEST(YayBootstrap, MakesItsOwnCloneUnderUmask002ThePersonsAlone) {
    namespace fs = std::filesystem;
    harness::Sandbox box;
    box.add_tools({"pacman", "sudo", "git", "makepkg"});
    box.on_call("git", "mkdir yay\nmkdir yay/.git\n");
    write_main_menus(box, "Install Programs from AUR\n");
    box.write_data("data/prompts/aur.txt", "pkg-a\n");

    mode_t saved = umask(002);
    auto result = box.run_unprivileged({}, "1\n1\n1\n2\n");
    umask(saved);

    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.lines(), (std::vector<std::string>{
                                  "sudo pacman -S git base-devel --noconfirm",
                                  std::string("git clone ") + actions::aur_address + "/yay.git",
                                  "makepkg -si --noconfirm"}));
    for (const auto* folder : {"/yay", "/yay/.git"}) {
        auto perms = fs::status(box.work() + folder).permissions();
        EXPECT_EQ(perms & (fs::perms::group_write | fs::perms::others_write), fs::perms::none)
            << folder;
    }
}

// A yay/ folder that is not the person's own (someone else's in /tmp, say) is
// never built: its PKGBUILD would run as the person. Nothing is installed and
// the menu comes back.
TEST(YayBootstrap, RefusesAFolderThatIsNotThePersonsOwn) {
    namespace fs = std::filesystem;
    struct Case {
        const char* label;
        std::function<void(const std::string& folder)> plant;
        const char* why;
        const char* fix;
    };
    const Case cases[] = {
        {"another user's",
         [](const std::string& folder) {
             fs::create_directory(folder);
             if (chown(folder.c_str(), 65533, 65533) != 0) FAIL() << "chown";
         },
         "is owned by another user", "move it away (mv yay yay.old) and try again"},
        {"group-writable",
         [](const std::string& folder) {
             fs::create_directory(folder);
             fs::permissions(folder, fs::perms::group_write, fs::perm_options::add);
         },
         "may be changed by other users",
         "if it is yours, run \"chmod -R go-w yay\" and try again"},
        {"a link elsewhere",
         [](const std::string& folder) {
             fs::create_directory(folder + "-elsewhere");
             fs::create_directory_symlink(folder + "-elsewhere", folder);
         },
         "is a symbolic link", "move it away (mv yay yay.old) and try again"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (std::string(c.label) == "another user's" && geteuid() != 0) continue;
        harness::Sandbox box;
        box.add_tools({"pacman", "sudo", "git", "makepkg"});
        box.on_call("git", "exit 128\n");
        box.on_call("makepkg", "provide yay\n");
        c.plant(box.work() + "/yay");
        write_main_menus(box, "Install Programs from AUR\n");
        box.write_data("data/prompts/aur.txt", "pkg-a\n");

        auto result = box.run_unprivileged({}, "1\n1\n1\n2\n");

        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, std::string("setup: not building yay: the folder yay ") + c.why +
                                  "; " + c.fix + "\n");
        EXPECT_EQ(main_menus(result), 2);
        EXPECT_EQ(result.lines(),
                  (std::vector<std::string>{
                      "sudo pacman -S git base-devel --noconfirm",
                      std::string("git clone ") + actions::aur_address + "/yay.git"}));
    }
}

// Only the Back entry the tool appends leaves: a catalogue line with the same
// text is an ordinary entry, installed as its words.
TEST(SubListBack, ACatalogueLineReadingBackIsAnOrdinaryEntry) {
    harness::Sandbox box;
    box.add_tools({"pacman", "sudo"});
    write_main_menus(box, "Select and Install Programs\n");
    box.write_data("data/prompts/programs.txt", "vim\nBack to Main Menu\n");

    auto result = box.run({}, "1\n2\n");

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("  2) Back to Main Menu\n  3) Back to Main Menu\n"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(result.lines(),
              (std::vector<std::string>{"sudo pacman -S --noconfirm Back to Main Menu"}));
}

// Yay and flatpak are installed first when they are missing, after a yes.
struct DeclineCase : harness::Labelled {
    std::vector<std::string> tools;
    const char* entry;
    const char* list_path;
    const char* list;
    const char* input;    // the entry, what its list needs, No, Exit
    const char* message;  // on a line of its own
};

class MissingHelper : public testing::TestWithParam<DeclineCase> {};

TEST_P(MissingHelper, AnsweringNoInstallsNothingAndShowsTheMenuAgain) {
    const auto& param = GetParam();
    harness::Sandbox box;
    box.add_tools(param.tools);
    write_main_menus(box, std::string(param.entry) + "\n");
    box.write_data(param.list_path, param.list);

    auto result = box.run_unprivileged({}, param.input);

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find(std::string("\n") + param.message + "\n"), std::string::npos)
        << result.out;
    EXPECT_EQ(main_menus(result), 2);
    EXPECT_TRUE(result.calls.empty()) << testing::PrintToString(result.lines());
}

INSTANTIATE_TEST_SUITE_P(Helpers, MissingHelper,
                         testing::Values(DeclineCase{"yay",
                                                     {"pacman", "sudo", "git", "makepkg"},
                                                     "Install Programs from AUR",
                                                     "data/prompts/aur.txt",
                                                     "pkg-a\n",
                                                     "1\n1\n2\n2\n",
                                                     "Yay installation aborted."},
                                         DeclineCase{"flatpak",
                                                     {"pacman", "apt", "sudo"},
                                                     "Select and Install Flatpak Apps",
                                                     "data/prompts/flatpaks.txt",
                                                     "{'org.mozilla.firefox': 'Firefox'}",
                                                     "1\n2\n2\n",
                                                     "Flatpak installation aborted."}),
                         harness::CaseName());

}  // namespace
