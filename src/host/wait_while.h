#pragma once

#include <functional>
#include <string_view>

namespace host {

// Says `announcement`, then polls `still_held` about every half second until
// it says no. Ctrl-C ends the wait as it ends a prompt: a Failure with the
// interrupted status. Ctrl-C is caught before the line shows, so that a
// person who answers the line at once still gets a clean end.
void wait_while(std::string_view announcement, const std::function<bool()>& still_held);

}  // namespace host
