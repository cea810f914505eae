#pragma once

namespace host {

// How a child ended, from the status waitpid() gave for it.
struct ProcessEnd {
    int status = 1;  // its exit status, or 128 plus the signal that ended it
    int signal = 0;  // the signal that ended it, if one did
};

ProcessEnd decode_wait_status(int wait_status);

}  // namespace host
