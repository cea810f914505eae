/*
 * Prints what a person reads ahead of an install: the extra packages it brings along, and a
 * counter for each step of a longer run.
 */
#include "actions/install/before_installs.h"

#include "actions/run/pulled_in.h"
#include "host/output.h"
#include "text/escape.h"

namespace actions {

void say_pulled_in(Runner& runner, const Family& family, const std::vector<std::string>& names) {
    auto pulled = pulled_in(runner, family, names);
    if (pulled && !pulled->empty()) host::say(names_line("Also pulled in:", *pulled));
}

void say_progress(std::size_t position, std::size_t count, std::string_view name) {
    if (count < 2) return;
    // `position` counts from 0, so 1 of 5 reads "[2/5]".
    std::string line = "[" + std::to_string(position + 1) + "/" + std::to_string(count) + "] ";
    text::append_escaped(line, name);
    host::say(line);
}

}  // namespace actions
