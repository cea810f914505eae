// The history of what runs installed and `setup undo`, against stub package
// tools: a run notes only what it newly installed; undo removes that and what
// only it needed, keeps what another package needs or what is gone, asks
// once, and marks the run taken back.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "action_support.h"
#include "harness.h"

namespace {

using Lines = std::vector<std::string>;
using actions_test::printing;

// A sandbox whose runs keep their history in its own state folder.
struct HistoryBox {
    // The members initialise in the order they are declared: state is built from box, and history
    // from state, so reordering them would read a member that does not exist yet.
    harness::Sandbox box;
    std::string state = box.top() + "/state";
    std::string history = state + "/setup/history";

    // Points XDG_STATE_HOME at the box's own folder on each call. It takes no further variables,
    // so a test that needs another one calls box.run itself and must pass XDG_STATE_HOME again.
    harness::RunResult run(const Lines& arguments, const std::string& input = "") const {
        return box.run(arguments, input, {{"XDG_STATE_HOME", state}});
    }
    void write_history(const std::string& text) const {
        harness::write_file(history, text);
        // Gives a hand-written history the same owner-only mode that the first test expects of a
        // history the tool writes.
        chmod(history.c_str(), 0600);
    }
    std::string history_text() const { return harness::read_file(history); }
};

bool holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(History, NotesOnlyWhatARunNewlyInstalledAndListsIt) {
    HistoryBox h;
    h.box.add_tools({"apt", "dpkg-query", "apt-cache", "sudo"});
    // dpkg-query reports vim as installed before either run, so both runs name vim and neither may
    // note it. The first is left with figlet and hello, the second with cowsay.
    h.box.on_call("dpkg-query", printing("ii  vim:amd64\nii  dpkg:amd64\n"));
    h.box.on_call("apt-cache", printing("figlet:\n  Candidate: 1\nhello:\n  Candidate: 2\n"));
    harness::write_file(h.box.work() + "/lists/programs.txt", "vim\nfiglet\nhello\n");
    auto applied = h.run({"apply", "lists"});
    ASSERT_EQ(applied.status, 0) << applied.out << applied.err;
    // The menu's own install too, where one name was there before.
    auto installed = h.run({"install", "--system", "vim", "cowsay"});
    ASSERT_EQ(installed.status, 0) << installed.err;

    struct stat info {};
    ASSERT_EQ(stat(h.history.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries, leaving the permissions to
    // compare.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    auto listed = h.run({"history"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_TRUE(holds(listed.out, "Run 1, ")) << listed.out;
    // The time between the run's number and its family differs on each execution, so the match
    // starts after it. The closing newline makes the package list exact: a further name after
    // hello would fail.
    EXPECT_TRUE(holds(listed.out, ", debian: setup apply lists\n  packages: figlet hello\n"))
        << listed.out;
    EXPECT_TRUE(
        holds(listed.out, ", debian: setup install --system vim cowsay\n  packages: cowsay\n"))
        << listed.out;
    EXPECT_FALSE(holds(listed.out, "packages: vim")) << listed.out;

    // A dry run and a run with the log turned off note nothing.
    auto before = h.history_text();
    // Neither result is looked at, as only the history matters here: it has to stay the same byte
    // for byte. The second call goes through box.run to add SETUP_LOG.
    h.run({"-n", "install", "--system", "sl"});
    h.box.run({"install", "--system", "sl"}, "",
              {{"XDG_STATE_HOME", h.state}, {"SETUP_LOG", "off"}});
    EXPECT_EQ(h.history_text(), before);
}

// SUDO_UID names the user whose home decides where the history goes, ahead of the XDG_STATE_HOME
// given to root. Since that user may not create the home folder, a refusal shows that the write
// happened with their rights and not with root's.
TEST(History, ARunThroughSudoKeepsThePersonsHistoryWithTheirRights) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, as sudo gives";
    HistoryBox h;
    h.box.add_tools({"apt", "dpkg-query", "sudo"});
    // nobody's home, /nonexistent, is one nobody cannot make: root could.
    auto result = h.box.run({"install", "--system", "cowsay"}, "",
                            {{"XDG_STATE_HOME", h.state}, {"SUDO_UID", "65534"}});
    // The install itself went through, so a history that cannot be written is reported on stderr
    // without failing the run.
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(holds(result.err,
                      "setup: cannot write the history "
                      "/nonexistent/.local/state/setup/history: cannot make the folder "
                      "/nonexistent"))
        << result.err;
    EXPECT_TRUE(holds(result.err, "Permission denied")) << result.err;
    EXPECT_FALSE(std::filesystem::exists("/nonexistent"));
    EXPECT_FALSE(std::filesystem::exists(h.history)) << "root's own place was written";
}

TEST(History, ABrokenLineIsNamedWithItsPlace) {
    HistoryBox h;
    h.box.add_tools({"apt"});
    h.write_history("run\t1\tT\tdebian\tsetup apply lists\ninstalled\t2\tpackages\tx\n");
    // Both commands read the history, and both must stop at the bad line with the same message
    // instead of working with the part that could be read.
    for (const Lines& words : {Lines{"history"}, Lines{"undo"}}) {
        auto result = h.run(words);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err,
                  "setup: " + h.history + ":2:1: run 2 has no \"run\" line before it\n");
    }
}

// What undo asks and removes on each family, from a history that says run 1
// installed ack, bat and cal, where cal is gone since.
struct UndoCase {
    // Goes into the history's run line as well, so it has to be the family the tool finds from the
    // stubs in tools; otherwise undo would leave the packages alone as another family's.
    const char* family;
    Lines tools;
    // A key with a number scripts one particular call of that tool, so these answers depend on the
    // order in which undo asks its questions.
    std::vector<std::pair<std::string, std::string>> directives;
    const char* plan;     // a line of the plan
    // On arch, bat is required by ack and keeper. As ack is going too, only keeper is named as the
    // reason.
    const char* kept;     // the line of what stays, or ""
    // Debian's command spells out libak as well. With pacman, -Rs takes unneeded dependencies
    // along by itself, so ack alone is named although the plan lists both.
    const char* removal;  // the command that removes
};

TEST(Undo, RemovesWhatTheRunAddedAndKeepsWhatOthersNeedOnEachFamily) {
    // For debian, the first apt-get answer is what apt would remove anyway (old), the second what
    // it would remove with the run's packages marked automatic (old, ack, libak). The difference,
    // ack and libak, is the plan. bat is installed but absent from the second answer, so something
    // still needs it.
    const std::vector<UndoCase> cases{
        {"debian",
         {"apt", "apt-get", "dpkg-query", "sudo"},
         {{"dpkg-query", printing("ii  ack:amd64\nii  bat:amd64\nii  dpkg:amd64\n")},
          {"apt-get.1", printing("Remv old [1]")},
          {"apt-get.2",
           printing("Remv old [1]\nRemv ack [2]\nRemv libak [3]") + "save /dev/fd/3 marks\n"}},
         "To remove: ack libak",
         "Kept: bat (another package needs it)",
         "sudo apt-get remove -y ack libak"},
        {"arch",
         {"pacman", "sudo"},
         {{"pacman.1", printing("ack\nbat\n")},
          {"pacman.2",
           printing("Name            : ack\nRequired By     : None\n\nName            : "
                    "bat\nRequired By     : ack  keeper\n")},
          {"pacman.3", printing("ack\nlibak\n")}},
         "To remove: ack libak",
         "Kept: bat (needed by keeper)",
         "sudo pacman -Rs --noconfirm ack"},
        {"fedora",
         {"dnf", "rpm", "sudo"},
         {{"rpm", printing("ack\nbat\n")}, {"dnf.2", printing("keeper ")}},
         "To remove: ack, and what only they needed, as the package tool finds it",
         "Kept: bat (needed by keeper)",
         "sudo dnf remove -y ack"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        HistoryBox h;
        h.box.add_tools(c.tools);
        h.box.on_calls(c.directives);
        // No stub lists cal or linux-headers-6 as installed, yet only cal may be called gone:
        // machine packages are set aside by their name, whatever the package tool says.
        h.write_history(
            std::string("run\t1\tT\t") + c.family +
            "\tsetup apply lists\ninstalled\t1\tpackages\tack bat cal linux-headers-6\n");
        // A dry run gets no input, since it prints the plan and the command without needing an
        // answer, and it must leave the run unmarked for the steps below.
        auto planned = h.run({"-n", "undo"});
        ASSERT_EQ(planned.status, 0) << planned.out << planned.err;
        EXPECT_TRUE(holds(planned.out, "Already gone: cal\n")) << planned.out;
        EXPECT_TRUE(holds(planned.out,
                          "Left alone, as they belong to this machine (drivers, "
                          "microcode, kernels): linux-headers-6\n"))
            << planned.out;
        EXPECT_TRUE(holds(planned.out, std::string(c.plan) + "\n")) << planned.out;
        EXPECT_TRUE(holds(planned.out, std::string(c.kept) + "\n")) << planned.out;
        EXPECT_TRUE(holds(planned.out, "would run: " + std::string(c.removal) + "\n"))
            << planned.out;
        EXPECT_FALSE(holds(h.history_text(), "undone"));

        if (std::string(c.family) == "debian") {
            // apt saw the run's packages marked as installed automatically.
            EXPECT_TRUE(holds(harness::read_file(h.box.work() + "/marks"),
                              "Package: ack\nArchitecture: amd64\nAuto-Installed: 1\n"));
        }

        // The numbered answers have to fit the next run's calls from the first one on, and the
        // calls looked at later must be that run's alone.
        h.box.forget_calls();
        auto declined = h.run({"undo"}, "n\n");
        EXPECT_TRUE(holds(declined.out, "Nothing removed.\n")) << declined.out;
        EXPECT_FALSE(holds(h.history_text(), "undone"));

        h.box.forget_calls();
        auto done = h.run({"undo", "1"}, "y\n");
        ASSERT_EQ(done.status, 0) << done.out << done.err;
        EXPECT_TRUE(holds(done.out, "packages? (y/n)")) << done.out;
        EXPECT_TRUE(holds(done.out, "Run 1 is taken back.\n")) << done.out;
        // Compares whole lines, so a removal command with one package more or fewer fails, which a
        // search for a part of the text could miss.
        auto lines = done.lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.removal), lines.end())
            << ::testing::PrintToString(lines);
        // The leading newline shows that the mark is a line of its own after the earlier ones, and
        // the tab after the 1 keeps run 10 from matching.
        EXPECT_TRUE(holds(h.history_text(), "\nundone\t1\t"));

        h.box.forget_calls();
        auto again = h.run({"undo"});
        EXPECT_EQ(again.status, 0);
        EXPECT_TRUE(holds(again.out, "Run 1 was taken back ")) << again.out;
        // The history alone settles that the run was taken back, so no package tool is asked a
        // second time.
        EXPECT_TRUE(again.calls.empty()) << ::testing::PrintToString(again.lines());
    }
}

