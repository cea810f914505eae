#include "catalogue/words.h"

namespace catalogue {

std::vector<std::string> split_words(std::string_view value) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < value.size()) {
        at = value.find_first_not_of(" \t", at);
        if (at == std::string_view::npos) break;
        std::size_t end = value.find_first_of(" \t", at);
        if (end == std::string_view::npos) end = value.size();
        words.emplace_back(value.substr(at, end - at));
        at = end;
    }
    return words;
}

}  // namespace catalogue
