#include "actions/export/export_queries.h"

#include "host/failure.h"

namespace actions {

std::string query_output(Runner& runner, const PackageQuery& query, std::string_view file) {
    auto captured = runner.capture(query.command);
    const auto& ending = captured.ending;
    if (found_nothing(query, ending.status(), captured.out)) return {};
    if (!ending.succeeded()) {
        throw Failure("cannot export " + std::string(file) + ": \"" + shell_text(query.command) +
                      "\" failed (" + host::ending_text(ending) + ")");
    }
    return captured.out;
}

AddedPackages added_packages(Runner& runner, const Family& family) {
    return family.added_packages(family, [&](const PackageQuery& query) {
        return query_output(runner, query, "programs.txt");
    });
}

}  // namespace actions
