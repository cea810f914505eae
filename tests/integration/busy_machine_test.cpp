// The machine while something else holds it: a package database held by
// another tool or left locked, and root choosing the AUR. The lock files and
// the processes are fixtures under the sandbox's system root.

#include <gtest/gtest.h>

#include "cases.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "action_support.h"
#include "actions/family/addresses.h"
#include "harness.h"

namespace {
using actions_test::count_of;
using actions_test::main_menus;
using actions_test::write_main_menus;
using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

// ---- A held package database --------------------------------------------

const std::string stale_message =
    "setup: /var/lib/pacman/db.lck is left from an interrupted pacman run (no program has it "
    "open): remove it with \"sudo rm /var/lib/pacman/db.lck\" and try again\n";

TEST(StaleLock, PacmansLockWithoutPacmanStopsTheActionAndSaysHowToRemoveIt) {
    struct Case {
        const char* entry;
        std::string answers;
        std::vector<std::string> tools;
        Lines ran;
    };
    for (const auto& [entry, answers, tools, ran] :
         // The question of what the install pulls in takes no lock.
         {Case{"Select and Install Programs",
               "1\n1\n",
               {"pacman", "sudo"},
               {"pacman -Sp --print-format %n vim"}},
          // The whole action waits for the lock to be removed: "try again"
          // then updates both.
          Case{"Update System", "1\n2\n", {"pacman", "sudo", "flatpak"}, {}},
          Case{"Update System", "1\n2\n", {"pacman", "sudo", "yay"}, {}},
          Case{"Drivers", "1\n1\n2\n", {"pacman", "sudo"}, {}},
          Case{"Install Programs from AUR", "1\n1\n2\n", {"pacman", "sudo", "yay"}, {}}}) {
        harness::Sandbox box;
        box.add_tools(tools);
        box.write_system_file("var/lib/pacman/db.lck", "");
        box.write_system_file("proc/1/comm", "systemd\n");
        write_main_menus(box, std::string(entry) + "\n");
        box.write_data("data/prompts/programs.txt", "vim\n");
        box.write_data("data/prompts/aur.txt", "paru-bin\n");

        auto result = box.run_unprivileged({}, answers);

        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.lines(), ran) << entry;
        EXPECT_EQ(result.err, stale_message) << entry;
    }
}

// A step not started for the lock holds back the rest of its action: what
// would build on it (the clone and the build of yay, Flathub and the apps
// once flatpak is in) is not started either, in a dry run neither.
TEST(StaleLock, HoldsBackTheLaterStepsOfTheAction) {
    struct Case {
        const char* name;
        Lines arguments;
        std::string answers;
        int status;
    };
    const Case cases[] = {
        {"yay's bootstrap", {}, "1\n1\n1\n3\n", 0},
        {"yay's bootstrap, dry run", {"-n"}, "1\n1\n1\n3\n", 0},
        {"flatpak from the menu", {}, "2\n1\n3\n", 0},
        {"flatpak from the menu, dry run", {"-n"}, "2\n1\n3\n", 0},
        {"install --flatpak", {"install", "--flatpak", "org.a.B"}, "y\n", 1},
        {"install --flatpak, dry run", {"-n", "install", "--flatpak", "org.a.B"}, "y\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        harness::Sandbox box;
        box.add_tools({"pacman", "sudo", "git", "makepkg"});
        box.on_call("git", "mkdir yay\n");
        box.on_call("sudo", "provide flatpak\n");
        box.write_system_file("var/lib/pacman/db.lck", "");
        box.write_system_file("proc/1/comm", "systemd\n");
        write_main_menus(box, "Install Programs from AUR\nSelect and Install Flatpak Apps\n");
        box.write_data("data/prompts/aur.txt", "paru-bin\n");

        auto result = box.run_unprivileged(c.arguments, c.answers);

        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_EQ(result.lines(), Lines{});
        EXPECT_EQ(result.err, stale_message);
        for (const char* held : {"git clone", "would enter", "makepkg", "remote-add",
                                 "flatpak install", "would be installed", "Failed"}) {
            EXPECT_EQ(result.out.find(held), std::string::npos) << held << " in " << result.out;
        }
    }
}

// Whether pacman's lock is held is told by who has it open, which /proc shows
// only in part to an ordinary user: a holder it cannot see may be there.
TEST(StaleLock, IsNotCalledSoWhereNotEveryProcessCanBeSeen) {
    harness::Sandbox box;
    box.add_tools({"pacman", "sudo"});
    box.write_system_file("var/lib/pacman/db.lck", "");
    box.write_system_file("proc/1/comm", "systemd\n");
    box.write_system_file("proc/2/comm", "packagekitd\n");
    std::filesystem::create_directories(box.system() + "/proc/2/fd");
    std::filesystem::permissions(box.system() + "/proc/2/fd", std::filesystem::perms::none);
    write_main_menus(box, "Select and Install Programs\n");
    box.write_data("data/prompts/programs.txt", "vim\n");

    auto result = box.run_unprivileged({}, "1\n1\n");

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.lines(), Lines{"pacman -Sp --print-format %n vim"});
    EXPECT_EQ(result.err,
              "setup: /var/lib/pacman/db.lck may be in use (not every program's open files could "
              "be read): see which program has it open with \"sudo fuser -v "
              "/var/lib/pacman/db.lck\", and try again when it is done\n");
}

