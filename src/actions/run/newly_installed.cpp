/*
 * Takes a snapshot of installed names before an install and afterwards records the difference; an
 * empty snapshot makes every name new, while none records nothing.
 */
#include "actions/run/newly_installed.h"

#include <algorithm>

#include "host/base/probe.h"

namespace actions {

std::optional<text::NameSet> installed_before(Runner& runner, const PackageQuery& query) {
    // A tool that is not there has installed nothing the history could name.
    if (!runner.keeps_history() || !host::on_path(query.command.words.front())) return std::nullopt;
    auto answer = runner.answer(query, query.command);
    if (!answer) return std::nullopt;
    auto names = query.read(*answer);
    std::sort(names.begin(), names.end());
    return names;
}

void record_new(Runner& runner, std::string_view kind, const std::optional<text::NameSet>& before,
                const std::vector<std::string>& installed) {
    if (!before) return;
    std::vector<std::string> added;
    for (const auto& name : installed) {
        // With a and b held before, installing b and c notes only c. If nothing is new,
        // record_installed returns before it writes a line.
        if (!text::holds(*before, name)) added.push_back(name);
    }
    runner.record_installed(kind, added);
}

}  // namespace actions
