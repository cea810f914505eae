#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace actions {

// The last entry of every sub-list: leaves without installing anything.
inline constexpr std::string_view back_entry = "Back to Main Menu";

// "Yes"/"No" after a question such as "Yay is not installed. Do you want to
// install it?".
bool ask_yes(std::string_view question);

// A multiple-choice list of `entries` with the Back entry after them. The
// marked entries, or nothing when Back is among them: Back wins over
// everything else marked.
std::optional<std::vector<std::string>> choose_or_back(std::string_view message,
                                                       std::vector<std::string_view> entries);

// A single-choice list of `entries` with the Back entry after them: the one
// chosen, or nothing for Back.
std::optional<std::string> choose_one_or_back(std::string_view message,
                                              std::vector<std::string_view> entries);

}  // namespace actions