// Opening a FIFO for reading waits for a writer; a link may lead to one. A
// lock file that is not a regular file is looked at without being opened.
TEST(StaleLock, ALockThatIsNoRegularFileNeverHoldsTheToolUp) {
    struct Case {
        const char* name;
        std::vector<std::string> tools;
        std::string lock;   // below the system root
        bool link = false;  // a link to a FIFO, else the FIFO itself
        std::vector<std::string> arguments = {"install", "--system", "vim"};
        Lines calls;
        std::string err{};
    };
    const Case cases[] = {
        {.name = "rpm's lock a FIFO",
         .tools = {"dnf", "sudo"},
         .lock = "var/lib/rpm/.rpm.lock",
         .calls = {"sudo dnf install -y vim"}},
        {.name = "rpm's lock a link to a FIFO",
         .tools = {"dnf", "sudo"},
         .lock = "var/lib/rpm/.rpm.lock",
         .link = true,
         .calls = {"sudo dnf install -y vim"}},
        {.name = "pacman's lock a FIFO no one has open",
         .tools = {"pacman", "sudo"},
         .lock = "var/lib/pacman/db.lck",
         .calls = {"pacman -Sp --print-format %n vim"},
         .err = stale_message},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        harness::Sandbox box;
        box.add_tools(c.tools);
        box.write_system_file("proc/1/comm", "systemd\n");
        const std::string lock = box.system() + "/" + c.lock;
        std::filesystem::create_directories(std::filesystem::path(lock).parent_path());
        const std::string fifo = c.link ? box.top() + "/fifo" : lock;
        ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
        if (c.link) std::filesystem::create_symlink(fifo, lock);

        auto result = box.run(c.arguments);

        EXPECT_EQ(result.lines(), c.calls);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.status, c.err.empty() ? 0 : 1);
    }
}

// Debian has no lock of the tool's: apt waits by itself.
TEST(StaleLock, IsNoneOfDebiansBusiness) {
    harness::Sandbox box;
    box.add_tools({"apt", "sudo"});
    box.write_system_file("var/lib/pacman/db.lck", "");
    box.write_system_file("var/lib/dpkg/lock-frontend", "");

    write_main_menus(box, "Select and Install Programs\n");
    box.write_data("data/prompts/programs.txt", "vim\n");
    auto menu = box.run({}, "1\n1\n");

    EXPECT_EQ(menu.status, 0) << menu.err;
    EXPECT_EQ(menu.lines().back(), "sudo apt install -y vim");
    EXPECT_EQ(menu.err, "");
}

// A process of the test named `name` that holds the lock until it has slept
// `hold`, then lets go: by removing `lock_file`, which it holds open, as
// pacman's library does, or by ending (which drops its record lock on
// `record_file`).
pid_t start_holder(const std::string& name, const std::string& record_file,
                   const std::string& lock_file, std::chrono::milliseconds hold) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        prctl(PR_SET_NAME, name.c_str());
        if (!record_file.empty()) {
            int fd = open(record_file.c_str(), O_RDWR | O_CREAT, 0644);
            struct flock whole {};
            whole.l_type = F_WRLCK;
            whole.l_whence = SEEK_SET;
            if (fd < 0 || fcntl(fd, F_SETLK, &whole) != 0) _exit(1);
        }
        if (!lock_file.empty() && open(lock_file.c_str(), O_RDONLY) < 0) _exit(1);
        if (write(ready[1], "x", 1) != 1) _exit(1);
        std::this_thread::sleep_for(hold);
        if (!lock_file.empty()) unlink(lock_file.c_str());
        _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    if (read(ready[0], &byte, 1) != 1) pid = -1;
    close(ready[0]);
    return pid;
}

// The time the summary of `out` gives, as in "..., in 1.6 s.": none where no
// line gives one in seconds.
std::optional<double> summary_seconds(const std::string& out) {
    static const std::regex time(R"(\nSummary: .*, in ([0-9]+\.[0-9]) s\.\n)");
    std::smatch found;
    if (!std::regex_search(out, found, time)) return std::nullopt;
    return std::stod(found[1]);
}

