// `setup apply FOLDER` runs as root: a list it reads must be one that no one
// but root and the person running could have changed, else another user's
// text (or a link to root's secrets) would become the words of root's
// commands. A refused list is named with why, nothing of it is used, the
// other lists go on and the run ends with status 1.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "action_support.h"
#include "actions/family/addresses.h"
#include "harness.h"

namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

const std::string secret = "root:$y$j9T$not-for-alice";

TEST(ApplySafeLists, AListSomeoneElseCouldChangeIsNotUsed) {
    const bool root = geteuid() == 0;
    const auto other = harness::nobody();
    const std::string uid = std::to_string(other.uid);
    struct Case {
        const char* name;
        bool needs_root = false;
        // Changes the lists folder "lists" of the working folder, which holds
        // a good programs.txt and flatpaks.txt; `top` holds the secret.
        std::function<void(const std::string& lists, const std::string& top)> change;
        Lines refused;  // "FILE: WHY", LISTS in WHY standing for the lists' real folder
        bool apps_installed;
    } cases[] = {
        {.name = "programs.txt a link to root's secret",
         .change =
             [](const std::string& lists, const std::string& top) {
                 fs::remove(lists + "/programs.txt");
                 fs::create_symlink(top + "/shadow", lists + "/programs.txt");
             },
         .refused = {"programs.txt: LISTS/programs.txt is a link"},
         .apps_installed = true},
        {.name = "programs.txt another user's",
         .needs_root = true,
         .change =
             [&](const std::string& lists, const std::string&) {
                 ASSERT_EQ(chown((lists + "/programs.txt").c_str(), other.uid, other.gid), 0);
             },
         .refused = {"programs.txt: LISTS/programs.txt is owned by another user (uid " + uid + ")"},
         .apps_installed = true},
        {.name = "programs.txt writable by its group",
         .change =
             [](const std::string& lists, const std::string&) {
                 ASSERT_EQ(chmod((lists + "/programs.txt").c_str(), 0664), 0);
             },
         .refused = {"programs.txt: LISTS/programs.txt is writable by its group (gid " +
                     std::to_string(getegid()) + ")"},
         .apps_installed = true},
        {.name = "programs.txt writable by others",
         .change =
             [](const std::string& lists, const std::string&) {
                 ASSERT_EQ(chmod((lists + "/programs.txt").c_str(), 0646), 0);
             },
         .refused = {"programs.txt: LISTS/programs.txt is writable by other users"},
         .apps_installed = true},
        {.name = "the folder another user's",
         .needs_root = true,
         .change =
             [&](const std::string& lists, const std::string&) {
                 ASSERT_EQ(chown(lists.c_str(), other.uid, other.gid), 0);
             },
         .refused = {"programs.txt: LISTS is owned by another user (uid " + uid + ")",
                     "flatpaks.txt: LISTS is owned by another user (uid " + uid + ")"},
         .apps_installed = false},
        {.name = "the folder writable by others",
         .change = [](const std::string& lists,
                      const std::string&) { ASSERT_EQ(chmod(lists.c_str(), 0777), 0); },
         .refused = {"programs.txt: LISTS is writable by other users",
                     "flatpaks.txt: LISTS is writable by other users"},
         .apps_installed = false},
        // A link to the folder is checked where it leads.
        {.name = "the folder a link to another user's",
         .needs_root = true,
         .change =
             [&](const std::string& lists, const std::string& top) {
                 fs::rename(lists, top + "/others");
                 fs::create_symlink(top + "/others", lists);
                 ASSERT_EQ(chown((top + "/others").c_str(), other.uid, other.gid), 0);
             },
         .refused = {"programs.txt: LISTS is owned by another user (uid " + uid + ")",
                     "flatpaks.txt: LISTS is owned by another user (uid " + uid + ")"},
         .apps_installed = false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needs_root && !root) continue;
        harness::Sandbox box;
        box.add_tools({"apt", "dpkg-query", "apt-cache", "sudo", "flatpak"});
        box.on_call("flatpak", "print org.a.B\n", 3);
        harness::write_file(box.top() + "/shadow", secret + ":19000:0:99999:7:::\n");
        ASSERT_EQ(chmod((box.top() + "/shadow").c_str(), 0600), 0);
        const std::string lists = box.work() + "/lists";
        harness::write_file(lists + "/programs.txt", "hello\n");
        harness::write_file(lists + "/flatpaks.txt", "{'org.a.B': 'B'}\n");
        ASSERT_EQ(chmod(lists.c_str(), 0755), 0);
        c.change(lists, box.top());
        const std::string real = fs::canonical(lists).string();

        auto result = box.run({"apply", "lists"});

        std::string err;
        for (auto line : c.refused) {
            line.replace(line.find("LISTS"), 5, real);
            err += "setup: not reading lists/" + line + "\n";
        }
        EXPECT_EQ(result.err, err);
        EXPECT_EQ(result.status, 1);
        Lines apps;
        if (c.apps_installed) {
            apps = {"flatpak list --app --columns=application", actions_test::flathub_remote_add,
                    "flatpak remote-ls flathub --app --columns=application",
                    "flatpak install flathub org.a.B -y"};
        }
        EXPECT_EQ(result.lines(), apps);
        for (const auto& line : result.lines())
            EXPECT_EQ(line.find("not-for-alice"), std::string::npos) << line;
        EXPECT_EQ(result.out.find("not-for-alice"), std::string::npos) << result.out;
    }
}

// A list of the person's own, reached through a link to the folder that
// holds it, is read as it always was.
TEST(ApplySafeLists, ALinkToASafeFolderIsFollowed) {
    harness::Sandbox box;
    box.add_tools({"apt", "dpkg-query", "apt-cache", "sudo"});
    box.on_call("apt-cache", "print hello:\nprint   Candidate: 1\n");
    harness::write_file(box.top() + "/kept/programs.txt", "hello\n");
    ASSERT_EQ(chmod((box.top() + "/kept").c_str(), 0755), 0);
    fs::create_symlink(box.top() + "/kept", box.work() + "/lists");

    auto result = box.run({"apply", "lists"});

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.lines().back(), "sudo apt install -y hello");
}

}  // namespace
