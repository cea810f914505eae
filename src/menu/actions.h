#pragma once

#include <string>
#include <string_view>
#include <vector>

// What the main-menu entries do. Each runs its commands through the host layer
// and ignores their statuses: the person reads the tools' own output. Whether
// the menu comes back afterwards is the driver's business.
namespace menu {

// packages.cpp: the turn's marked entries, in the order they were returned.
void install_programs(const std::vector<std::string>& selection);
void install_aur(const std::vector<std::string>& selection);
void install_other(const std::vector<std::string>& selection);

// flatpaks.cpp
void install_flatpaks();

// system.cpp
void update_system();
void install_drivers(std::string_view vendor);
void enable_rpmfusion();

}  // namespace menu
