#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#include "harness.h"
#include "pty_job.h"

namespace {

using pty_test::PtyJob;
using pty_test::ScreenModel;
using Lines = std::vector<std::string>;

constexpr const char* down = "\x1b[B";
constexpr const char* single_hint = "enter choose";
constexpr const char* multiple_hint = "enter confirm";

// An Arch machine whose tools are stubs that record their calls.
void lay_out_arch(const harness::Sandbox& box, const std::string& main_menu) {
    box.add_tools({"pacman", "sudo"});
    box.write_data("data/prompts/arch.txt", main_menu);
    box.write_data("data/prompts/programs.txt", "gimp\nvlc\nkrita\n");
}

Lines screen_of(const PtyJob& job, std::size_t rows = 24, std::size_t columns = 80) {
    ScreenModel screen(rows, columns);
    screen.feed(job.output());
    return screen.lines();
}

bool shows(const Lines& lines, std::string_view text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    });
}

std::string dump(const PtyJob& job) {
    return testing::PrintToString(job.output());
}

TEST(ListPrompt, KeysChooseWhatTheStubsThenRecordAndEachListCollapsesToItsAnswer) {
    // Main menu: down to "Select and Install Programs", Enter. Programs: gimp
    // marked, Ctrl-N and an arrow down to krita, marked, Enter.
    const std::string main_keys = std::string(down) + "\r";
    const std::string program_keys = std::string(" \x0e") + down + " \r";
    for (bool typed_ahead : {false, true}) {
        harness::Sandbox box;
        lay_out_arch(box, "Update System\nSelect and Install Programs\n");
        PtyJob job(box);

        ASSERT_TRUE(job.wait_for(single_hint)) << dump(job);
        if (typed_ahead) {
            // Keys for the second list, typed before it shows, wait for it.
            job.send(main_keys + program_keys);
        } else {
            job.send(main_keys);
            ASSERT_TRUE(job.wait_for(multiple_hint)) << dump(job);
            job.send(program_keys);
        }
        ASSERT_EQ(job.wait_exit(), 0) << dump(job);

        Lines recorded;
        for (const auto& call : box.calls())
            recorded.push_back(call.line());
        EXPECT_EQ(recorded,
                  (Lines{"pacman -Sp --print-format %n gimp krita",
                         "sudo pacman -S --noconfirm gimp", "sudo pacman -S --noconfirm krita"}));

        Lines screen = screen_of(job);
        ASSERT_GE(screen.size(), 3u) << dump(job);
        EXPECT_EQ(screen[0], "Arch-like machine (pacman)");
        EXPECT_EQ(screen[1], "? Main Menu Select and Install Programs");
        EXPECT_EQ(screen[2], "? Select programs to install gimp, krita");
        EXPECT_FALSE(shows(screen, single_hint) || shows(screen, multiple_hint) ||
                     shows(screen, "[ ]"))
            << testing::PrintToString(screen);
    }
}

TEST(ListPrompt, EveryWayOutGivesTheTerminalBackAsItWas) {
    struct Case {
        const char* name;
        const char* keys;  // typed, or nothing when a signal is sent instead
        int signal_number;
        int status;
    } cases[] = {
        {"Ctrl-C", "\x03", 0, 130},
        {"Ctrl-D", "\x04", 0, 1},
        {"SIGINT", nullptr, SIGINT, 130},
        {"SIGTERM", nullptr, SIGTERM, 128 + SIGTERM},
        {"SIGHUP", nullptr, SIGHUP, 128 + SIGHUP},
        // Every other signal that ends a process gives the terminal back too.
        {"SIGUSR1", nullptr, SIGUSR1, 128 + SIGUSR1},
        {"SIGALRM", nullptr, SIGALRM, 128 + SIGALRM},
        {"SIGRTMIN+3", nullptr, SIGRTMIN + 3, 128 + SIGRTMIN + 3},
    };
    harness::Sandbox box;
    lay_out_arch(box, "Update System\n");
    for (const auto& c : cases) {
        PtyJob job(box);
        ASSERT_TRUE(job.wait_for(single_hint)) << c.name << dump(job);
        EXPECT_TRUE(pty_test::raw_modes(job.modes())) << c.name;
        if (c.keys != nullptr) {
            job.send(c.keys);
        } else {
            job.signal_program(c.signal_number);
        }
        EXPECT_EQ(job.wait_exit(), c.status) << c.name << dump(job);
        EXPECT_TRUE(pty_test::same_modes(job.modes(), job.modes_before())) << c.name;

        ScreenModel screen(24, 80);
        screen.feed(job.output());
        EXPECT_TRUE(screen.cursor_visible()) << c.name;
        EXPECT_FALSE(shows(screen.lines(), single_hint)) << c.name << dump(job);
    }
    EXPECT_TRUE(box.calls().empty());
}

