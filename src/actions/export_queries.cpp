#include "actions/export_queries.h"

#include "actions/dpkg_packages.h"
#include "actions/tool_text.h"
#include "catalogue/ostree_status.h"
#include "catalogue/text_error.h"
#include "host/failure.h"
#include "host/system_state.h"

namespace actions {
namespace {

// Where debian-installer ran, what it put down: dpkg status stanzas.
constexpr std::string_view installer_status = "/var/log/installer/initial-status.gz";

std::string programs_query(Runner& runner, const ListQuery& query) {
    return query_output(runner, query, "programs.txt");
}

AddedPackages debian_added_packages(Runner& runner, const NameGrammar& names) {
    auto manual_query = program({"apt-mark", "showmanual"});
    auto packages_query = program({"dpkg-query", "-W", "-f=" + std::string(dpkg_query_format)});
    auto manual = programs_query(runner, {manual_query});
    auto packages = programs_query(runner, {packages_query});
    std::string initial;
    if (host::system_file_exists(installer_status)) {
        initial =
            programs_query(runner, {program({"gzip", "-dc", host::system_path(installer_status)})});
    }
    return understood(debian_added(names, manual, packages, initial),
                      {manual_query, packages_query}, "programs.txt");
}

AddedPackages arch_added_packages(Runner& runner, const NameGrammar& names) {
    auto explicit_query = program({"pacman", "-Qqen"});
    auto explicit_names = programs_query(runner, {explicit_query, 1});
    // The field names are read, which pacman translates.
    auto info = program({"pacman", "-Qi"});
    info.environment.emplace_back("LC_ALL=C");
    auto installed = programs_query(runner, {info, 1});
    return understood(arch_added(names, explicit_names, installed), {explicit_query, info},
                      "programs.txt");
}

AddedPackages fedora_added_packages(Runner& runner, const NameGrammar& names) {
    auto query =
        program({"dnf", "repoquery", "--installed", "--queryformat", "%{name} %{reason}\\n"});
    auto answer = programs_query(runner, {query});
    return understood(fedora_added(names, answer), {query}, "programs.txt");
}

// What was layered on the image, as the booted deployment asked for it.
AddedPackages layered_packages(Runner& runner, const NameGrammar& names) {
    // --booted narrows the list to the booted deployment; it is still picked
    // out by its flag, so that no other deployment's list can stand in.
    auto status = program({"rpm-ostree", "status", "--booted", "--json"});
    auto json = programs_query(runner, {status});
    auto prefix = "cannot export programs.txt: \"" + shell_text(status) + "\" ";
    auto booted = catalogue::booted_layered_packages(json);
    if (!booted) {
        const auto& error = booted.error();
        throw Failure(prefix + "printed malformed output: " + std::to_string(error.line) + ":" +
                      std::to_string(error.column) + ": " + error.message);
    }
    if (!*booted) throw Failure(prefix + "shows no booted deployment");
    for (const auto& name : **booted) {
        if (auto taken = taken_name(names, name); !taken) {
            not_understood(status, "programs.txt", taken.error());
        }
    }
    return AddedPackages{**booted, 0};
}

}  // namespace

std::string query_output(Runner& runner, const ListQuery& query, std::string_view file) {
    auto captured = runner.capture(query.command);
    const auto& ending = captured.ending;
    bool none = ending.kind == host::Ending::Kind::exited && ending.number == query.none_status;
    if (none && trimmed(captured.out).empty()) return {};
    if (!ending.succeeded()) {
        throw Failure("cannot export " + std::string(file) + ": \"" + shell_text(query.command) +
                      "\" failed (" + host::ending_text(ending) + ")");
    }
    return captured.out;
}

void not_understood(const Command& query, std::string_view file, const NotAName& refused) {
    throw Failure("cannot export " + std::string(file) + ": \"" + shell_text(query) +
                  "\" printed a word that is not a name: " + refused.message);
}

AddedPackages added_packages(Runner& runner, const Family& family) {
    const auto& names = *family.names;
    if (family.image_based) return layered_packages(runner, names);
    switch (family.id) {
        case FamilyId::arch:
            return arch_added_packages(runner, names);
        case FamilyId::debian:
            return debian_added_packages(runner, names);
        case FamilyId::fedora:
            break;
    }
    return fedora_added_packages(runner, names);
}

}  // namespace actions
