// setup.run: unpacks beside nothing of the user's, runs the tool where the user
// stands with the user's arguments, passes its ending on, and leaves nothing
// behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "harness.h"
#include "packaging_support.h"
#include "single_file_support.h"

namespace fs = std::filesystem;

namespace {

using harness::Sandbox;
using harness::TempFolder;
using single_file::Lines;
using single_file::pack_script;
using single_file::pack_with_data;
using single_file::PrivateTmp;
using single_file::script_run;

// Polls `done` for up to `seconds`.
template <typename Condition>
bool eventually(Condition done, int seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST(SingleFile, InstallRunsWhereTheUserStandsWithTheArgumentsUntouched) {
    Sandbox box;
    box.add_tools({"sudo"});
    PrivateTmp tmp;
    auto result = box.run_as(SETUP_RUN_FILE,
                             {"install", "--system", "vim", "two words", "$(touch x);y", "-y", ""},
                             "", tmp.environment());
    EXPECT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(result.calls.size(), 1u);
    EXPECT_EQ(result.calls[0].name, "sudo");
    EXPECT_EQ(result.calls[0].args,
              (Lines{"dnf", "install", "-y", "vim", "two words", "$(touch x);y", "-y", ""}));
    EXPECT_EQ(result.calls[0].cwd, box.work());
    EXPECT_EQ(tmp.leftovers(), Lines{});
}

TEST(SingleFile, EndsAsTheToolItselfEnds) {
    struct Case {
        const char* name;
        Lines arguments;
        const char* sudo_directives;
        int expected_status;
    };
    const Case cases[] = {
        {"failing install command", {"install", "--system", "vim"}, "exit 3\n", -1},
        {"end of input at the flatpak question", {"install", "--flatpak", "app.Id"}, "", 1},
        {"usage message", {"install", "--drivers"}, "", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box;
        box.add_tools({"sudo"});
        box.on_call("sudo", c.sudo_directives);
        auto direct = box.run(c.arguments);
        PrivateTmp tmp;
        auto packaged = box.run_as(SETUP_RUN_FILE, c.arguments, "", tmp.environment());
        if (c.expected_status >= 0) {
            EXPECT_EQ(direct.status, c.expected_status);
        }
        EXPECT_EQ(packaged.status, direct.status);
        EXPECT_EQ(packaged.out, direct.out);
        EXPECT_EQ(packaged.err, direct.err);
        EXPECT_EQ(tmp.leftovers(), Lines{});
    }
}

TEST(SingleFile, CarriesTheCataloguesOfTheSourceTree) {
    // The unpacked folder is gone after the run, so the shipped catalogues are
    // compared by what the tool shows from them: each family's main menu, next
    // to the build folder's binary, which reads the source tree's data/.
    for (const char* family_tool : {"pacman", "apt", "dnf"}) {
        SCOPED_TRACE(family_tool);
        Sandbox box;
        box.add_tools({family_tool});
        auto source_tree = box.run_as(SETUP_BUILD_DIR "/setup", {});
        PrivateTmp tmp;
        auto packaged = box.run_as(SETUP_RUN_FILE, {}, "", tmp.environment());
        EXPECT_NE(packaged.out.find("? Main Menu"), std::string::npos) << packaged.err;
        EXPECT_EQ(packaged.out, source_tree.out);
        EXPECT_EQ(packaged.status, source_tree.status);
    }
}

TEST(SingleFile, TheUnpackedFolderIsTheDataRootAndGoesAwayAfterwards) {
    TempFolder folder;
    auto package = pack_with_data(folder, {{"prompts/arch.txt", "Drivers\n"}});
    Sandbox box;
    PrivateTmp tmp;

    box.add_tools({"pacman"});
    auto shown = box.run_as(package, {}, "2\n", tmp.environment());
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, "Arch-like machine (pacman)\n? Main Menu\n  1) Drivers\n  2) Exit\n");

    // A catalogue missing from the package is reported under the unpacked folder.
    box.add_tools({"apt"});
    fs::remove(box.stubs() + "/pacman");
    auto missing = box.run_as(package, {}, "", tmp.environment());
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find(tmp.path() + "/setup.run."), std::string::npos) << missing.err;
    EXPECT_NE(missing.err.find("/data/prompts/debian.txt"), std::string::npos) << missing.err;
    EXPECT_EQ(tmp.leftovers(), Lines{});
}

TEST(SingleFile, CleansUpAfterAnInterrupt) {
    // Ctrl-C reaches the whole foreground group: here it stops the first
    // package command, the tool goes on with the second, and the package waits
    // for the tool before it cleans up.
    {
        TempFolder folder;
        auto package =
            pack_with_data(folder, {{"prompts/arch.txt", "Select and Install Programs\n"},
                                    {"prompts/programs.txt", "first\nsecond\n"}});
        Sandbox box;
        box.add_tools({"pacman", "sudo"});
        box.on_call("sudo", "interrupt\n", 1);
        PrivateTmp tmp;
        auto result = box.run_as(package, {}, "1\n1 2\n", tmp.environment());
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.lines(),
                  (Lines{"sudo pacman -S --noconfirm first", "sudo pacman -S --noconfirm second"}));
        EXPECT_EQ(tmp.leftovers(), Lines{});
    }
    // A program that the interrupt ends, and one that a termination sent to
    // the package alone ends: either way the package reports it as a shell
    // would and removes the folder.
    struct Case {
        const char* name;
        const char* program;
        int expected_status;
    };
    const Case cases[] = {
        {"interrupt to the group", "#!/bin/sh\nkill -INT 0\nexit 7\n", 130},
        // Busy for a second or two, long enough for the package to pass the
        // termination on, short enough to fail fast when it does not.
        {"terminate the package",
         "#!/bin/sh\nkill -TERM $PPID\ni=0\nwhile [ $i -lt 1000000 ]; do i=$((i+1)); done\nexit "
         "9\n",
         143},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        harness::write_file(folder.path() + "/program", c.program, true);
        auto package = pack_with_data(folder, {}, folder.path() + "/program");
        Sandbox box;
        PrivateTmp tmp;
        auto result = box.run_as(package, {}, "", tmp.environment());
        EXPECT_EQ(result.status, c.expected_status) << result.err;
        EXPECT_EQ(tmp.leftovers(), Lines{});
    }
}

