#pragma once

#include "actions/command.h"
#include "host/run.h"

// The one place the tool starts a command: every action's commands pass
// through here, so what the tool says it runs and what it really runs can
// never drift apart.
namespace actions {

// Runs `command` in the foreground with the tool's own terminal and returns
// its status (127 when it could not be started). A command through sudo on a
// machine without sudo runs as it stands where the tool is already root, and
// is not started elsewhere: one line says how to get sudo.
int run(const Command& command);

// Runs `command`, a query that reads and changes nothing (a program's words,
// never through sudo or a shell), and returns its standard output with its
// status; its input is /dev/null, its errors reach the person.
host::Captured capture(const Command& command);

}  // namespace actions