TEST(Undo, TakesBackAppsWithTheRuntimesNoOtherAppUsesAndLeavesAnotherFamilysPackages) {
    HistoryBox h;
    h.box.add_tools({"apt", "flatpak"});
    // Each line pairs an app with its runtime. The gnome runtime is also used by org.b.Mine, which
    // the run did not install, so it stays; the kde one serves org.c.Solo alone and goes with it.
    // Two apps and one runtime make the 3 in the question.
    h.box.on_call("flatpak", printing("org.a.App\torg.gnome.Platform/x86_64/46\n"
                                      "org.b.Mine\torg.gnome.Platform/x86_64/46\n"
                                      "org.c.Solo\torg.kde.Platform/x86_64/6.7\n"));
    // One run may have several installed lines, one for each kind. The family in the run line bars
    // only the native packages: flatpaks are taken back on any family.
    h.write_history(
        "run\t1\tT\tfedora\tsetup apply lists\ninstalled\t1\tpackages\tvim-enhanced\n"
        "installed\t1\tflatpaks\torg.a.App org.c.Solo org.d.Gone\n");
    auto done = h.run({"undo"}, "y\n");
    ASSERT_EQ(done.status, 0) << done.out << done.err;
    EXPECT_TRUE(holds(done.out,
                      "Left alone: run 1 installed its packages on a fedora machine, "
                      "and this one is debian: vim-enhanced\n"))
        << done.out;
    EXPECT_TRUE(holds(done.out, "Already gone: org.d.Gone\n")) << done.out;
    EXPECT_TRUE(holds(done.out, "Remove these 3 packages? (y/n)")) << done.out;
    auto lines = done.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "flatpak uninstall -y org.a.App org.c.Solo org.kde.Platform/x86_64/6.7"),
              lines.end())
        << ::testing::PrintToString(lines);
}

