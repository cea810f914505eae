// System update, GPU drivers and RPM Fusion from the main menu, against stub
// tools. Debian's upgrade and RPM Fusion's release packages are fixed lines
// run through the shell, so the stubs record the words the shell split them
// into; the other commands reach the stubs as argument words.

#include <gtest/gtest.h>

#include "cases.h"

#include <string>
#include <vector>

#include "action_support.h"
#include "actions/family/addresses.h"
#include "actions/install/actions.h"
#include "harness.h"

namespace {

using actions_test::count_of;
using actions_test::main_menus;
using actions_test::write_main_menus;
using Lines = std::vector<std::string>;

struct UpdateCase : harness::Labelled {
    std::vector<std::string> tools;
    const char* sudo_first_call;  // directives for sudo's first call, or ""
    Lines expected;
};

class UpdateSystem : public testing::TestWithParam<UpdateCase> {};

TEST_P(UpdateSystem, RunsOneUpgradeThenFlatpakUpdateAndShowsTheMenuAgain) {
    harness::Sandbox box;
    box.add_tools(GetParam().tools);
    if (*GetParam().sudo_first_call != '\0') box.on_call("sudo", GetParam().sudo_first_call, 1);
    write_main_menus(box, "Update System\n");

    auto result = box.run({}, "1\n2\n");

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(main_menus(result), 2);
    EXPECT_EQ(result.lines(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Machines, UpdateSystem,
    testing::Values(
        UpdateCase{"yay_instead_of_pacman",
                   {"pacman", "sudo", "yay", "flatpak"},
                   "",
                   {"yay --noconfirm", "flatpak update -y"}},
        UpdateCase{"pacman", {"pacman", "sudo"}, "", {"sudo pacman -Syu --noconfirm"}},
        UpdateCase{"pacman_before_apt",
                   {"pacman", "apt", "sudo", "flatpak"},
                   "",
                   {"sudo pacman -Syu --noconfirm", "flatpak update -y"}},
        UpdateCase{"apt", {"apt", "sudo"}, "", {"sudo apt update", "sudo apt upgrade -y"}},
        UpdateCase{"apt_upgrades_only_after_a_good_update",
                   {"apt", "sudo", "flatpak"},
                   "exit 100\n",
                   {"sudo apt update", "flatpak update -y"}},
        UpdateCase{
            "dnf", {"dnf", "sudo", "flatpak"}, "", {"sudo dnf upgrade -y", "flatpak update -y"}},
        UpdateCase{"yum_only_still_names_dnf", {"yum", "sudo"}, "", {"sudo dnf upgrade -y"}}),
    harness::CaseName());

struct DriverCase : harness::Labelled {
    std::vector<std::string> tools;
    const char* vendor_answer;  // 1 NVIDIA, 2 AMD, 3 Intel, 4 Back
    Lines expected;
};

class Drivers : public testing::TestWithParam<DriverCase> {};

// The first of apt, dnf/yum, pacman found decides the line, whatever the family.
TEST_P(Drivers, RunsTheVendorsLineForTheFirstToolFound) {
    harness::Sandbox box;
    box.add_tools(GetParam().tools);
    write_main_menus(box, "Drivers\n");

    auto result = box.run({}, std::string("1\n") + GetParam().vendor_answer + "\n2\n");

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(main_menus(result), 2);
    EXPECT_NE(result.out.find("? Select your GPU vendor\n  1) NVIDIA\n  2) AMD\n  3) Intel\n"
                              "  4) Back to Main Menu\n"),
              std::string::npos);
    EXPECT_EQ(result.out.find("? Choose driver"), std::string::npos);
    EXPECT_EQ(result.lines(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Vendors, Drivers,
    testing::Values(
        DriverCase{"arch_nvidia", {"pacman", "sudo"}, "1", {"sudo pacman -S --noconfirm nvidia"}},
        DriverCase{
            "arch_amd", {"pacman", "sudo"}, "2", {"sudo pacman -S --noconfirm mesa vulkan-radeon"}},
        DriverCase{"debian_nvidia", {"apt", "sudo"}, "1", {"sudo apt install -y nvidia-driver"}},
        DriverCase{"debian_amd",
                   {"apt", "sudo"},
                   "2",
                   {"sudo apt install -y mesa-vulkan-drivers mesa-va-drivers"}},
        DriverCase{"debian_intel",
                   {"apt", "sudo"},
                   "3",
                   {"sudo apt install -y mesa-va-drivers intel-media-va-driver"}},
        DriverCase{"fedora_nvidia", {"dnf", "sudo"}, "1", {"sudo dnf install -y akmod-nvidia"}},
        DriverCase{"fedora_amd",
                   {"dnf", "sudo"},
                   "2",
                   {"sudo dnf install -y mesa-va-drivers mesa-dri-drivers"}},
        DriverCase{
            "fedora_intel", {"dnf", "sudo"}, "3", {"sudo dnf install -y intel-media-driver"}},
        DriverCase{
            "yum_only_still_names_dnf", {"yum", "sudo"}, "1", {"sudo dnf install -y akmod-nvidia"}},
        // The run's one family: pacman comes first, as for every other entry.
        DriverCase{"arch_with_apt_uses_pacman",
                   {"pacman", "apt", "sudo"},
                   "2",
                   {"sudo pacman -S --noconfirm mesa vulkan-radeon"}},
        DriverCase{"arch_with_dnf_uses_pacman",
                   {"pacman", "dnf", "sudo"},
                   "2",
                   {"sudo pacman -S --noconfirm mesa vulkan-radeon"}},
        DriverCase{"back", {"pacman", "sudo"}, "4", {}}),
    harness::CaseName());

struct IntelCase : harness::Labelled {
    const char* answer;  // 1 intel-media-driver, 2 libva-intel-driver, 3 Back
    Lines expected;
};

class IntelOnArch : public testing::TestWithParam<IntelCase> {};

TEST_P(IntelOnArch, AsksWhichDriverThenShowsTheMenuAgain) {
    harness::Sandbox box;
    box.add_tools({"pacman", "sudo"});
    write_main_menus(box, "Drivers\n");

    auto result = box.run({}, std::string("1\n3\n") + GetParam().answer + "\n2\n");

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(main_menus(result), 2);
    EXPECT_NE(result.out.find("? Choose driver\n  1) intel-media-driver\n  2) libva-intel-driver\n"
                              "  3) Back to Main Menu\n"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(result.lines(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, IntelOnArch,
    testing::Values(
        IntelCase{"media_driver", "1", {"sudo pacman -S --noconfirm intel-media-driver"}},
        IntelCase{"libva_driver", "2", {"sudo pacman -S --noconfirm libva-intel-driver"}},
        IntelCase{"back", "3", {}}),
    harness::CaseName());

std::string rpmfusion_line(const std::string& repository) {
    return "sudo dnf install -y " + actions_test::rpmfusion_release(repository);
}

// The fields of an RpmFusionCase after its label, apart so that a row can
// name them: RpmFusionCase{"label", {.tools = ...}}.
struct RpmFusionFields {
    std::vector<std::string> tools;
    int failing_sudo_call = 0;  // 0: none fails
    Lines expected;
    const char* message;
    std::string failed;  // "HOW: free nonfree", the lines that failed and how
};

struct RpmFusionCase : harness::Labelled, RpmFusionFields {};

class EnableRpmFusion : public testing::TestWithParam<RpmFusionCase> {};

// The release number comes from `rpm -E %fedora`, run by the shell as each line
// runs; success is claimed only when both release packages went in.
TEST_P(EnableRpmFusion, InstallsBothReleasePackagesAndReportsTheOutcome) {
    harness::Sandbox box;
    box.add_tools(GetParam().tools);
    box.on_call("rpm", "print 41\n");
    if (GetParam().failing_sudo_call != 0) {
        box.on_call("sudo", "exit 1\n", GetParam().failing_sudo_call);
    }
    write_main_menus(box, "Enable RPM Fusion\n");

    // As an ordinary user: root would be let past a missing sudo.
    auto result = box.run_unprivileged({}, "1\n2\n");

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(main_menus(result), 2);
    EXPECT_EQ(result.lines(), GetParam().expected);
    const std::string message = GetParam().message;
    // The report of the failed lines, as the shell was given them, comes
    // after the message and before the next main menu.
    std::string report;
    for (const char* repository : {"free", "nonfree"}) {
        if (GetParam().failed.find(std::string(" ") + repository) == std::string::npos) continue;
        std::string line = rpmfusion_line(repository);
        line.replace(line.find("41"), 2, "$(rpm -E %fedora)");
        report += "Failed (" + GetParam().failed.substr(0, GetParam().failed.find(':')) +
                  "): " + line + "\n";
    }
    EXPECT_NE(result.out.find("\n" + message + "\n" + report + "? Main Menu\n"), std::string::npos)
        << result.out;
    EXPECT_EQ(count_of(result.out, "RPM Fusion has been enabled.") +
                  count_of(result.out, "RPM Fusion could not be enabled."),
              1)
        << result.out;
}

const Lines both_installed{"rpm -E %fedora", rpmfusion_line("free"), "rpm -E %fedora",
                           rpmfusion_line("nonfree")};

INSTANTIATE_TEST_SUITE_P(
    Outcomes, EnableRpmFusion,
    testing::Values(RpmFusionCase{"both_succeed",
                                  {.tools = {"dnf", "sudo", "rpm"},
                                   .expected = both_installed,
                                   .message = "RPM Fusion has been enabled.",
                                   .failed = ""}},
                    RpmFusionCase{"free_fails",
                                  {.tools = {"dnf", "sudo", "rpm"},
                                   .failing_sudo_call = 1,
                                   .expected = both_installed,
                                   .message = "RPM Fusion could not be enabled.",
                                   .failed = "exit status 1: free"}},
                    RpmFusionCase{"nonfree_fails",
                                  {.tools = {"dnf", "sudo", "rpm"},
                                   .failing_sudo_call = 2,
                                   .expected = both_installed,
                                   .message = "RPM Fusion could not be enabled.",
                                   .failed = "exit status 1: nonfree"}},
                    // Without sudo the lines are not even started.
                    RpmFusionCase{"no_sudo",
                                  {.tools = {"dnf", "rpm"},
                                   .expected = {},
                                   .message = "RPM Fusion could not be enabled.",
                                   .failed = "could not be started: free nonfree"}}),
    harness::CaseName());

}  // namespace
