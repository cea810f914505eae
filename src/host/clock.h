#pragma once

#include <string>

namespace host {

// The time now in UTC, to the minute: "2026-12-17 09:30 UTC". A file that
// travels to other machines says when it was written in a zone they share.
std::string utc_time();

}  // namespace host
