// The lines that end a run, and the times they give.
#include <gtest/gtest.h>

#include "actions/run/summary.h"

namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// Times are cut, not rounded: 1250 ms gives "1.2 s", and 59999 ms stays "59.9 s" instead of
// becoming "60.0 s". From a minute on, two units are given and the rest is dropped, so 3779 s,
// which is 1 h 2 min 59 s, reads "1 h 2 min".
TEST(Summary, DurationsReadAsAPersonSaysThem) {
    struct Case {
        actions::Duration took;
        const char* text;
    } cases[] = {
        {0ms, "0.0 s"},         {99ms, "0.0 s"},      {1250ms, "1.2 s"},
        {59999ms, "59.9 s"},    {60s, "1 min 0 s"},   {125s, "2 min 5 s"},
        {3599s, "59 min 59 s"}, {3600s, "1 h 0 min"}, {3720s + 59s, "1 h 2 min"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(actions::duration_text(c.took), c.text);
}

// One command takes the singular and three the plural; a failure count of 0 is still written out.
TEST(Summary, RunSummaryCountsCommands) {
    EXPECT_EQ(actions::run_summary(1, 0, 300ms), "Summary: 1 command ran, 0 failed, in 0.3 s.");
    EXPECT_EQ(actions::run_summary(3, 2, 61s), "Summary: 3 commands ran, 2 failed, in 1 min 1 s.");
}

TEST(Summary, ApplyNamesWhatIsNotKnownAndEachFailure) {
    actions::ApplyTally tally;
    tally.installed = 3;
    tally.already_there = 1;
    tally.not_known = {"vim-enhanced", "htop-bin"};
    tally.failed = {{"broken", "exit status 100"}, {"other", "killed by signal SIGTERM"}};
    // Comparing the whole vector also fixes the order of the lines. Names not known share one
    // line, while each failure has its own with its reason.
    EXPECT_EQ(
        actions::apply_summary(tally, 12345ms),
        (Lines{"Summary: 3 installed, 1 already there, 2 not known here, 2 failed, in 12.3 s.",
               "Not known here: vim-enhanced htop-bin", "Failed: broken (exit status 100)",
               "Failed: other (killed by signal SIGTERM)"}));

    // Empty lists add no lines of their own, yet their zero counts stay in the summary.
    actions::ApplyTally nothing_to_do;
    nothing_to_do.already_there = 5;
    EXPECT_EQ(
        actions::apply_summary(nothing_to_do, 400ms),
        (Lines{"Summary: 0 installed, 5 already there, 0 not known here, 0 failed, in 0.4 s."}));
}

// Refused words and names not tried are counted only where there are some,
// so that a run without them keeps the summary above.
TEST(Summary, ApplyNamesTheRefusedWordsAndTheNamesNotTried) {
    actions::ApplyTally tally;
    tally.installed = 1;
    tally.refused = {"less-", "/tmp/evil.deb"};
    tally.not_tried = {"org.a.B"};
    tally.failed = {{"broken", "exit status 100"}};
    // The first two literals join into one line. Failures are counted before refusals there, but
    // their detail lines come last.
    EXPECT_EQ(actions::apply_summary(tally, 400ms),
              (Lines{"Summary: 1 installed, 0 already there, 0 not known here, 1 failed, 2 "
                     "refused, 1 not tried, in 0.4 s.",
                     "Refused: less- /tmp/evil.deb",
                     "Not tried, as a question about them had no answer: org.a.B",
                     "Failed: broken (exit status 100)"}));
}

}  // namespace