// Ends the holder if the test did not wait it out.
struct Reaper {
    pid_t pid;
    ~Reaper() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// The fields of a HeldCase after its label, apart so that a row can name
// them: HeldCase{"label", {.tools = ...}}.
struct HeldFields {
    std::vector<std::string> tools;
    const char* holder;
    const char* lock;                    // under the system root
    bool record_lock;                    // else the file's presence
    std::vector<std::string> arguments;  // none: the main menu, answered by "1\n1\n"
    const char* expected;
    // As an ordinary user, who cannot see root's open files: a running
    // pacman is taken for the holder.
    bool as_user = false;
};

struct HeldCase : harness::Labelled, HeldFields {};

class HeldLock : public testing::TestWithParam<HeldCase> {};

TEST_P(HeldLock, WaitsNamingTheHolderThenGoesOn) {
    const auto& param = GetParam();
    harness::Sandbox box;
    box.add_tools(param.tools);
    write_main_menus(box, "Select and Install Programs\n");
    box.write_data("data/prompts/programs.txt", "vim\n");
    // The real processes, seen through the system root.
    std::filesystem::create_symlink("/proc", box.system() + "/proc");
    const std::string lock = box.system() + param.lock;
    box.write_system_file(std::string(param.lock).substr(1), "");
    Reaper holder{start_holder(param.holder, param.record_lock ? lock : "",
                               param.record_lock ? "" : lock, 1500ms)};
    ASSERT_GT(holder.pid, 0);

    auto started = std::chrono::steady_clock::now();
    const std::string answers = param.arguments.empty() ? "1\n1\n" : "";
    auto result = param.as_user ? box.run_unprivileged(param.arguments, answers)
                                : box.run(param.arguments, answers);
    auto waited = std::chrono::steady_clock::now() - started;

    EXPECT_EQ(result.status, 0) << result.err;
    if (param.as_user) {
        // A user cannot read the open files of every process, so any running
        // pacman counts as the holder: a parallel test's may be named first.
        EXPECT_NE(result.out.find("Waiting for pacman (pid "), std::string::npos) << result.out;
    } else {
        EXPECT_EQ(count_of(result.out, "Waiting for " + std::string(param.holder) + " (pid " +
                                           std::to_string(holder.pid) + ") to release " +
                                           param.lock + "...\n"),
                  1)
            << result.out;
    }
    // The question of what the install pulls in takes no lock: it may come
    // before the wait.
    auto lines = result.lines();
    std::erase_if(lines, [](const std::string& line) { return line.starts_with("pacman -Sp "); });
    EXPECT_EQ(lines, Lines{param.expected});
    EXPECT_GE(waited, 1s);
    // The summary gives the time the run took, the wait included, not the
    // time its commands took.
    EXPECT_GE(summary_seconds(result.out).value_or(0), 1.0) << result.out;
}

INSTANTIATE_TEST_SUITE_P(Holders, HeldLock,
                         testing::Values(HeldCase{"pacman",
                                                  {.tools = {"pacman", "sudo"},
                                                   .holder = "pacman",
                                                   .lock = "/var/lib/pacman/db.lck",
                                                   .record_lock = false,
                                                   .arguments = {},
                                                   .expected = "sudo pacman -S --noconfirm vim"}},
                                         HeldCase{"pacman_as_a_user",
                                                  {.tools = {"pacman", "sudo"},
                                                   .holder = "pacman",
                                                   .lock = "/var/lib/pacman/db.lck",
                                                   .record_lock = false,
                                                   .arguments = {"install", "--system", "vim"},
                                                   .expected = "sudo pacman -S --noconfirm vim",
                                                   .as_user = true}},
                                         HeldCase{"packagekitd_pacman",
                                                  {.tools = {"pacman", "sudo"},
                                                   .holder = "packagekitd",
                                                   .lock = "/var/lib/pacman/db.lck",
                                                   .record_lock = false,
                                                   .arguments = {"install", "--system", "vim"},
                                                   .expected = "sudo pacman -S --noconfirm vim"}},
                                         HeldCase{"dnf",
                                                  {.tools = {"dnf", "sudo"},
                                                   .holder = "dnf",
                                                   .lock = "/var/lib/rpm/.rpm.lock",
                                                   .record_lock = true,
                                                   .arguments = {"install", "--system", "vim"},
                                                   .expected = "sudo dnf install -y vim"}},
                                         HeldCase{
                                             "packagekitd",
                                             {.tools = {"dnf", "sudo"},
                                              .holder = "packagekitd",
                                              .lock = "/var/lib/rpm/.rpm.lock",
                                              .record_lock = true,
                                              .arguments = {"install", "--drivers", "amd"},
                                              .expected = "sudo dnf install mesa-dri-drivers"}}),
                         harness::CaseName());

// apply asks its questions while the lock is held (they only read), then
// waits for it before its one transaction. A record lock, which names its
// holder, so that no other test's holder is taken for this one's.
TEST(HeldLockWait, ApplyWaitsBeforeItsTransaction) {
    harness::Sandbox box;
    box.add_tools({"dnf", "rpm", "sudo"});
    box.on_call("dnf", "print vim \n");
    harness::write_file(box.work() + "/lists/programs.txt", "vim\n");
    std::filesystem::create_symlink("/proc", box.system() + "/proc");
    const std::string lock = box.system() + "/var/lib/rpm/.rpm.lock";
    box.write_system_file("var/lib/rpm/.rpm.lock", "");
    Reaper holder{start_holder("dnf", lock, "", 1500ms)};
    ASSERT_GT(holder.pid, 0);

    auto started = std::chrono::steady_clock::now();
    auto result = box.run({"apply", "lists"});
    auto waited = std::chrono::steady_clock::now() - started;

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(count_of(result.out, "Waiting for dnf (pid " + std::to_string(holder.pid) +
                                       ") to release /var/lib/rpm/.rpm.lock...\n"),
              1)
        << result.out;
    EXPECT_EQ(result.lines(),
              (Lines{"rpm -qa --qf %{NAME}\\n", "dnf repoquery --queryformat %{name}  vim",
                     "sudo dnf install -y vim"}));
    EXPECT_GE(waited, 1s);
    // As the summary of every other run.
    EXPECT_GE(summary_seconds(result.out).value_or(0), 1.0) << result.out;
}

// Installing flatpak itself for `install --flatpak` waits for the package
// database like every other install.
TEST(HeldLockWait, FlatpakItselfWaitsOnTheCommandLine) {
    harness::Sandbox box;
    box.add_tools({"pacman", "sudo"});
    box.on_call("sudo", "provide flatpak\n");
    std::filesystem::create_symlink("/proc", box.system() + "/proc");
    const std::string lock = box.system() + "/var/lib/pacman/db.lck";
    box.write_system_file("var/lib/pacman/db.lck", "");
    Reaper holder{start_holder("pacman", "", lock, 1500ms)};
    ASSERT_GT(holder.pid, 0);

    auto result = box.run({"install", "--flatpak", "org.a.B"}, "y\n");

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(count_of(result.out, "Waiting for pacman (pid " + std::to_string(holder.pid) +
                                       ") to release /var/lib/pacman/db.lck...\n"),
              1)
        << result.out;
    EXPECT_EQ(result.lines(),
              (Lines{"sudo pacman -S --noconfirm flatpak", actions_test::flathub_remote_add,
                     "flatpak install flathub org.a.B -y"}));
}

// Ctrl-C while waiting ends the run as at a prompt, the terminal as it was.
TEST(HeldLockWait, EndsAtCtrlC) {
    harness::Sandbox box;
    box.add_tools({"dnf", "sudo"});
    std::filesystem::create_symlink("/proc", box.system() + "/proc");
    box.write_system_file("var/lib/rpm/.rpm.lock", "");
    Reaper holder{start_holder("dnf", box.system() + "/var/lib/rpm/.rpm.lock", "", 60s)};
    ASSERT_GT(holder.pid, 0);

    harness::TerminalProcess tool(box.command("", {"install", "--system", "vim"}, {}), 24, 80);
    ASSERT_TRUE(tool.wait_for("Waiting for dnf (pid " + std::to_string(holder.pid) +
                              ") to release /var/lib/rpm/.rpm.lock..."));
    tool.send("\x03");

    EXPECT_TRUE(tool.wait_for("setup: interrupted")) << tool.output();
    EXPECT_EQ(tool.wait_exit(), 130);
    EXPECT_EQ(box.calls().size(), 0u);
    auto now = tool.modes();
    EXPECT_EQ(now.c_lflag, tool.modes_before().c_lflag);
}

// ---- Root and the AUR ---------------------------------------------------

TEST(RootAndTheAur, RunsNothingOfTheAction) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root";
    for (bool yay_there : {true, false}) {
        harness::Sandbox box;
        box.add_tools(yay_there ? Lines{"pacman", "sudo", "git", "makepkg", "yay"}
                                : Lines{"pacman", "sudo", "git", "makepkg"});
        write_main_menus(box, "Install Programs from AUR\n");
        box.write_data("data/prompts/aur.txt", "paru-bin\n");

        auto result = box.run({}, "1\n2\n");

        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.lines(), Lines{});
        // Refused at once: no list to mark first.
        EXPECT_NE(result.out.find("? Main Menu\n  1) Install Programs from AUR\n  2) Exit\n"
                                  "The AUR is not installed as root: run setup as your own "
                                  "user.\n? Main Menu\n"),
                  std::string::npos)
            << result.out;
        EXPECT_EQ(result.out.find("Select programs to install from AUR"), std::string::npos);
        EXPECT_EQ(result.out.find("Yay is not installed"), std::string::npos);
    }
}

}  // namespace