TEST(ListPrompt, CtrlZStopsWithTheTerminalGivenBackAndTheListReturnsOnContinue) {
    harness::Sandbox box;
    lay_out_arch(box, "Update System\n");
    PtyJob job(box, 24, 80, {{"NO_COLOR", "1"}});
    ASSERT_TRUE(job.wait_for(single_hint)) << dump(job);

    job.send("\x1a");
    ASSERT_TRUE(job.wait_stopped()) << dump(job);
    EXPECT_TRUE(pty_test::same_modes(job.modes(), job.modes_before()));
    EXPECT_FALSE(shows(screen_of(job), single_hint)) << dump(job);

    job.signal_program(SIGCONT);
    ASSERT_TRUE(job.wait_for(single_hint)) << dump(job);
    EXPECT_TRUE(pty_test::raw_modes(job.modes()));
    job.send("\r");  // Update System, then the main menu again
    ASSERT_TRUE(job.wait_for("? Main Menu Update System")) << dump(job);
    ASSERT_TRUE(job.wait_for(single_hint)) << dump(job);
    job.send("\x1b[F\r");  // End: Exit
    EXPECT_EQ(job.wait_exit(), 0) << dump(job);
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.calls()[0].line(), "sudo pacman -Syu --noconfirm");
    EXPECT_TRUE(pty_test::same_modes(job.modes(), job.modes_before()));
}

TEST(ListPrompt, ALongListScrollsFollowsResizingAndFilters) {
    harness::Sandbox box;
    // Only entries the tool has actions for: 39 Drivers, then Exit.
    std::string menu;
    for (int n = 1; n <= 39; ++n)
        menu += "Drivers\n";
    menu += "Exit\n";
    lay_out_arch(box, menu);
    PtyJob job(box, 24, 80, {{"NO_COLOR", "1"}});

    // 41 entries with "Exit"; 24 rows leave a window of 19.
    ASSERT_TRUE(job.wait_for("(22 more below)")) << dump(job);
    job.resize(10, 40);
    ASSERT_TRUE(job.wait_for("(36 more below)")) << dump(job);
    job.send("/Exi");
    ASSERT_TRUE(job.wait_for("/Exi")) << dump(job);
    job.send("\r\r");
    EXPECT_EQ(job.wait_exit(), 0) << dump(job);
    Lines screen = screen_of(job, 10, 40);
    EXPECT_EQ(screen.back(), "? Main Menu Exit") << testing::PrintToString(screen);
}

// Keys typed ahead while the list is shown, for the command that comes next,
// reach it as typed: Enter as the end of a line, not as a stray ^M.
TEST(ListPrompt, KeysTypedAheadReachTheNextCommandAsTyped) {
    harness::Sandbox box;
    lay_out_arch(box, "Update System\n");
    box.on_call("sudo", "readline\n");
    PtyJob job(box, 24, 80, {{"NO_COLOR", "1"}});
    ASSERT_TRUE(job.wait_for(single_hint)) << dump(job);
    job.send("\rhello\r");
    // With the Enter kept as a carriage return, the command waits for another one.
    if (!job.wait_for("read: ", std::chrono::seconds(3))) {
        job.send("\r");
        ASSERT_TRUE(job.wait_for("read: ")) << dump(job);
    }
    ASSERT_TRUE(job.wait_for(single_hint)) << dump(job);
    job.send("\x1b[F\r");  // End: Exit
    EXPECT_EQ(job.wait_exit(), 0) << dump(job);
    EXPECT_TRUE(shows(screen_of(job), "read: hello")) << dump(job);
    EXPECT_FALSE(shows(screen_of(job), "^M")) << dump(job);
}

