#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

// The lines that end a run: what ran, what failed, how long it took. Pure:
// counts in, text out.
namespace actions {

using Duration = std::chrono::steady_clock::duration;

// "0.4 s", "12.3 s", "2 min 5 s", "1 h 2 min".
std::string duration_text(Duration took);

// A menu or install run that started commands: "Summary: 3 commands ran, 1
// failed, in 4.1 s."
std::string run_summary(int started, int failed, Duration took);

// What `apply` did with each name of its lists.
struct ApplyTally {
    int installed = 0;
    int already_there = 0;
    std::vector<std::string> not_known;                       // by the family's repositories
    std::vector<std::pair<std::string, std::string>> failed;  // the name, how it ended
    std::vector<std::string> refused;    // words that are no name of their tool
    std::vector<std::string> not_tried;  // of a list whose question had no answer
    bool interrupted = false;            // Ctrl-C ended apply before the end of its lists
};

// "Summary: 2 installed, 5 already there, 1 not known here, 1 failed, in 12.3
// s." ("Summary: interrupted: 2 installed, ..." when Ctrl-C ended it; ", 3
// refused" and ", 4 not tried" before the time where there are such), then
// the names not known here, the words refused and the names not tried, each
// kind on one line, and each failed name on a line of its own with how it
// ended. Names stand as given: the caller escapes them.
std::vector<std::string> apply_summary(const ApplyTally& tally, Duration took);

// A dry run of `apply`, whose questions had real answers: "Summary: a dry
// run, so nothing was installed: 2 to install, 1 already there, 1 not known
// here.", then the refusal lines.
std::vector<std::string> dry_run_summary(const ApplyTally& tally);

// The lines of the refused words and of the names not tried, as
// apply_summary writes them; none where there are none.
std::vector<std::string> refusal_lines(const ApplyTally& tally);

}  // namespace actions
