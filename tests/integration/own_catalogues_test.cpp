// Catalogues and scripts the person keeps under their configuration folders
// win over the built-in ones, file by file, in the order of the XDG Base
// Directory rules: their own folder, then each system folder, then the copy
// built into the tool.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "action_support.h"
#include "files.h"
#include "harness.h"

namespace {

using actions_test::write_main_menus;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

// Where a case puts its copies, under the sandbox's top folder.
struct Places {
    std::string user;    // XDG_CONFIG_HOME
    std::string home;    // HOME, whose .config serves without XDG_CONFIG_HOME
    std::string first;   // XDG_CONFIG_DIRS, first folder
    std::string second;  // XDG_CONFIG_DIRS, second folder
    std::string menus;   // XDG_CONFIG_DIRS, last: the sandbox's, with the main menus
    explicit Places(const harness::Sandbox& box)
        : user(box.top() + "/user"),
          home(box.top() + "/home"),
          first(box.top() + "/sys1"),
          second(box.top() + "/sys2"),
          menus(box.top() + "/etc-xdg") {}
};

// The first entry of the built-in programs.txt, as `setup show` prints it.
std::string built_in_first_program(const harness::Sandbox& box) {
    auto shown = box.run({"show", "programs.txt"});
    EXPECT_EQ(shown.status, 0) << shown.err;
    return shown.out.substr(0, shown.out.find('\n'));
}

TEST(OwnCatalogues, TheFirstCopyFoundWinsPerFile) {
    struct Case {
        const char* name;
        Lines copies;  // which places hold a programs.txt
        bool config_home_set;
        std::string installed;  // the one entry of the winning copy
    } cases[] = {
        {"no copy: the built-in file", {}, true, "shipped"},
        {"own folder", {"user"}, true, "user"},
        {"own folder before the system's", {"user", "first", "second"}, true, "user"},
        {"first system folder", {"first", "second"}, true, "first"},
        {"second system folder", {"second"}, true, "second"},
        {"HOME's .config without XDG_CONFIG_HOME", {"home", "first"}, false, "home"},
        {"XDG_CONFIG_HOME hides HOME's .config", {"home"}, true, "shipped"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        harness::Sandbox box;
        Places places(box);
        box.add_tools({"sudo", "apt"});
        write_main_menus(box, "Select and Install Programs\n");
        std::map<std::string, std::string> folders{{"user", places.user + "/setup"},
                                                   {"home", places.home + "/.config/setup"},
                                                   {"first", places.first + "/setup"},
                                                   {"second", places.second + "/setup"}};
        for (const auto& place : c.copies)
            harness::write_file(folders[place] + "/prompts/programs.txt", place + "\n");
        std::map<std::string, std::string> environment{
            {"HOME", places.home},
            {"XDG_CONFIG_DIRS", places.first + ":" + places.second + ":" + places.menus}};
        if (c.config_home_set) environment["XDG_CONFIG_HOME"] = places.user;
        const std::string installed =
            c.installed == "shipped" ? built_in_first_program(box) : c.installed;

        auto result = box.run({}, "1\n1\n", environment);

        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.lines(), Lines{"sudo apt install -y " + installed});
    }
}

// A relative XDG_CONFIG_HOME is no folder by the rules: HOME's .config serves,
// and a copy in the working folder's "cfg" is never read.
TEST(OwnCatalogues, ARelativeFolderIsIgnored) {
    harness::Sandbox box;
    Places places(box);
    box.add_tools({"sudo", "apt"});
    write_main_menus(box, "Select and Install Programs\n");
    harness::write_file(box.work() + "/cfg/setup/prompts/programs.txt", "relative\n");
    harness::write_file(box.work() + "/sys/setup/prompts/programs.txt", "relative-system\n");
    const std::map<std::string, std::string> environment{{"XDG_CONFIG_HOME", "cfg"},
                                                         {"XDG_CONFIG_DIRS", "sys:" + places.menus},
                                                         {"HOME", places.home}};
    const std::string built_in = "sudo apt install -y " + built_in_first_program(box);
    auto result = box.run({}, "1\n1\n", environment);
    EXPECT_EQ(result.lines(), Lines{built_in});

    harness::write_file(places.home + "/.config/setup/prompts/programs.txt", "home\n");
    auto again = box.run({}, "1\n1\n", environment);
    EXPECT_EQ(again.lines(), (Lines{built_in, "sudo apt install -y home"}));
}

// Each file is looked up on its own: the person's main menu, Flatpak list and
// script, beside the shipped lists they did not copy.
TEST(OwnCatalogues, MenuFlatpaksAndScriptsComeFromTheOwnFolder) {
    harness::Sandbox box;
    Places places(box);
    box.add_tools({"sudo", "apt", "flatpak", "bash"});
    write_main_menus(box, "Update System\n");
    box.write_data("data/prompts/flatpaks.txt", "{'org.shipped.App': 'Shipped'}\n");
    box.write_data("data/prompts/third-party.txt", "docker\n");
    const std::string own = places.user + "/setup/";
    harness::write_file(
        own + "prompts/debian.txt",
        "Select and Install Flatpak Apps\nInstall Programs not Included in Distro repos\n");
    harness::write_file(own + "prompts/flatpaks.txt", "{'org.own.App': 'Own app'}\n");
    harness::write_file(own + "prompts/third-party.txt", "own-script\ndocker\n");
    harness::write_file(own + "scripts/own-script.sh", "");

    auto result = box.run({}, "1\n1\n2\n1 2\n", {{"XDG_CONFIG_HOME", places.user}});

    EXPECT_EQ(result.err, "");
    EXPECT_NE(result.out.find("  1) Own app\n  2) Back to Main Menu\n"), std::string::npos)
        << result.out;
    ASSERT_EQ(result.calls.size(), 4u) << testing::PrintToString(result.lines());
    EXPECT_EQ(result.calls[1].line(), "flatpak install -y flathub org.own.App");
    EXPECT_EQ(result.calls[2].line(), "bash " + own + "scripts/own-script.sh");
    EXPECT_EQ(result.calls[3].line(), "bash /dev/fd/3");
}

// A dry run starts only the built-in scripts, which preview: the person's own
// would do for real whatever it does, so it is only shown, with a word that
// it is not previewed. A real run starts it without the tool's preview switch.
TEST(OwnCatalogues, ADryRunShowsTheOwnScriptWithoutStartingIt) {
    harness::Sandbox box;
    Places places(box);
    box.add_tools({"sudo", "apt", "bash"});
    box.on_call("bash", "env SETUP_DRY_RUN\n");
    write_main_menus(box, "Install Programs not Included in Distro repos\n");
    box.write_data("data/prompts/third-party.txt", "own-script\ndocker\n");
    const std::string own = places.user + "/setup/scripts/own-script.sh";
    harness::write_file(own, "");
    const std::map<std::string, std::string> environment{{"XDG_CONFIG_HOME", places.user},
                                                         {"SETUP_DRY_RUN", "1"}};

    auto dry = box.run({"--dry-run"}, "1\n1 2\n", environment);

    EXPECT_EQ(dry.err, "");
    EXPECT_NE(dry.out.find("would run: bash " + own +
                           "\n(your own script: a dry run does not start it, so what it would "
                           "do is not previewed)\n"),
              std::string::npos)
        << dry.out;
    EXPECT_EQ(dry.lines(), Lines{"bash /dev/fd/3"});
    EXPECT_NE(dry.out.find("SETUP_DRY_RUN=1\n"), std::string::npos) << dry.out;

    box.forget_calls();
    auto real = box.run({}, "1\n1\n", environment);

    EXPECT_EQ(real.lines(), Lines{"bash " + own});
    EXPECT_NE(real.out.find("SETUP_DRY_RUN unset\n"), std::string::npos) << real.out;
    EXPECT_EQ(real.out.find("previewed"), std::string::npos) << real.out;
}

// An error names the file that was read, and a copy that cannot be read is
// reported, not passed over for the shipped one.
TEST(OwnCatalogues, ErrorsNameTheOwnCopy) {
    harness::Sandbox box;
    Places places(box);
    box.add_tools({"sudo", "apt"});
    write_main_menus(box, "Select and Install Programs\n");
    box.write_data("data/prompts/programs.txt", "shipped\n");
    const std::string own = places.user + "/setup/prompts/programs.txt";
    harness::write_file(own, "vim\n-rf\n");
    auto result = box.run({}, "1\n1\n", {{"XDG_CONFIG_HOME", places.user}});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.starts_with("setup: " + own + ":2:1: ")) << result.err;
    EXPECT_TRUE(result.calls.empty());