// What waits in the terminal's input when a question comes after a command
// (or first thing, after whatever the shell ran) was typed for that command:
// it answers nothing. Keys typed while a list is shown, for the next list,
// still count (see above).
TEST(ListPrompt, KeysLeftOverFromACommandAnswerNothing) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments{};
        const char* typed_first;               // in the terminal's input before the tool starts
        const char* during_command = nullptr;  // typed while the first command runs, if any
        const char* question;                  // what shows when the tool waits for an answer
        const char* answer;                    // then typed to end the run
        Lines calls;
        const char* last_words;
    } cases[] = {
        {.name = "Enter typed while the upgrade runs",
         .typed_first = "",
         .during_command = "\r",
         .question = single_hint,
         .answer = "\x1b[F\r",
         .calls = {"sudo pacman -Syu --noconfirm"},
         .last_words = "? Main Menu Exit"},
        {.name = "Enter typed before the menu",
         .typed_first = "\r",
         .question = single_hint,
         .answer = "\x1b[F\r",
         .calls = {},
         .last_words = "? Main Menu Exit"},
        {.name = "y typed before the flatpak question",
         .arguments = {"install", "--flatpak", "org.gimp.GIMP"},
         .typed_first = "y\r",
         .question = "Install Flatpak? (y/n)",
         .answer = "n\r",
         .calls = {},
         .last_words = "Exiting..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        harness::Sandbox box;
        lay_out_arch(box, "Update System\n");
        box.on_call("sudo", "print upgrading\nwaitkey\n", 1);
        PtyJob job(box, 24, 80, {{"NO_COLOR", "1"}}, c.arguments, c.typed_first);
        if (c.during_command != nullptr) {
            ASSERT_TRUE(job.wait_for(single_hint)) << dump(job);
            job.send("\r");
            ASSERT_TRUE(job.wait_for("upgrading")) << dump(job);
            job.send(c.during_command);
        }
        ASSERT_TRUE(job.wait_for(c.question)) << dump(job);
        job.send(c.answer);
        EXPECT_EQ(job.wait_exit(), 0) << dump(job);
        Lines recorded;
        for (const auto& call : box.calls())
            recorded.push_back(call.line());
        EXPECT_EQ(recorded, c.calls) << dump(job);
        EXPECT_TRUE(shows(screen_of(job), c.last_words)) << dump(job);
    }
}

// Alt with a key, sent as ESC and the key, is the key: Alt+a marks the
// filtered entries (the filter stays), Alt+Enter confirms.
TEST(ListPrompt, AltWithAKeyActsAsTheKey) {
    harness::Sandbox box;
    lay_out_arch(box, "Select and Install Programs\n");
    PtyJob job(box, 24, 80, {{"NO_COLOR", "1"}});
    ASSERT_TRUE(job.wait_for(single_hint)) << dump(job);
    job.send("\x1b\r");
    ASSERT_TRUE(job.wait_for(multiple_hint)) << dump(job);
    job.send("/vl\r");
    ASSERT_TRUE(job.wait_for("/vl")) << dump(job);
    job.send(
        "\x1b"
        "a");
    ASSERT_TRUE(job.wait_for("[x] vlc")) << dump(job);
    job.send("\x1b\r");
    EXPECT_EQ(job.wait_exit(), 0) << dump(job);
    ASSERT_EQ(box.calls().size(), 2u) << dump(job);
    EXPECT_EQ(box.calls()[0].line(), "pacman -Sp --print-format %n vlc");
    EXPECT_EQ(box.calls()[1].line(), "sudo pacman -S --noconfirm vlc");
    auto screen = screen_of(job);
    ASSERT_GE(screen.size(), 2u) << dump(job);
    EXPECT_EQ(screen[screen.size() - 2], "? Select programs to install vlc") << dump(job);
    EXPECT_TRUE(harness::is_run_summary(screen.back())) << dump(job);
}

