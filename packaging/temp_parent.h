#pragma once

// The folder setup.run makes its private folder in.

#include <cstddef>
#include <string>

#include "loader_common.h"

namespace loader {

struct TemporaryParent {
    Descriptor fd;
    std::string path;  // symbolic links resolved
};

// The first of $TMPDIR, /tmp and /var/tmp that this user may write to, that
// allows running programs, that no one but root and this user can change on
// the way from / down to it, and under which `room` more bytes (the longest
// path the loader makes below it, from the slash after it) still make a path
// the system accepts. A folder refused for its safety or its length is told
// on standard error in one line; then the next is tried.
TemporaryParent choose_temporary_parent(std::size_t room);

}  // namespace loader
