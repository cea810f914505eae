#pragma once

namespace host {

// Keeps sudo's credentials fresh for the rest of the run, so that a long run
// asks for the password once: a child process runs `sudo -n -v` about once a
// minute. Started once; later calls do nothing. The child never prompts (-n),
// stops at sudo's first refusal (a sudoers that caches nothing), reads and
// writes no terminal, sits in a process group of its own so that Ctrl-C
// reaches only the tool and its commands, and dies with the tool on every way
// out, SIGKILL included. The interval's seconds can be set by the environment
// variable SETUP_SUDO_REFRESH_SECONDS, a seam for the tests.
void keep_sudo_fresh();

}  // namespace host
