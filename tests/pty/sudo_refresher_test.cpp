// The refresher of sudo's credentials: started after the first sudo command
// that succeeded (a script's own sudo is asked for before it starts), never prompting, ending at
// sudo's first refusal and with the tool, kill -9 included. A one-second interval stands in for the
// minute.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "process.h"

namespace {

using namespace std::chrono_literals;

// Numbered lines on the terminal, answered by typing.
const std::map<std::string, std::string> fast{{"SETUP_SUDO_REFRESH_SECONDS", "1"},
                                              {"TERM", "dumb"}};

int refreshes(const harness::Sandbox& box) {
    int count = 0;
    for (const auto& call : box.calls())
        count += call.line() == "sudo -n -v" ? 1 : 0;
    return count;
}

bool wait_for_refreshes(const harness::Sandbox& box, int wanted) {
    for (int i = 0; i < 100 && refreshes(box) < wanted; ++i)
        std::this_thread::sleep_for(50ms);
    return refreshes(box) >= wanted;
}

// Whether `pid` is gone: no process, or one that has ended and waits to be reaped.
bool gone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pid_text, name, state;
    if (!(stat >> pid_text >> name >> state)) return true;
    return state == "Z" || state == "X";
}

// A Fedora whose sudo notes who started it: the tool for the upgrade, the
// refresher after it.
void lay_out_fedora(const harness::Sandbox& box) {
    box.add_tools({"dnf", "sudo"});
    box.write_data("data/prompts/fedora.txt", "Update System\n");
    box.on_call("sudo", "parent " + box.work() + "/sudo-parents\n");
}

pid_t last_parent(const harness::Sandbox& box) {
    std::ifstream parents(box.work() + "/sudo-parents");
    pid_t pid = -1;
    for (pid_t read_pid = 0; parents >> read_pid;)
        pid = read_pid;
    return pid;
}

TEST(SudoRefresher, RefreshesWithoutPromptingAndDiesWithTheToolUnderKill9) {
    harness::Sandbox box;
    lay_out_fedora(box);
    harness::TerminalProcess tool(box.unprivileged_command({}, fast), 24, 80);
    ASSERT_TRUE(tool.wait_for("Main Menu"));
    tool.send("1\r");
    ASSERT_TRUE(tool.wait_for("Main Menu"));

    ASSERT_TRUE(wait_for_refreshes(box, 2)) << testing::PrintToString(box.calls().size());
    EXPECT_EQ(box.calls().front().line(), "sudo dnf upgrade -y");
    pid_t refresher = last_parent(box);
    ASSERT_GT(refresher, 1);
    EXPECT_FALSE(gone(refresher));
    // It holds no terminal and is not in the group that gets the terminal's keys.
    char target[256] = {};
    ASSERT_GT(readlink(("/proc/" + std::to_string(refresher) + "/fd/0").c_str(), target,
                       sizeof target - 1),
              0);
    EXPECT_EQ(std::string(target), "/dev/null");
    EXPECT_EQ(getpgid(refresher), refresher);

    tool.signal_program(SIGKILL);
    EXPECT_EQ(tool.wait_exit(), 128 + SIGKILL);
    for (int i = 0; i < 100 && !gone(refresher); ++i)
        std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(gone(refresher));
    int after_death = refreshes(box);
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(refreshes(box), after_death);
}

TEST(SudoRefresher, StopsAtTheFirstRefusal) {
    harness::Sandbox box;
    lay_out_fedora(box);
    box.on_call("sudo", "exit 1\n", 2);
    harness::TerminalProcess tool(box.unprivileged_command({}, fast), 24, 80);
    ASSERT_TRUE(tool.wait_for("Main Menu"));
    tool.send("1\r");
    ASSERT_TRUE(tool.wait_for("Main Menu"));

    ASSERT_TRUE(wait_for_refreshes(box, 1));
    std::this_thread::sleep_for(2500ms);
    EXPECT_EQ(refreshes(box), 1);
    tool.send("2\r");
    EXPECT_EQ(tool.wait_exit(), 0);
}

// A script runs sudo itself, maybe after a long download: sudo is asked for
// before it starts and kept fresh while it runs, so that a rollback at its end
// is not refused for a password prompt that timed out.
TEST(SudoRefresher, KeepsSudoFreshWhileAScriptRuns) {
    harness::Sandbox box;
    box.add_tools({"dnf", "sudo", "bash"});
    box.write_data("data/prompts/fedora.txt", "Install Programs not Included in Distro repos\n");
    box.write_data("data/prompts/third-party.txt", "docker\n");
    box.on_call("bash", "waitkey\n");
    harness::TerminalProcess tool(box.unprivileged_command({}, fast), 24, 80);
    ASSERT_TRUE(tool.wait_for("Main Menu"));
    tool.send("1\r");
    ASSERT_TRUE(tool.wait_for("Select programs"));
    tool.send("1\r");

    EXPECT_TRUE(wait_for_refreshes(box, 2));
    tool.send("\r");
    EXPECT_EQ(tool.wait_exit(), 0);
    auto calls = box.calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].line(), "sudo -v");
    EXPECT_EQ(calls[1].line(), "bash /dev/fd/3");
}

// Not after a sudo command that failed, and not for root, who needs no sudo.
TEST(SudoRefresher, NotStartedAfterAFailureOrForRoot) {
    for (bool as_root : {false, true}) {
        if (as_root && geteuid() != 0) continue;
        harness::Sandbox box;
        lay_out_fedora(box);
        if (!as_root) box.on_call("sudo", "exit 1\n", 1);
        auto command = as_root ? box.command("", {}, fast) : box.unprivileged_command({}, fast);
        harness::TerminalProcess tool(command, 24, 80);
        ASSERT_TRUE(tool.wait_for("Main Menu"));
        tool.send("1\r");
        ASSERT_TRUE(tool.wait_for("Main Menu"));

        std::this_thread::sleep_for(2500ms);
        EXPECT_EQ(refreshes(box), 0) << (as_root ? "root" : "failed sudo");
        tool.send("2\r");
        EXPECT_EQ(tool.wait_exit(), 0);
    }
}

}  // namespace