TEST(Undo, KeepsWhatWasRemovedAndInstalledAgainSinceTheRun) {
    HistoryBox h;
    h.box.add_tools({"apt", "apt-get", "dpkg-query", "sudo"});
    h.box.on_calls({{"dpkg-query", printing("ii  ack:amd64\nii  bat:amd64\nii  dpkg:amd64\n")},
                    {"apt-get.2", printing("Remv bat [1]")}});
    // The run is noted at 04:20:31. bat was removed before that, at 04:00, so the run's own
    // install still stands and it may go. ack was removed and installed again after 05:00, so the
    // present copy is not the run's and stays.
    h.box.write_system_file("var/log/dpkg.log",
                            "2026-12-18 04:00:00 remove bat:amd64 1 <none>\n"
                            "2026-12-18 05:00:00 remove ack:amd64 1 <none>\n"
                            "2026-12-18 05:00:09 install ack:amd64 <none> 1\n");
    h.write_history(
        "run\t1\t2026-12-18T04:20:31+0000\tdebian\tsetup\ninstalled\t1\tpackages\tack bat\n");
    auto planned = h.run({"-n", "undo"});
    EXPECT_TRUE(holds(planned.out, "Kept: ack (removed and installed again since run 1)\n"))
        << planned.out;
    EXPECT_TRUE(holds(planned.out, "would run: sudo apt-get remove -y bat\n")) << planned.out;
}

