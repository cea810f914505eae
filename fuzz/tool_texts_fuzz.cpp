// The readers of what package tools print for undo and for lists of another
// family, of the history and of the shipped table of names, on any bytes:
// none throws, and every name one gives back stands in the text it read, so
// that nothing reaches a command line that the text did not hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "actions/run/history.h"
#include "resolve/name_table.h"
#include "resolve/program_ids.h"
#include "text/appstream.h"
#include "text/command_owners.h"
#include "text/package_names.h"
#include "text/removal_texts.h"

namespace {

void require(bool holds) {
    if (!holds) std::abort();
}

void from(std::string_view text, std::string_view name) {
    require(!name.empty() && text.find(name) != std::string_view::npos);
}

template <typename Map>
void keys_and_values_from(std::string_view text, const Map& map) {
    for (const auto& [key, value] : map) {
        from(text, key);
        if (!value.empty()) from(text, value);
    }
}

void read_all(std::string_view text) {
    for (const auto& name : text::simulated_removals(text))
        from(text, name);
    for (const auto& [name, needed_by] : text::required_by(text)) {
        from(text, name);
        for (const auto& by : needed_by)
            from(text, by);
    }
    keys_and_values_from(text, text::app_runtimes(text));
    for (const auto& name : text::dpkg_removed_since(text, "2026-12-18 04:20:31"))
        from(text, name);
    for (const auto& name : text::pacman_removed_since(text, "2026-12-18 04:20:31"))
        from(text, name);
    auto marked = text::marked_auto(text, {{"figlet", "amd64"}});
    require(marked.find("Auto-Installed: 1\n") != std::string::npos);

    text::ComponentPackages components;
    text::add_dep11_components(text, components);
    text::add_xml_components(text, components);
    keys_and_values_from(text, components);
    keys_and_values_from(text, text::owners_in_apt_file(text));
    keys_and_values_from(text, text::owners_in_dnf_provides(text));
    keys_and_values_from(text, text::owners_in_pacman_files(text));

    auto ids = resolve::read_program_ids(text, text::arch_names);
    for (const auto& [name, leads] : ids.leads) {
        from(text, name);
        require(!text::name_fault(text::arch_names, name));
    }

    auto runs = actions::read_past_runs(text);
    if (runs) {
        int next = actions::next_run_number(text);
        for (const auto& run : *runs)
            require(run.number > 0 && run.number < next);
    }
    (void)resolve::read_name_table(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        read_all(text);
    } catch (...) {
        std::abort();
    }
    return 0;
}
