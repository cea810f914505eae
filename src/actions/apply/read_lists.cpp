#include "actions/apply/read_lists.h"

#include <unordered_set>

#include "actions/export/list_texts.h"
#include "catalogue/catalogue_files.h"
#include "catalogue/mapping.h"
#include "catalogue/words.h"
#include "host/base/probe.h"
#include "host/output.h"
#include "host/safe_file.h"
#include "text/escape.h"
#include "text/text_error.h"

namespace actions {

std::string shown(std::string_view name) {
    std::string text;
    text::append_escaped(text, name);
    return text;
}

// The list `name` in `folder`, its words checked against `grammar`: a word
// that is no name of that tool is refused with its place and counted, and
// nothing of it reaches a command. None where the folder holds no such file,
// nor where someone but root and this user could change it: one line says
// why, and `refused` is set.
std::optional<List> read_list(const std::string& folder, std::string_view name,
                              const text::NameGrammar& grammar, ApplyTally& tally, bool& refused) {
    List list{list_file_in(folder, name), {}};
    if (!host::something_at(list.path)) return std::nullopt;
    auto safe = host::read_safe_text_file(list.path);
    if (!safe) {
        host::report_error("not reading " + list.path + ": " + safe.error());
        refused = true;
        return std::nullopt;
    }
    const std::string& text = *safe;
    std::unordered_set<std::string_view> seen;
    auto take = [&](std::string_view word, std::size_t line, std::size_t column) {
        if (auto fault = text::name_fault(grammar, word)) {
            host::report_error(text::describe_text_error(list.path, {line, column, *fault}));
            tally.refused.push_back(shown(word));
        } else if (seen.insert(word).second) {
            list.names.emplace_back(word);
        }
    };
    if (name == "flatpaks.txt") {
        // An ID is one word: one with a blank inside is refused whole.
        auto apps = catalogue::mapping_of(list.path, text);
        for (const auto& app : apps.entries)
            take(app.key, app.line, app.column);
    } else {
        for (const auto& line : catalogue::line_list_of(list.path, text)) {
            for (const auto& word : catalogue::placed_words(line.text))
                take(word.text, line.number, word.column);
        }
    }
    return list;
}

}  // namespace actions
