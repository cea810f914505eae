#pragma once

namespace host {

// Whether the tool runs with root's rights (effective user 0).
bool running_as_root();

}  // namespace host
