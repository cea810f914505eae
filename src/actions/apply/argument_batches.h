#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace actions {

// The bytes of arguments one command of the tool may take. Linux refuses a
// program whose arguments and environment together pass a quarter of the
// stack's limit (2 MiB with the usual 8 MiB stack), and sudo adds an
// environment of its own: 128 KiB leaves room for both.
inline constexpr std::size_t argument_bytes_limit = std::size_t{128} << 10;

// `words` cut into runs of consecutive words, each run's bytes (every word
// and one NUL after each) at most `limit`; a word larger than the limit is a
// run of its own.
std::vector<std::vector<std::string>> batches_within(const std::vector<std::string>& words,
                                                     std::size_t limit);

}  // namespace actions
