#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace actions {

// `words` cut, in order, into runs whose argument bytes (each word and its
// terminating NUL) stay within `limit`; a word longer than that alone makes
// a run of its own. No words: no runs.
std::vector<std::vector<std::string>> batches_within(const std::vector<std::string>& words,
                                                     std::size_t limit);

}  // namespace actions
