#include "actions/export_queries.h"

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

std::string programs_query(const ListQuery& query) {
    return query_output(query, "programs.txt");
}

AddedPackages debian_added_packages() {
    auto manual = programs_query({program({"apt-mark", "showmanual"})});
    auto packages =
        programs_query({program({"dpkg-query", "-W", "-f=" + std::string(dpkg_query_format)})});
    std::string initial;
    if (host::system_file_exists(installer_status)) {
        initial = programs_query({program({"gzip", "-dc", host::system_path(installer_status)})});
    }
    return debian_added(manual, packages, initial);
}

AddedPackages arch_added_packages() {
    auto explicit_names = programs_query({program({"pacman", "-Qqen"}), 1});
    // The field names are read, which pacman translates.
    auto info = program({"pacman", "-Qi"});
    info.environment.emplace_back("LC_ALL=C");
    return arch_added(explicit_names, programs_query({info, 1}));
}

AddedPackages fedora_added_packages() {
    return fedora_added(programs_query(
        {program({"dnf", "repoquery", "--installed", "--queryformat", "%{name} %{reason}\\n"})}));
}

// What was layered on the image, as the booted deployment asked for it.
AddedPackages layered_packages() {
    // --booted narrows the list to the booted deployment; it is still picked
    // out by its flag, so that no other deployment's list can stand in.
    auto status = program({"rpm-ostree", "status", "--booted", "--json"});
    auto json = programs_query({status});
    auto prefix = "cannot export programs.txt: \"" + shell_text(status) + "\" ";
    try {
        auto booted = catalogue::booted_layered_packages(json);
        if (!booted) throw Failure(prefix + "shows no booted deployment");
        return {*booted, 0};
    } catch (const catalogue::TextError& error) {
        throw Failure(prefix + "printed malformed output: " + std::to_string(error.line) + ":" +
                      std::to_string(error.column) + ": " + error.message);
    }
}

}  // namespace

std::string query_output(const ListQuery& query, std::string_view file) {
    auto captured = capture(query.command);
    if (captured.status == query.none_status && trimmed(captured.out).empty()) return {};
    if (captured.status != 0) {
        throw Failure("cannot export " + std::string(file) + ": \"" + shell_text(query.command) +
                      "\" failed with exit status " + std::to_string(captured.status));
    }
    return captured.out;
}

AddedPackages added_packages(const Family& family) {
    if (family.image_based) return layered_packages();
    switch (family.id) {
        case FamilyId::arch:
            return arch_added_packages();
        case FamilyId::debian:
            return debian_added_packages();
        case FamilyId::fedora:
            break;
    }
    return fedora_added_packages();
}

}  // namespace actions
