#pragma once

#include <string>
#include <string_view>
#include <vector>

// Which built-in install scripts the log of what ran shows ending well.
// Pure: the log's text in, names out.
namespace text {

// The log's lines are the time, the command as shown, how it ended and how
// long it took, tab-separated; a built-in script's run is shown as "bash
// /dev/fd/3  # the built-in docker.sh" (the script first where more are named).
// The scripts with a run that ended with "exit status 0", sorted, each once.
// A person's own script is shown by its path and is not one of them.
std::vector<std::string> scripts_ended_well(std::string_view log);

}  // namespace text
