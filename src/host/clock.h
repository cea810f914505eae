#pragma once

#include <string>

namespace host {

// The local time now, to the second, with its offset from UTC:
// "2026-12-16T17:40:12+0100". The log's lines stay on this machine.
std::string time_stamp();

// The time now in UTC, to the minute: "2026-12-17 09:30 UTC". A file that
// travels to other machines says when it was written in a zone they share.
std::string utc_time();

}  // namespace host
