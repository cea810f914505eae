/*
 * Resolves each needed name to installed packages as the edge is added, so that the later walk
 * follows real package names only.
 */
#include "actions/family/dependency_graph.h"

namespace actions {

void DependencyGraph::add_package(std::string_view name,
                                  const std::vector<std::string_view>& provided) {
    // A package without dependencies still gets an entry, because installed() tests for the key.
    pulls_.try_emplace(std::string(name));
    for (auto virtual_name : provided)
        providers_[std::string(virtual_name)].emplace_back(name);
}

void DependencyGraph::add_dependency(std::string_view from, std::string_view needed) {
    auto source = pulls_.find(from);
    if (source == pulls_.end()) return;
    // The package of that name and every provider all count; a name nothing answers adds no edge.
    if (installed(needed)) source->second.emplace(needed);
    if (auto found = providers_.find(needed); found != providers_.end()) {
        for (const auto& provider : found->second)
            source->second.insert(provider);
    }
}

std::set<std::string, std::less<>> DependencyGraph::pulled_in_by(
    const std::vector<std::string>& seeds) const {
    std::set<std::string, std::less<>> reached;
    std::vector<std::string_view> pending(seeds.begin(), seeds.end());
    while (!pending.empty()) {
        auto name = pending.back();
        pending.pop_back();
        auto found = pulls_.find(name);
        if (found == pulls_.end()) continue;
        for (const auto& next : found->second) {
            // Only a first arrival is queued, so dependency cycles end. The queued view points
            // into `pulls_`, which stays unchanged during the walk.
            if (reached.insert(next).second) pending.push_back(next);
        }
    }
    return reached;
}

}  // namespace actions
