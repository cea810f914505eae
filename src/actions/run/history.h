#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/result.h"
#include "text/text_error.h"

// The history of what runs installed, as the tool writes it and reads it
// back: one tab-separated line an event, appended as it happens.
//   run        NUMBER  TIME  FAMILY  COMMAND    a run that installed something
//   installed  NUMBER  KIND  NAME...            what it newly installed
//   undone     NUMBER  TIME                     when `undo` took it back
// Pure: text in, runs out.
namespace actions {

// What one run newly installed, by kind: "packages" (the family's package
// tool), "aur" (through yay) or "flatpaks" (Flatpak apps, by ID).
struct InstalledNames {
    std::string kind;
    std::vector<std::string> names;
};

struct PastRun {
    int number = 0;
    std::string time;     // "2026-12-18T04:20:31+0000"
    std::string family;   // the run's family word: "debian"
    std::string command;  // as it was given: "setup apply lists"
    std::vector<InstalledNames> installed;
    std::string undone;  // when it was taken back; empty where it was not
};

inline constexpr std::string_view packages_kind = "packages";
inline constexpr std::string_view aur_kind = "aur";
inline constexpr std::string_view flatpaks_kind = "flatpaks";

std::string run_line(int number, std::string_view time, std::string_view family,
                     std::string_view command);
std::string installed_line(int number, std::string_view kind,
                           const std::vector<std::string>& names);
std::string undone_line(int number, std::string_view time);

// The runs of a history, oldest first; a line that is none of the three, or
// that names a run no "run" line began, is the error.
Result<std::vector<PastRun>, text::TextError> read_past_runs(std::string_view text);

// The number the next run takes: one more than the highest in `text`, 1 in
// an empty history. Lines it cannot read are passed over here: reading the
// history says what is wrong with them.
int next_run_number(std::string_view text);

}  // namespace actions