// A terminal too small for the whole frame still gets the frame redrawn in
// place: nothing is pushed into the scroll-back key after key.
TEST(ListPrompt, ATinyTerminalKeepsOneCopyOfTheList) {
    harness::Sandbox box;
    lay_out_arch(box, "Update System\nDrivers\nSelect and Install Programs\n");
    PtyJob job(box, 2, 40, {{"NO_COLOR", "1"}});
    ASSERT_TRUE(job.wait_for("> Update System")) << dump(job);
    for (const char* entry : {"> Drivers", "> Select and Install", "> Exit", "> Update System",
                              "> Drivers", "> Select and Install"}) {
        job.send(down);
        ASSERT_TRUE(job.wait_for(entry)) << dump(job);
    }
    ScreenModel screen(2, 40);
    screen.feed(job.output());
    Lines lines = screen.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("? Main Menu") != std::string::npos;
                            }),
              1)
        << testing::PrintToString(lines);
    job.send("\x03");
    EXPECT_EQ(job.wait_exit(), 130);
}

// A long paste into the filter lands whole, and a Ctrl-C after one ends the
// run at once.
TEST(ListPrompt, ALongPasteLandsWholeInTheFilterAndCtrlCAfterOneActsAtOnce) {
    const std::string pasted(20000, 'z');
    harness::Sandbox box;
    lay_out_arch(box, "Select and Install Programs\n");
    // Only the whole paste tells the second entry from the first.
    box.write_data("data/prompts/programs.txt", pasted.substr(10) + "\n" + pasted + "\n");
    {
        PtyJob job(box, 24, 80, {{"NO_COLOR", "1"}});
        ASSERT_TRUE(job.wait_for(single_hint)) << dump(job);
        job.send("\r");
        ASSERT_TRUE(job.wait_for(multiple_hint)) << dump(job);
        job.send("/" + pasted + "\r \r");
        EXPECT_EQ(job.wait_exit(), 0);
        EXPECT_NE(job.output().find("? Select programs to install " + pasted + "\r"),
                  std::string::npos);
        ASSERT_EQ(box.calls().size(), 1u);
        EXPECT_EQ(box.calls().front().args.back(), pasted);
    }
    std::string paste;
    while (paste.size() < 50 * 1024)
        paste += "a pasted line of text, ";
    harness::Sandbox fresh;
    lay_out_arch(fresh, "Update System\n");
    PtyJob job(fresh, 24, 80, {{"NO_COLOR", "1"}});
    ASSERT_TRUE(job.wait_for(single_hint)) << dump(job);
    job.send("/" + paste + "\x03");
    EXPECT_EQ(job.wait_exit(), 130);
    EXPECT_TRUE(pty_test::same_modes(job.modes(), job.modes_before()));
    EXPECT_TRUE(fresh.calls().empty());
}

// Ctrl-L clears the screen and draws the list at its top, whatever another
// program wrote on the terminal meanwhile.
TEST(ListPrompt, CtrlLDrawsTheListAgainOnACleanScreen) {
    harness::Sandbox box;
    lay_out_arch(box, "Update System\n");
    PtyJob job(box, 24, 80, {{"NO_COLOR", "1"}});
    ASSERT_TRUE(job.wait_for(single_hint)) << dump(job);
    job.send(down);
    ASSERT_TRUE(job.wait_for(single_hint)) << dump(job);
    const std::size_t before = job.output().size();
    job.send("\x0c");
    ASSERT_TRUE(job.wait_for(single_hint)) << dump(job);

    ScreenModel screen(24, 80);
    screen.feed(job.output().substr(0, before));
    screen.feed("[1]+  Done    sleep 5\r\n");
    screen.feed(job.output().substr(before));
    EXPECT_EQ(screen.lines(), (Lines{"? Main Menu", "  Update System", "> Exit",
                                     "up/down move, enter choose, / filter"}))
        << dump(job);
    job.send("\r");
    EXPECT_EQ(job.wait_exit(), 0) << dump(job);
}

TEST(ListPrompt, ColourOnlyWithoutNoColor) {
    harness::Sandbox box;
    lay_out_arch(box, "Update System\n");
    for (const char* no_colour : {"", "1"}) {
        PtyJob job(box, 24, 80, {{"NO_COLOR", no_colour}});
        ASSERT_TRUE(job.wait_for(single_hint)) << dump(job);
        job.send("\x03");
        EXPECT_EQ(job.wait_exit(), 130);
        bool coloured = job.output().find("\x1b[36m") != std::string::npos;
        EXPECT_EQ(coloured, *no_colour == '\0') << "NO_COLOR=" << no_colour;
    }
}

}  // namespace
