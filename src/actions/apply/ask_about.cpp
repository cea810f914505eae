/*
 * Turns one query into one or more commands, runs them in turn and merges what they print into one
 * sorted set without repeats.
 */
#include "actions/apply/ask_about.h"

#include "actions/apply/argument_batches.h"

namespace actions {

Result<text::NameSet> ask_about(Runner& runner, const PackageQuery& query,
                                const std::vector<std::string>& names) {
    std::vector<Command> commands;
    // Where names follow, an empty `names` gives no command at all and so an empty answer, with
    // nothing run.
    if (query.names_follow) {
        for (const auto& batch : batches_within(names, argument_bytes_limit))
            commands.push_back(with_words(query.command, batch));
    } else {
        commands.push_back(query.command);
    }
    text::NameSet answered;
    for (const auto& command : commands) {
        auto answer = runner.answer(query, command);
        if (!answer) return Unexpected{answer.error()};
        auto part = query.read(*answer);
        answered.insert(answered.end(), part.begin(), part.end());
    }
    return text::sorted_once(std::move(answered));
}

}  // namespace actions
