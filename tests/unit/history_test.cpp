// The history's lines as runs write them and undo reads them back.
#include "actions/run/history.h"

#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string>;

TEST(HistoryText, RunsGatherTheirLinesWhereverTheyStand) {
    // The lines of runs 1 and 2 are interleaved on purpose: they are gathered by run number, not
    // by which run line came last.
    std::string text = actions::run_line(1, "T1", "debian", "setup apply lists") + "\n" +
                       actions::run_line(2, "T2", "debian", "setup install --system \x1b[2J") +
                       "\n" + actions::installed_line(1, "packages", {"figlet", "hello"}) + "\n" +
                       actions::installed_line(2, "flatpaks", {"org.a.App"}) + "\n" +
                       actions::installed_line(1, "packages", {"hello", "sl"}) + "\n" +
                       actions::undone_line(1, "T3") + "\n";
    auto runs = actions::read_past_runs(text);
    ASSERT_TRUE(runs) << runs.error().message;
    ASSERT_EQ(runs->size(), 2u);
    const auto& first = (*runs)[0];
    EXPECT_EQ(first.command, "setup apply lists");
    ASSERT_EQ(first.installed.size(), 1u);
    // Two lines of the same kind in one run become one group, and "hello", named in both, is kept
    // once in its first place.
    EXPECT_EQ(first.installed[0].names, (Names{"figlet", "hello", "sl"}));
    EXPECT_EQ(first.undone, "T3");
    // A terminal's escape is kept out of the file.
    EXPECT_EQ((*runs)[1].command, "setup install --system ^[[2J");
    // An empty time means the run has not been undone.
    EXPECT_EQ((*runs)[1].undone, "");
    // The highest run number here is 2, so the next is 3; an empty history starts at 1.
    EXPECT_EQ(actions::next_run_number(text), 3);
    EXPECT_EQ(actions::next_run_number(""), 1);
}

TEST(HistoryText, LinesItCannotReadAreNamedByPlace) {
    struct Case {
        const char* text;
        std::size_t line;
        const char* message;
    };
    const Case cases[]{
        {"run\t1\tT\tdebian\tsetup\nrun\t1\tT\tdebian\tsetup\n", 2, "run 1 begins twice"},
        {"\ninstalled\t3\tpackages\tx\n", 2, "run 3 has no \"run\" line before it"},
        {"run\tx\tT\tdebian\tsetup\n", 1, "no run number in the second field"},
        {"run\t1\tT\tdebian\tsetup\nremoved\t1\tx\n", 2,
         "not a line of the history: \"removed\" with 3 fields"},
    };
    for (const auto& c : cases) {
        auto runs = actions::read_past_runs(c.text);
        ASSERT_FALSE(runs) << c.text;
        EXPECT_EQ(runs.error().line, c.line) << c.text;
        EXPECT_EQ(runs.error().message, c.message);
    }
}

}  // namespace