TEST(Undo, AWordOfAptsAnswerThatIsNoPackageNameRemovesNothing) {
    HistoryBox h;
    h.box.add_tools({"apt", "apt-get", "dpkg-query", "sudo"});
    // To apt-get, a hyphen at the end of a name is an instruction about that package and not part
    // of the name, so such a word must not reach the command line. The valid ack beside it is not
    // removed either: one bad word stops the whole undo.
    h.box.on_calls({{"dpkg-query", printing("ii  ack:amd64\nii  dpkg:amd64\n")},
                    {"apt-get.2", printing("Remv ack [1]\nRemv less- [2]")}});
    h.write_history("run\t1\tT\tdebian\tsetup\ninstalled\t1\tpackages\tack\n");
    auto result = h.run({"undo"}, "y\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(holds(result.err,
                      "setup: cannot undo run 1: the package tool's answer holds "
                      "\"less-\" is not a Debian package name"))
        << result.err;
    // rfind with position 0 only matches at the start, so this holds for each call that does not
    // begin with sudo, the way a removal would.
    for (const auto& line : result.lines())
        EXPECT_NE(line.rfind("sudo", 0), 0u) << line;
    EXPECT_FALSE(holds(h.history_text(), "undone"));
}

TEST(Undo, AFailedRemovalLeavesTheRunToUndoAgain) {
    HistoryBox h;
    h.box.add_tools({"pacman", "sudo"});
    // The sudo stub fails, so the queries succeed and only the removal breaks.
    h.box.on_calls(
        {{"pacman.1", printing("a\n")}, {"pacman.3", printing("a\n")}, {"sudo", "exit 1\n"}});
    // The aur kind is taken back through pacman like ordinary packages. The only run is number 4,
    // so undo without a number has to pick it from the history, not assume 1.
    h.write_history("run\t4\tT\tarch\tsetup\ninstalled\t4\taur\ta\n");
    auto done = h.run({"undo"}, "y\n");
    EXPECT_EQ(done.status, 1);
    EXPECT_TRUE(holds(done.out, "Failed (exit status 1): sudo pacman -Rs --noconfirm a\n"))
        << done.out;
    EXPECT_TRUE(holds(done.out, "Run 4 is not marked as taken back")) << done.out;
    // The mark may only follow a removal that succeeded; written earlier, it would make the next
    // undo answer that the run was already taken back.
    EXPECT_FALSE(holds(h.history_text(), "undone"));
}

TEST(Undo, NamesWhatItCannotFind) {
    HistoryBox h;
    h.box.add_tools({"apt"});
    // No history has been written yet, and that counts as nothing to do, with status 0. An unknown
    // run number gives 1, and a word that is no number gives 2 as wrong usage.
    auto empty = h.run({"undo"});
    EXPECT_EQ(empty.status, 0);
    EXPECT_TRUE(holds(empty.out, "Nothing to take back: no run has installed anything yet"))
        << empty.out;
    h.write_history("run\t1\tT\tdebian\tsetup\ninstalled\t1\tpackages\ta\n");
    auto missing = h.run({"undo", "7"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err,
              "setup: no run 7 in the history " + h.history + ": setup history lists them\n");
    auto usage = h.run({"undo", "last"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_TRUE(holds(usage.out, "\"last\" is none.")) << usage.out;
}

}  // namespace
