#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace actions {

// The last entry of every sub-list: leaves without installing anything.
inline constexpr std::string_view back_entry = "Back to Main Menu";

// "Yes"/"No" after a question such as "Yay is not installed. Do you want to
// install it?".
bool ask_yes(std::string_view question);

// The command line's form of the same, which scripts answer through a pipe:
// "QUESTION (y/n)" and one line read; only "y" is yes. The end of input is a
// Failure.
bool ask_y_or_n(std::string_view question);

// A helper tool (flatpak, yay) is missing: asks `question`; on Yes runs
// `install`, on No says `declined`.
void offer_to_install(std::string_view question, std::string_view declined,
                      const std::function<void()>& install);

// A multiple-choice list of `entries` with the Back entry after them. The
// positions of the marked entries, or nothing when Back is among them: Back
// wins over everything else marked. Only the appended Back counts as Back.
std::optional<std::vector<std::size_t>> choose_or_back(std::string_view message,
                                                       std::vector<std::string_view> entries);

// A single-choice list of `entries` with `leave` after them (the Back entry,
// where there is a menu to go back to): the position of the one chosen, or
// nothing for `leave`.
std::optional<std::size_t> choose_one_or_back(std::string_view message,
                                              std::vector<std::string_view> entries,
                                              std::string_view leave = back_entry);

}  // namespace actions
