#include "actions/run/pulled_in.h"

#include <algorithm>

#include "host/base/probe.h"
#include "text/escape.h"
#include "text/package_names.h"

namespace actions {

std::optional<text::NameSet> pulled_in(Runner& runner, const Family& family,
                                       const std::vector<std::string>& names) {
    if (!family.pulled_in || names.empty()) return std::nullopt;
    const auto& query = *family.pulled_in;
    // A machine without the asking tool only goes without the line.
    if (!host::on_path(query.command.words.front())) return std::nullopt;
    // A catalogue's word that is no name of the tool is not asked about.
    for (const auto& name : names) {
        if (family.names && text::name_fault(*family.names, name)) return std::nullopt;
    }
    auto answer = runner.answer(query, with_words(query.command, names));
    if (!answer) return std::nullopt;
    text::NameSet beyond;
    for (auto& name : query.read(*answer)) {
        if (std::find(names.begin(), names.end(), name) == names.end())
            beyond.push_back(std::move(name));
    }
    return beyond;
}

std::string names_line(std::string_view lead, const std::vector<std::string>& names) {
    std::string line(lead);
    for (const auto& name : names) {
        line += ' ';
        text::append_escaped(line, name);
    }
    return line;
}

}  // namespace actions
