// The line-mode answer parser on any typed line and list size: an accepted
// answer only names entries of the list, each once and in order, and a single
// choice names exactly one; a refused one comes with a one-line hint.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "prompt/answer.h"

namespace {

void require(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    // Two bytes choose the list's length (small lists are the common case, so
    // the top bit widens the range now and then), one bit the form.
    std::size_t count = data[0] & 0x7f;
    if (data[0] & 0x80) count = count * 256 + data[1];
    bool multiple = data[2] & 1;
    std::string_view typed(reinterpret_cast<const char*>(data + 3), size - 3);

    auto answer = prompt::parse_answer(typed, count, multiple);
    if (!answer) {
        const auto& hint = answer.error();
        require(!hint.text.empty());
        require(hint.text.find('\n') == std::string::npos);
        return 0;
    }
    const auto& chosen = *answer;
    require(!chosen.empty());
    require(multiple || chosen.size() == 1);
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        require(chosen[i] < count);
        require(i == 0 || chosen[i - 1] < chosen[i]);
        // Every chosen entry was typed as its number.
        require(typed.find(std::to_string(chosen[i] + 1)) != std::string_view::npos);
    }
    return 0;
}
