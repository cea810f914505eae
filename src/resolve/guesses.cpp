#include "resolve/guesses.h"

#include <algorithm>
#include <array>

namespace resolve {
namespace {

// Each family's usual names for a kind of package: NAME of `from` that
// starts with `from_prefix` and ends with `from_suffix` is, on `here`,
// `to_prefix` + the rest + `to_suffix`.
struct Rule {
    Side from;
    Side here;
    std::string_view from_prefix;
    std::string_view from_suffix;
    std::string_view to_prefix;
    std::string_view to_suffix;
};

constexpr Side A = Side::arch;
constexpr Side D = Side::debian;
constexpr Side F = Side::fedora;

constexpr std::array rules{
    // Arch to Debian.
    Rule{A, D, "python-", "", "python3-", ""},
    Rule{A, D, "ttf-", "", "fonts-", ""},
    Rule{A, D, "otf-", "", "fonts-", ""},
    Rule{A, D, "", "-fonts", "fonts-", ""},
    Rule{A, D, "xorg-", "", "", ""},
    Rule{A, D, "networkmanager", "", "network-manager", ""},
    Rule{A, D, "gst-plugins-", "", "gstreamer1.0-plugins-", ""},
    Rule{A, D, "gst-", "", "gstreamer1.0-", ""},
    Rule{A, D, "perl-", "", "lib", "-perl"},
    Rule{A, D, "haskell-", "", "libghc-", "-dev"},
    Rule{A, D, "nodejs-", "", "node-", ""},
    Rule{A, D, "lib", "", "lib", "-dev"},
    // Fedora to Debian.
    Rule{F, D, "", "-devel", "lib", "-dev"},
    Rule{F, D, "", "-devel", "", "-dev"},
    Rule{F, D, "perl-", "", "lib", "-perl"},
    Rule{F, D, "rubygem-", "", "ruby-", ""},
    Rule{F, D, "google-", "-fonts", "fonts-", ""},
    Rule{F, D, "", "-fonts", "fonts-", ""},
    Rule{F, D, "gstreamer1-", "", "gstreamer1.0-", ""},
    Rule{F, D, "networkmanager", "", "network-manager", ""},
    Rule{F, D, "nodejs-", "", "node-", ""},
    Rule{F, D, "ghc-", "", "libghc-", "-dev"},
    // Arch to Fedora.
    Rule{A, F, "python-", "", "python3-", ""},
    Rule{A, F, "ttf-", "", "", "-fonts"},
    Rule{A, F, "otf-", "", "", "-fonts"},
    Rule{A, F, "gst-plugins-", "", "gstreamer1-plugins-", ""},
    Rule{A, F, "gst-", "", "gstreamer1-", ""},
    Rule{A, F, "networkmanager", "", "NetworkManager", ""},
    Rule{A, F, "xorg-", "", "", ""},
    Rule{A, F, "haskell-", "", "ghc-", ""},
    // Debian to Arch.
    Rule{D, A, "python3-", "", "python-", ""},
    Rule{D, A, "fonts-", "", "ttf-", ""},
    Rule{D, A, "fonts-", "", "otf-", ""},
    Rule{D, A, "fonts-", "", "", "-fonts"},
    Rule{D, A, "lib", "-perl", "perl-", ""},
    Rule{D, A, "gstreamer1.0-", "", "gst-", ""},
    Rule{D, A, "network-manager", "", "networkmanager", ""},
    Rule{D, A, "node-", "", "nodejs-", ""},
    Rule{D, A, "libghc-", "-dev", "haskell-", ""},
    // Debian to Fedora.
    Rule{D, F, "fonts-", "", "", "-fonts"},
    Rule{D, F, "fonts-", "", "google-", "-fonts"},
    Rule{D, F, "lib", "-dev", "", "-devel"},
    Rule{D, F, "", "-dev", "", "-devel"},
    Rule{D, F, "gstreamer1.0-", "", "gstreamer1-", ""},
    Rule{D, F, "network-manager", "", "NetworkManager", ""},
    Rule{D, F, "ruby-", "", "rubygem-", ""},
    Rule{D, F, "node-", "", "nodejs-", ""},
    Rule{D, F, "libghc-", "-dev", "ghc-", ""},
    // Fedora to Arch.
    Rule{F, A, "python3-", "", "python-", ""},
    Rule{F, A, "", "-fonts", "ttf-", ""},
    Rule{F, A, "gstreamer1-", "", "gst-", ""},
    Rule{F, A, "networkmanager", "", "networkmanager", ""},
    Rule{F, A, "rubygem-", "", "ruby-", ""},
    Rule{F, A, "ghc-", "", "haskell-", ""},
    Rule{F, A, "", "-devel", "", ""},
};

// A build of the latest sources or a ready-made binary, as the AUR names
// them: the program itself is the name before.
constexpr std::array build_suffixes{std::string_view{"-git"}, std::string_view{"-bin"},
                                    std::string_view{"-appimage"}, std::string_view{"-nightly"}};

std::string lower(std::string_view name) {
    std::string text(name);
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    });
    return text;
}

void add(std::vector<std::string>& names, std::string name, std::string_view original) {
    if (name.empty() || name == original) return;
    if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(std::move(name));
}

void add_by_rules(std::vector<std::string>& names, std::string_view name, Side from, Side here,
                  std::string_view original) {
    for (const auto& rule : rules) {
        if (rule.from != from || rule.here != here) continue;
        if (!name.starts_with(rule.from_prefix) || !name.ends_with(rule.from_suffix)) continue;
        if (name.size() < rule.from_prefix.size() + rule.from_suffix.size()) continue;
        auto stem = name.substr(rule.from_prefix.size(),
                                name.size() - rule.from_prefix.size() - rule.from_suffix.size());
        if (stem.empty() && !rule.from_suffix.empty()) continue;
        add(names, std::string(rule.to_prefix) + std::string(stem) + std::string(rule.to_suffix),
            original);
    }
}

}  // namespace

std::vector<std::string> guessed_names(std::string_view name, Side from, Side here) {
    std::vector<std::string> names;
    if (from == here) return names;
    // Arch's and Debian's names are lower-case; Fedora's keep the upstream
    // spelling.
    std::string spelled = here == Side::fedora ? std::string(name) : lower(name);
    // Debian's names have no "_" (Arch's hunspell-en_us is hunspell-en-us).
    if (here == Side::debian) std::replace(spelled.begin(), spelled.end(), '_', '-');
    std::vector<std::string> forms{spelled};
    for (auto suffix : build_suffixes) {
        if (spelled.size() > suffix.size() && spelled.ends_with(suffix)) {
            forms.push_back(spelled.substr(0, spelled.size() - suffix.size()));
        }
    }
    for (const auto& form : forms) {
        add(names, form, name);
        // A program's own name first: a library's development files, the
        // last resort of Arch to Debian, only where nothing else fits.
        add_by_rules(names, form, from, here, name);
    }
    return names;
}

}  // namespace resolve
