#pragma once

// The folder setup.run makes its private folder in.

#include <cstddef>
#include <functional>
#include <string>

#include "loader_common.h"

namespace loader {

struct TemporaryParent {
    Descriptor fd;
    std::string path;  // symbolic links resolved
};

// Offers `make_in` each of $TMPDIR, /tmp and /var/tmp in turn that this user
// may write to, that allows running programs, that no one but root and this
// user can change on the way from / down to it, and under which `room` more
// bytes (the longest path the loader makes below it, from the slash after it)
// still make a path the system accepts, until `make_in` says it made its
// folder there. A folder refused for its safety or its length is told on
// standard error in one line; then the next is tried. A LoaderError when none
// is left.
void use_temporary_parent(std::size_t room, const std::function<bool(TemporaryParent&)>& make_in);

}  // namespace loader
