/*
 * Once a step is held back by the locked package database, later ones return failure without
 * reaching the runner.
 */
#include "actions/run/steps.h"

#include "host/failure.h"

namespace actions {

int Steps::run(const Command& command) {
    if (held_) return static_cast<int>(ExitStatus::failure);
    int status = runner_.run(command);
    // The status alone cannot tell a lock from a command that failed by itself, so the ending is
    // compared too.
    held_ = status != 0 && runner_.last_ending() == locked_ending;
    return status;
}

}  // namespace actions
