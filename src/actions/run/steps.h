#pragma once

#include "actions/family/command.h"
#include "actions/run/run.h"

namespace actions {

// The commands of one action, each building on the ones before it (yay's
// build tools, its clone, its build; flatpak, then Flathub, then the apps).
// Once one is not started because its package database is locked (left
// stale, or perhaps in use), the later ones are not started either: the
// action is left undone rather than half done, and after the lock is removed
// the next try does all of it.
class Steps {
  public:
    explicit Steps(Runner& runner) : runner_(runner) {}
    // As Runner::run, or status 1 without starting anything once a step
    // before was held back by the lock.
    int run(const Command& command);
    // Whether a step was held back by the lock, and with it the rest.
    bool held() const { return held_; }

  private:
    Runner& runner_;
    bool held_ = false;
};

}  // namespace actions
