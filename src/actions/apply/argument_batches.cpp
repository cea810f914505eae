/*
 * Fills each batch in order until the next word would pass the limit, then opens a new one. No
 * words give no batches.
 */
#include "actions/apply/argument_batches.h"

namespace actions {

std::vector<std::vector<std::string>> batches_within(const std::vector<std::string>& words,
                                                     std::size_t limit) {
    std::vector<std::vector<std::string>> batches;
    std::size_t bytes = 0;
    for (const auto& word : words) {
        std::size_t size = word.size() + 1;
        // With a limit of 8, "ab", "cde" and "f" take 3, 4 and 2 bytes: 9 is too many, so "f"
        // starts a second batch.
        if (batches.empty() || bytes + size > limit) {
            batches.emplace_back();
            bytes = 0;
        }
        batches.back().push_back(word);
        bytes += size;
    }
    return batches;
}

}  // namespace actions