TEST(SingleFile, RemovesWhatItUnpackedThroughItsOwnHandleNeverThroughLinksOrNames) {
    // The program stands in for someone who, while the tool runs, links a
    // folder of the user's into the unpacked one, then renames the unpacked
    // folder away and puts one of their own under its name.
    TempFolder folder;
    std::string outside = folder.path() + "/outside";
    harness::write_file(outside + "/keep", "keep\n");
    auto package = pack_script(folder,
                               "set -e\n"
                               "for d in \"$TMPDIR\"/setup.run.*; do\n"
                               "  ln -s \"$OUTSIDE\" \"$d/data/outside\"\n"
                               "  mv \"$d\" \"$TMPDIR/moved\"\n"
                               "  mkdir \"$d\"\n"
                               "  echo decoy > \"$d/decoy\"\n"
                               "  echo \"${d##*/}\"\n"
                               "done\n");
    PrivateTmp tmp;
    auto result = harness::run_process(script_run(package, tmp, {"OUTSIDE=" + outside}));
    EXPECT_EQ(result.status, 0) << result.err;
    std::string swapped = result.out.substr(0, result.out.find('\n'));
    ASSERT_NE(swapped, "");
    // The moved folder is emptied where it now is; the one put in its place,
    // and the linked folder, are not touched.
    EXPECT_EQ(tmp.leftovers(), (Lines{"moved", swapped, swapped + "/decoy"}));
    EXPECT_EQ(harness::entries_under(outside), Lines{"keep"});
}

TEST(SingleFile, DiesOfTheSignalThatEndedTheTool) {
    // So that a calling script stops after Ctrl-C, as it does for the tool.
    struct Case {
        const char* name;
        const char* program;
        int signal;
        int status;
    };
    const Case cases[] = {
        {"interrupt", "kill -INT $$\n", SIGINT, 128 + SIGINT},
        {"hang-up", "kill -HUP $$\n", SIGHUP, 128 + SIGHUP},
        {"kill", "kill -KILL $$\n", SIGKILL, 128 + SIGKILL},
        {"status 130 of its own", "exit 130\n", 0, 130},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        auto package = pack_script(folder, c.program);
        PrivateTmp tmp;
        auto result = harness::run_process(script_run(package, tmp));
        EXPECT_EQ(result.signal, c.signal) << result.err;
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(tmp.leftovers(), Lines{});
    }
}

TEST(SingleFile, UnpacksWhateverTheUmask) {
    // Permission bits do not stop root, so as root the run drops to nobody.
    TempFolder folder;
    auto package = pack_with_data(folder, {{"prompts/arch.txt", "Drivers\n"}});
    harness::write_file(folder.path() + "/tools/pacman", "", true);
    std::string tmp = folder.path() + "/tmp";
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    harness::Invocation run{
        package, {package}, {"PATH=" + folder.path() + "/tools", "TMPDIR=" + tmp}, "", "", 0277};
    if (geteuid() == 0) {
        run.identity = harness::nobody();
        ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
        ASSERT_EQ(chmod((folder.path() + "/tools/pacman").c_str(), 0755), 0);
        ASSERT_EQ(chown(tmp.c_str(), run.identity->uid, run.identity->gid), 0);
    }
    auto result = harness::run_process(run, "2\n");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "Arch-like machine (pacman)\n? Main Menu\n  1) Drivers\n  2) Exit\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(harness::entries_under(tmp), Lines{});
}

