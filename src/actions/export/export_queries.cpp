/*
 * Runs package queries through the given runner and turns a failed answer into a Failure that
 * names the list, so callers handle only text.
 */
#include "actions/export/export_queries.h"

#include "host/failure.h"

namespace actions {

std::string query_output(Runner& runner, const PackageQuery& query, std::string_view file) {
    auto answer = runner.answer(query, query.command);
    if (!answer) throw Failure("cannot export " + std::string(file) + ": " + answer.error());
    return *std::move(answer);
}

AddedPackages added_packages(Runner& runner, const Family& family) {
    // The family's row picks the queries; the callback only runs them.
    return family.added_packages(family, [&](const PackageQuery& query) {
        return query_output(runner, query, "programs.txt");
    });
}

}  // namespace actions
