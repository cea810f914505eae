#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "host/result.h"
#include "text/package_names.h"
#include "text/tool_text.h"

// The installed packages as `dpkg-query -W` prints them in the export's
// format, and which of them answer a relation of another, by name or
// Provides and by architecture. Pure: text in, packages out.
namespace text {

// The fields, in this order and tab-separated, that read_dpkg_packages reads,
// one installed package a line.
inline constexpr std::string_view dpkg_query_format =
    "${Package}\\t${Architecture}\\t${Multi-Arch}\\t${db:Status-Status}\\t${Priority}\\t"
    "${Essential}\\t${Provides}\\t${Pre-Depends}\\t${Depends}\\t${Recommends}\\n";

// One name of a relation: "libc6 (>= 2.36)", "perl:any".
struct Relation {
    std::string_view name;
    std::string_view arch;  // as qualified: "", "any", "native", "i386"
};

// "a | b": any one of them will do.
using Alternatives = std::vector<Relation>;

struct DpkgPackage {
    std::string_view name, arch, multi_arch, priority, essential;
    std::vector<std::string_view> provides;
    std::vector<Alternatives> depends;  // Pre-Depends, then Depends
    std::vector<Alternatives> recommends;
};

struct DpkgPackages {
    std::vector<DpkgPackage> installed;  // of status "installed" only
    // dpkg's own architecture, which is always the native one; empty where
    // dpkg is not among them.
    std::string_view native;
    // Every name a package answers to, its own and those it provides: the
    // packages, by their index in `installed`.
    std::map<std::string_view, std::vector<std::size_t>> answering_to;
};

// `output` in dpkg_query_format. Every package's name follows `names`: one
// that does not is the error, with `input`.
Result<DpkgPackages, NotAName> read_dpkg_packages(std::string_view output, const NameGrammar& names,
                                                  std::size_t input);

// The groups of a relation field ("a (>= 1), b:any | c"), versions left off.
std::vector<Alternatives> relations_in(std::string_view field);

// The installed packages that answer `relation` of package `from`: by name
// or Provides, of the architecture the relation asks for (`from`'s own
// where it names none, the native one for an `all` package) or of any for
// ":any"; a package of architecture `all` or of Multi-Arch "foreign" answers
// every architecture.
std::vector<std::size_t> answering(const DpkgPackages& packages, const Relation& relation,
                                   const DpkgPackage& from);

// The installed package apt-mark names so: "jq" for the native architecture
// or `all`, "libjq1:i386" for another. None where there is none.
std::optional<std::size_t> package_named(const DpkgPackages& packages, std::string_view word);

}  // namespace text
