#pragma once

#include <cstddef>

namespace host {

// Writes all `size` bytes to `fd`, going on after an interrupted or partial
// write and waiting out a full non-blocking descriptor. 0 once everything is
// written, else the errno of the write that failed. Only async-signal-safe
// calls, so a signal handler may use it.
int write_all(int fd, const void* data, std::size_t size);

}  // namespace host
