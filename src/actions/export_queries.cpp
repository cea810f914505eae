#include "actions/export_queries.h"

#include "actions/dpkg_packages.h"
#include "actions/run.h"
#include "actions/tool_text.h"
#include "catalogue/ostree_status.h"
#include "catalogue/text_error.h"
#include "host/failure.h"
#include "host/system_state.h"

namespace actions {
namespace {

// Where debian-installer ran, what it put down: dpkg status stanzas.
constexpr std::string_view installer_status = "/var/log/installer/initial-status.gz";

std::string programs_query(const PackageQuery& query) {
    return query_output(query, "programs.txt");
}

// What `read` makes of the answers of `queries`, in their order; a word
// one of them printed that is not a name stops the export.
template <typename Read>
AddedPackages read_answers(const std::vector<Command>& queries, Read read) {
    try {
        return read();
    } catch (const NotAName& refused) {
        not_understood(queries.at(refused.input), "programs.txt", refused);
    }
}

}  // namespace

AddedPackages debian_added_packages(const Family& family) {
    const auto& manual_query = family.explicit_packages.command;
    auto packages_query = program({"dpkg-query", "-W", "-f=" + std::string(dpkg_query_format)});
    auto manual = programs_query(family.explicit_packages);
    auto packages = programs_query({packages_query});
    std::string initial;
    if (host::system_file_exists(installer_status)) {
        initial = programs_query({program({"gzip", "-dc", host::system_path(installer_status)})});
    }
    return read_answers({manual_query, packages_query},
                        [&] { return debian_added(*family.names, manual, packages, initial); });
}

AddedPackages arch_added_packages(const Family& family) {
    auto explicit_names = programs_query(family.explicit_packages);
    // The field names are read, which pacman translates.
    auto info = program({"pacman", "-Qi"});
    info.environment.emplace_back("LC_ALL=C");
    auto installed = programs_query({info, false, names_in, true});
    return read_answers({family.explicit_packages.command, info},
                        [&] { return arch_added(*family.names, explicit_names, installed); });
}

AddedPackages fedora_added_packages(const Family& family) {
    auto query =
        program({"dnf", "repoquery", "--installed", "--queryformat", "%{name} %{reason}\\n"});
    auto answer = programs_query({query});
    return read_answers({query}, [&] { return fedora_added(*family.names, answer); });
}

// What was layered on the image, as the booted deployment asked for it.
AddedPackages layered_packages(const Family& family) {
    // --booted narrows the list to the booted deployment; it is still picked
    // out by its flag, so that no other deployment's list can stand in.
    auto status = program({"rpm-ostree", "status", "--booted", "--json"});
    auto json = programs_query({status});
    auto prefix = "cannot export programs.txt: \"" + shell_text(status) + "\" ";
    try {
        auto booted = catalogue::booted_layered_packages(json);
        if (!booted) throw Failure(prefix + "shows no booted deployment");
        return read_answers({status}, [&] {
            for (const auto& name : *booted)
                taken_name(*family.names, name);
            return AddedPackages{*booted, 0};
        });
    } catch (const catalogue::TextError& error) {
        throw Failure(prefix + "printed malformed output: " + std::to_string(error.line) + ":" +
                      std::to_string(error.column) + ": " + error.message);
    }
}

std::string query_output(const PackageQuery& query, std::string_view file) {
    auto captured = capture(query.command);
    int status = captured.ending.status();
    if (found_nothing(query, status, captured.out)) return {};
    if (status != 0) {
        throw Failure("cannot export " + std::string(file) + ": \"" + shell_text(query.command) +
                      "\" failed with exit status " + std::to_string(status));
    }
    return captured.out;
}

void not_understood(const Command& query, std::string_view file, const NotAName& refused) {
    throw Failure("cannot export " + std::string(file) + ": \"" + shell_text(query) +
                  "\" printed a word that is not a name: " + refused.message);
}

}  // namespace actions
