#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// The three families and every command the tool runs that differs between
// them: one row a family, one column a kind of command. The menu and the
// command line both take their commands from here.
namespace actions {

enum class FamilyId { arch, debian, fedora };

struct Family {
    FamilyId id;
    std::string_view name;                 // "arch", "debian", "fedora"
    std::vector<std::string_view> probes;  // its package tools, the first found marks it
    std::string_view install;              // the install words that follow sudo
    std::string_view upgrade;              // the whole-system upgrade, a fixed line
    std::string_view admin_group;          // whose members sudo lets in
};

extern const Family arch;
extern const Family debian;
extern const Family fedora;

// The orders in which the families are probed. The main menu's family goes by
// pacman first (an Arch machine may carry apt); installing a tool and the
// drivers go by apt first.
using ProbeOrder = std::array<const Family*, 3>;
inline constexpr ProbeOrder detection_order{&arch, &debian, &fedora};
inline constexpr ProbeOrder bootstrap_order{&debian, &fedora, &arch};

// The first family of `order` whose package tool is on PATH, looked up afresh.
const Family* find_family(const ProbeOrder& order);

// "arch", "debian", "fedora" or "unknown", by detection_order.
std::string detect_distro();

// "sudo <install words> <packages>": a fixed line for packages the tool names.
std::string install_line(const Family& family, std::string_view packages);

// The argument vector after "sudo" that installs a catalogue entry or the
// names given on the command line.
std::vector<std::string> install_arguments(const Family& family,
                                           const std::vector<std::string>& names);

// The GPU driver packages of one vendor, per family.
struct Driver {
    std::string_view vendor;                   // as the menu lists it: "NVIDIA"
    std::string_view word;                     // as `install --drivers` takes it: "nvidia"
    std::array<std::string_view, 3> packages;  // by FamilyId; empty: ask which
    std::string_view command_line;             // what `install --drivers` asks dnf for
};

extern const std::array<Driver, 3> drivers;

// The driver that `install --drivers` names by `word`, if any.
const Driver* find_driver(std::string_view word);

// The vendors in the order the menu offers them.
std::vector<std::string_view> driver_vendors();

}  // namespace actions
