/*
 * Turns counts, names and a duration into the text that ends a run, leaving the printing to the
 * caller. Both summaries take their time from duration_text, so they give it in the same form.
 */
#include "actions/summary.h"

namespace actions {
namespace {

std::string counted(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string duration_text(Duration took) {
    using namespace std::chrono;
    // Cut to tenths, not rounded: 12,380 ms gives 123 and "12.3 s". From 600 tenths on, whole
    // seconds are enough: 125 s gives "2 min 5 s".
    auto tenths = duration_cast<milliseconds>(took).count() / 100;
    if (tenths < 600) return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
    auto seconds = tenths / 10;
    if (seconds < 3600) {
        return std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s";
    }
    return std::to_string(seconds / 3600) + " h " + std::to_string(seconds % 3600 / 60) + " min";
}

std::string run_summary(int started, int failed, Duration took) {
    return "Summary: " + counted(started, "command", "commands") + " ran, " +
           std::to_string(failed) + " failed, in " + duration_text(took) + ".";
}

std::vector<std::string> apply_summary(const ApplyTally& tally, Duration took) {
    std::vector<std::string> lines{
        "Summary: " + std::string(tally.interrupted ? "interrupted: " : "") +
        std::to_string(tally.installed) + " installed, " + std::to_string(tally.already_there) +
        " already there, " + std::to_string(tally.not_known.size()) + " not known here, " +
        std::to_string(tally.failed.size()) + " failed, in " + duration_text(took) + "."};
    // The heading would stand alone without names, so the line is left out when there are none.
    if (!tally.not_known.empty()) {
        std::string line = "Not known here:";
        for (const auto& name : tally.not_known)
            line += " " + name;
        lines.push_back(line);
    }
    // One line a name, as each failure has its own ending.
    for (const auto& [name, ending] : tally.failed)
        lines.push_back("Failed: " + name + " (" + ending + ")");
    return lines;
}

}  // namespace actions