pid_t read_pid(const std::string& path) {
    std::ifstream in(path);
    pid_t pid = 0;
    in >> pid;
    return in ? pid : 0;
}

TEST(SingleFile, TheToolDiesWithAKilledPackageAndTheNextStartClearsWhatWasLeft) {
    TempFolder folder;
    auto package = pack_script(folder,
                               "[ -n \"${PIDFILE:-}\" ] || exit 0\n"
                               "echo $$ > \"$PIDFILE.partial\"\n"
                               "mv \"$PIDFILE.partial\" \"$PIDFILE\"\n"
                               "exec sleep 30\n");
    PrivateTmp tmp;
    std::string pid_file = folder.path() + "/tool.pid";
    pid_t loader = harness::start_background(script_run(package, tmp, {"PIDFILE=" + pid_file}));
    bool started = eventually([&] { return read_pid(pid_file) > 0; }, 10);
    kill(loader, SIGKILL);
    waitpid(loader, nullptr, 0);
    ASSERT_TRUE(started) << "the program never started";
    pid_t tool = read_pid(pid_file);
    bool tool_ended = eventually([&] { return !packaging::is_running(tool); }, 5);
    if (!tool_ended) kill(tool, SIGKILL);
    EXPECT_TRUE(tool_ended) << "the program outlived its package";
    Lines abandoned = tmp.leftovers();
    ASSERT_NE(abandoned, Lines{}) << "a package killed outright cannot clean up after itself";

    // Neighbours the next start leaves alone. Folders are named
    // setup.run.<pid of the package>.<six characters>.
    std::string prefix = tmp.path() + "/setup.run.";
    std::string gone = std::to_string(loader);
    harness::write_file(prefix + std::to_string(getpid()) + ".Alive0/file", "its package runs\n");
    harness::write_file(prefix + gone + ".Locked/file",
                        "in use, as by a package in another process namespace\n");
    int lock = open((prefix + gone + ".Locked").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    std::string outside = folder.path() + "/outside";
    harness::write_file(outside + "/keep", "keep\n");
    fs::create_directory_symlink(outside, prefix + gone + ".Linked");
    harness::write_file(tmp.path() + "/unrelated/file", "not a package's\n");
    if (geteuid() == 0) {
        auto other = harness::nobody();
        harness::write_file(prefix + gone + ".Others/file", "another user's\n");
        ASSERT_EQ(chown((prefix + gone + ".Others").c_str(), other.uid, other.gid), 0);
    }
    Lines expected;
    for (const auto& path : tmp.leftovers()) {
        if (std::find(abandoned.begin(), abandoned.end(), path) == abandoned.end()) {
            expected.push_back(path);
        }
    }

    auto next = harness::run_process(script_run(package, tmp));
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(tmp.leftovers(), expected);
    EXPECT_EQ(harness::entries_under(outside), Lines{"keep"});
    close(lock);
}

TEST(SingleFile, HandsTheToolTheSignalDispositionsItWasGiven) {
    // An ignored SIGCHLD must not cost the package its tool's status; the
    // terminal keys reach the tool as the caller left them.
    TempFolder folder;
    auto package = pack_script(folder, "grep SigIgn /proc/self/status\nexit 7\n");
    struct Case {
        const char* name;
        std::vector<int> ignored;
        bool keys_ignored;
    };
    const Case cases[] = {
        {"nothing ignored", {}, false},
        {"child signals ignored", {SIGCHLD}, false},
        {"interrupt and quit ignored", {SIGINT, SIGQUIT}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateTmp tmp;
        auto run = script_run(package, tmp);
        run.ignored_signals = c.ignored;
        auto result = harness::run_process(run);
        EXPECT_EQ(result.status, 7) << result.err;
        unsigned long long ignored = 0;
        ASSERT_EQ(std::sscanf(result.out.c_str(), "SigIgn: %llx", &ignored), 1) << result.out;
        auto is_ignored = [&](int signal_number) {
            return ((ignored >> (signal_number - 1)) & 1) != 0;
        };
        EXPECT_EQ(is_ignored(SIGINT), c.keys_ignored);
        EXPECT_EQ(is_ignored(SIGQUIT), c.keys_ignored);
        EXPECT_FALSE(is_ignored(SIGCHLD));
        EXPECT_EQ(tmp.leftovers(), Lines{});
    }
}

}  // namespace