    fs::remove(own);
    fs::create_symlink(places.user + "/nowhere", own);
    auto dangling = box.run({}, "1\n1\n", {{"XDG_CONFIG_HOME", places.user}});
    EXPECT_EQ(dangling.status, 1);
    EXPECT_EQ(dangling.err, "setup: cannot read " + own + ": No such file or directory\n");
    EXPECT_TRUE(dangling.calls.empty());
}

// A copy that someone but root and the person could change, or a folder on
// the way from / down to it, could hold anything another user put there: it
// is passed over for the next place, with one line naming it and why.
TEST(OwnCatalogues, ACopySomeoneElseCouldChangeIsPassedOver) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    const auto other = harness::nobody();
    const std::string other_uid = std::to_string(other.uid);
    const std::string other_gid = std::to_string(other.gid);
    const std::string copy = "/setup/prompts/programs.txt";
    auto give_away = [&](const std::string& path) {
        ASSERT_EQ(lchown(path.c_str(), other.uid, other.gid), 0) << path;
    };
    auto link_to = [&](const std::string& top, const std::string& folder, mode_t mode) {
        harness::write_file(top + "/" + folder + "/programs.txt", folder + "\n");
        ASSERT_EQ(chmod((top + "/" + folder).c_str(), mode), 0);
        fs::create_directories(top + "/user/setup/prompts");
        fs::create_symlink(top + "/" + folder + "/programs.txt", top + "/user" + copy);
    };
    struct Case {
        const char* name;
        Lines copies;  // "user", "sys1", "sys2": which folders hold a programs.txt
        std::function<void(const std::string& top)> change;
        std::string installed;
        // The refusal, if any: whose copy, the path at fault below the top
        // folder, and why.
        std::string refused = "";
        std::string at_fault = "";
        std::string why = "";
    } cases[] = {
        {.name = "a system folder writable by everyone",
         .copies = {"sys1", "sys2"},
         .change = [](const std::string& top) { chmod((top + "/sys1").c_str(), 0777); },
         .installed = "sys2",
         .refused = "sys1",
         .at_fault = "sys1",
         .why = "is writable by other users"},
        {.name = "a folder in the middle writable by its group",
         .copies = {"sys1", "sys2"},
         .change =
             [&](const std::string& top) {
                 const std::string middle = top + "/sys1/setup/prompts";
                 ASSERT_EQ(chown(middle.c_str(), 0, other.gid), 0);
                 chmod(middle.c_str(), 0775);
             },
         .installed = "sys2",
         .refused = "sys1",
         .at_fault = "sys1/setup/prompts",
         .why = "is writable by its group (gid " + other_gid + ")"},
        {.name = "a folder of another user's",
         .copies = {"user", "sys1"},
         .change = [&](const std::string& top) { give_away(top + "/user/setup"); },
         .installed = "sys1",
         .refused = "user",
         .at_fault = "user/setup",
         .why = "is owned by another user (uid " + other_uid + ")"},
        {.name = "a copy of another user's",
         .copies = {"user", "sys1"},
         .change = [&](const std::string& top) { give_away(top + "/user" + copy); },
         .installed = "sys1",
         .refused = "user",
         .at_fault = "user" + copy,
         .why = "is owned by another user (uid " + other_uid + ")"},
        {.name = "the last copy writable by everyone: the built-in file",
         .copies = {"sys1"},
         .change = [&](const std::string& top) { chmod((top + "/sys1" + copy).c_str(), 0666); },
         .installed = "shipped",
         .refused = "sys1",
         .at_fault = "sys1" + copy,
         .why = "is writable by other users"},
        {.name = "a link into a folder everyone may write",
         .copies = {"sys1"},
         .change = [&](const std::string& top) { link_to(top, "open", 0777); },
         .installed = "sys1",
         .refused = "user",
         .at_fault = "open",
         .why = "is writable by other users"},
        {.name = "a link to a safe copy is followed",
         .copies = {"sys1"},
         .change = [&](const std::string& top) { link_to(top, "kept", 0755); },
         .installed = "kept"},
        {.name = "root's sticky folder, as /tmp",
         .copies = {"sys1"},
         .change = [](const std::string& top) { chmod((top + "/sys1").c_str(), 01777); },
         .installed = "sys1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        harness::Sandbox box;
        const std::string top = box.top();
        box.add_tools({"sudo", "apt"});
        write_main_menus(box, "Select and Install Programs\n");
        const std::string installed =
            c.installed == "shipped" ? built_in_first_program(box) : c.installed;
        for (const auto& place : c.copies)
            harness::write_file(top + "/" + place + copy, place + "\n");
        c.change(top);

        auto result =
            box.run({}, "1\n1\n",
                    {{"XDG_CONFIG_HOME", top + "/user"},
                     {"XDG_CONFIG_DIRS", top + "/sys1:" + top + "/sys2:" + top + "/etc-xdg"}});

        EXPECT_EQ(result.lines(), Lines{"sudo apt install -y " + installed});
        std::string refusal;
        if (!c.refused.empty()) {
            refusal = "setup: not reading " + top + "/" + c.refused + copy + ": " + top + "/" +
                      c.at_fault + " " + c.why + "\n";
        }
        EXPECT_EQ(result.err, refusal);
    }
}

}  // namespace
