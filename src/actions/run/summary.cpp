/*
 * Builds the closing lines of a run from counts, names and a duration, and hands them back as text
 * without printing or reading a clock. The real and the dry-run summary of apply both take their
 * lines on refused and untried names from refusal_lines, so the two word them alike.
 */
#include "actions/run/summary.h"

namespace actions {
namespace {

// Each name after a blank.
std::string joined(const std::vector<std::string>& names) {
    std::string line;
    for (const auto& name : names)
        line += " " + name;
    return line;
}

std::string counted(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string duration_text(Duration took) {
    using namespace std::chrono;
    // Tenths are cut, not rounded: 59,999 ms gives 599 and "59.9 s", so "60.0 s" never appears;
    // 60,000 ms gives 600 and goes on to "1 min 0 s".
    auto tenths = duration_cast<milliseconds>(took).count() / 100;
    if (tenths < 600) return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
    auto seconds = tenths / 10;
    if (seconds < 3600) {
        return std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s";
    }
    // Seconds are dropped from an hour on: 3,725 s leaves 125 after the hour, which is 2 whole
    // minutes, so "1 h 2 min".
    return std::to_string(seconds / 3600) + " h " + std::to_string(seconds % 3600 / 60) + " min";
}

std::string run_summary(int started, int failed, Duration took) {
    return "Summary: " + counted(started, "command", "commands") + " ran, " +
           std::to_string(failed) + " failed, in " + duration_text(took) + ".";
}

std::vector<std::string> refusal_lines(const ApplyTally& tally) {
    std::vector<std::string> lines;
    if (!tally.refused.empty()) lines.push_back("Refused:" + joined(tally.refused));
    if (!tally.not_tried.empty()) {
        lines.push_back("Not tried, as a question about them had no answer:" +
                        joined(tally.not_tried));
    }
    return lines;
}

std::vector<std::string> apply_summary(const ApplyTally& tally, Duration took) {
    // These four counts are given even at zero. Refused and untried names are counted only where
    // there are some, so the time and the full stop have to wait until after them.
    std::string first = "Summary: " + std::string(tally.interrupted ? "interrupted: " : "") +
                        std::to_string(tally.installed) + " installed, " +
                        std::to_string(tally.already_there) + " already there, " +
                        std::to_string(tally.not_known.size()) + " not known here, " +
                        std::to_string(tally.failed.size()) + " failed";
    if (!tally.refused.empty()) first += ", " + std::to_string(tally.refused.size()) + " refused";
    if (!tally.not_tried.empty()) {
        first += ", " + std::to_string(tally.not_tried.size()) + " not tried";
    }
    std::vector<std::string> lines{first + ", in " + duration_text(took) + "."};
    if (!tally.not_known.empty()) lines.push_back("Not known here:" + joined(tally.not_known));
    // The returned vector belongs to this loop alone, so its strings can be moved out.
    for (auto& line : refusal_lines(tally))
        lines.push_back(std::move(line));
    for (const auto& [name, ending] : tally.failed)
        lines.push_back("Failed: " + name + " (" + ending + ")");
    return lines;
}

std::vector<std::string> dry_run_summary(const ApplyTally& tally) {
    // Here the installed count means what would be installed; failures, interruption and time are
    // not told.
    std::vector<std::string> lines{
        "Summary: a dry run, so nothing was installed: " + std::to_string(tally.installed) +
        " to install, " + std::to_string(tally.already_there) + " already there, " +
        std::to_string(tally.not_known.size()) + " not known here."};
    for (auto& line : refusal_lines(tally))
        lines.push_back(std::move(line));
    return lines;
}

}  // namespace actions
