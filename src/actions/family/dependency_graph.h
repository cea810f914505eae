#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Which installed packages pull in which, as the package tools' own records
// say, and what one package brings along with it.
namespace actions {

class DependencyGraph {
  public:
    // `name` is installed; `provided` are the other names it answers to.
    void add_package(std::string_view name, const std::vector<std::string_view>& provided);

    // `from` pulls in whatever installed package is or provides `needed`.
    // Counted only after every package is added.
    void add_dependency(std::string_view from, std::string_view needed);

    bool installed(std::string_view name) const { return pulls_.contains(name); }

    // Every package that `seeds` pull in, directly or through others; the
    // seeds themselves only where one pulls in another.
    std::set<std::string, std::less<>> pulled_in_by(const std::vector<std::string>& seeds) const;

  private:
    std::map<std::string, std::set<std::string, std::less<>>, std::less<>> pulls_;
    std::map<std::string, std::vector<std::string>, std::less<>> providers_;
};

}  // namespace actions
