/*
 * Loops over write until the whole buffer is out, moving past what each call took; a size of zero
 * returns 0 without a write.
 */
#include "host/base/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace host {

int write_all(int fd, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            struct pollfd ready {
                fd, POLLOUT, 0
            };
            // Waits with no time limit. An interrupted wait is no failure: the loop just tries the
            // write again.
            if (poll(&ready, 1, -1) < 0 && errno != EINTR) return errno;
            continue;
        }
        if (written < 0) return errno;
        // A write of nothing for a non-empty buffer would loop for ever.
        if (written == 0) return EIO;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

}  // namespace host
