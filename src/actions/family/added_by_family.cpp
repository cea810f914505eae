#include "actions/family/added_by_family.h"

#include "host/failure.h"
#include "host/system_state.h"
#include "text/dpkg_packages.h"
#include "text/ostree_status.h"
#include "text/text_error.h"

namespace actions {
namespace {

// Where debian-installer ran, what it put down: dpkg status stanzas.
constexpr std::string_view installer_status = "/var/log/installer/initial-status.gz";

}  // namespace

void not_understood(const Command& query, std::string_view file, const text::NotAName& refused) {
    throw Failure("cannot export " + std::string(file) + ": \"" + shell_text(query) +
                  "\" printed a word that is not a name: " + refused.message);
}

AddedPackages debian_added_packages(const Family& family, const QueryAnswer& answer) {
    const auto& manual_query = family.explicit_packages.command;
    auto packages_query =
        program({"dpkg-query", "-W", "-f=" + std::string(text::dpkg_query_format)});
    auto manual = answer(family.explicit_packages);
    auto packages = answer({packages_query});
    std::string initial;
    if (host::system_file_exists(installer_status)) {
        initial = answer({program({"gzip", "-dc", host::system_path(installer_status)})});
    }
    return understood(debian_added(*family.names, manual, packages, initial),
                      {manual_query, packages_query}, "programs.txt");
}

AddedPackages arch_added_packages(const Family& family, const QueryAnswer& answer) {
    auto explicit_names = answer(family.explicit_packages);
    // The field names are read, which pacman translates.
    auto info = program_in_c_locale({"pacman", "-Qi"});
    auto installed = answer({info, false, text::names_in, true});
    return understood(arch_added(*family.names, explicit_names, installed),
                      {family.explicit_packages.command, info}, "programs.txt");
}

AddedPackages fedora_added_packages(const Family& family, const QueryAnswer& answer) {
    auto query =
        program({"dnf", "repoquery", "--installed", "--queryformat", "%{name} %{reason}\\n"});
    auto printed = answer({query});
    return understood(fedora_added(*family.names, printed), {query}, "programs.txt");
}

// What was layered on the image, as the booted deployment asked for it.
AddedPackages layered_packages(const Family& family, const QueryAnswer& answer) {
    // --booted narrows the list to the booted deployment; it is still picked
    // out by its flag, so that no other deployment's list can stand in.
    auto status = program({"rpm-ostree", "status", "--booted", "--json"});
    auto json = answer({status});
    auto prefix = "cannot export programs.txt: \"" + shell_text(status) + "\" ";
    auto booted = text::booted_layered_packages(json);
    if (!booted) {
        const auto& error = booted.error();
        throw Failure(prefix + "printed malformed output: " + std::to_string(error.line) + ":" +
                      std::to_string(error.column) + ": " + error.message);
    }
    if (!*booted) throw Failure(prefix + "shows no booted deployment");
    for (const auto& name : **booted) {
        if (auto taken = text::taken_name(*family.names, name); !taken) {
            not_understood(status, "programs.txt", taken.error());
        }
    }
    return AddedPackages{**booted, 0};
}

}  // namespace actions
