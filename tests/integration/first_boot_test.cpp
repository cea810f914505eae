// The machine as it may come: an image-based Fedora (rpm-ostree instead of
// dnf), and Secure Boot before the NVIDIA driver. The system files are
// fixtures under the sandbox's system root.

#include <gtest/gtest.h>

#include "cases.h"

#include <string>
#include <vector>

#include "action_support.h"
#include "actions/family/addresses.h"
#include "harness.h"

namespace {

using actions_test::count_of;
using actions_test::main_menus;
using actions_test::write_main_menus;
using Lines = std::vector<std::string>;

// Holds the whole line with its newline, so a count of it does not pick up the dry run's "would
// take effect" wording.
const std::string reboot_note = "The changes take effect after a reboot (rpm-ostree).\n";
// Ends in a space because the cases append the package text directly: layered + "git lfs" gives
// one command with two packages.
const std::string layered = "sudo rpm-ostree install --idempotent --allow-inactive ";

// The middle part comes from rpmfusion_release, so the expected command isn't spelled out a second
// time here. Spacing around it is up to the caller, since nothing is inserted.
std::string rpmfusion_line(const std::string& start, const std::string& repository,
                           const std::string& end) {
    return start + actions_test::rpmfusion_release(repository) + end;
}

// ---- Image-based Fedora -------------------------------------------------

enum class Marker { none, ostree_booted, os_release };

// Has to run before the sandbox is run. The two markers are separate files and a call writes at
// most one, so each is tested as sufficient on its own. The ostree-booted file is empty: its
// presence is all there is to find.
void mark(const harness::Sandbox& box, Marker marker) {
    if (marker == Marker::ostree_booted) box.write_system_file("run/ostree-booted", "");
    if (marker == Marker::os_release) {
        // The values are double-quoted, bare and single-quoted, three forms that os-release
        // allows.
        box.write_system_file("etc/os-release",
                              "NAME=\"Fedora Linux\"\nVARIANT_ID=silverblue\n"
                              "OSTREE_VERSION='41.20241101.0'\n");
    }
}

// The cases fill this by position, with the base's label first, so a reordered or inserted field
// shifts the values in each case below.
struct AtomicCase : harness::Labelled {
    std::string menu_entry;
    std::string answers;  // after "1" for the entry
    Lines expected;
    // Counted per action, not per command: "programs" runs two installs and still expects 1.
    int notes;  // reboot lines
};

class ImageBasedFedora : public testing::TestWithParam<AtomicCase> {};

TEST_P(ImageBasedFedora, UsesRpmOstreeAndSaysTheChangesNeedAReboot) {
    // Both markers must lead to the same commands, so each case runs once for each, in a fresh
    // sandbox that carries over no calls or files.
    for (Marker marker : {Marker::ostree_booted, Marker::os_release}) {
        harness::Sandbox box;
        // dnf is installed as well, so a pass means rpm-ostree was chosen over it and not merely
        // used for want of it.
        box.add_tools({"dnf", "rpm-ostree", "sudo", "flatpak", "rpm"});
        // Answers "rpm -E %fedora" with a release number. Those calls are recorded too, so they
        // appear in the expected lines of "rpmfusion".
        box.on_call("rpm", "print 41\n");
        mark(box, marker);
        write_main_menus(box, GetParam().menu_entry + "\n");
        // The second entry holds a space and must reach the command as two words, not as one
        // quoted package.
        box.write_data("data/prompts/programs.txt", "vim\ngit lfs\n");
        box.write_data("data/prompts/flatpaks.txt", "{\"org.example.App\": \"Example\"}\n");

        // The leading "1" picks the only entry written to the main menu. Where an action returns
        // there, the last "2" in the case's answers is for that next menu.
        auto result = box.run_unprivileged({}, "1\n" + GetParam().answers);

        EXPECT_EQ(result.status, 0) << result.err;
        // Compares the full list, so an extra, missing or reordered command fails too.
        EXPECT_EQ(result.lines(), GetParam().expected);
        EXPECT_EQ(count_of(result.out, reboot_note), GetParam().notes) << result.out;
    }
}

// "drivers_back" chooses 4 and runs nothing, and "flatpaks_unchanged" runs only flatpak, so both
// expect no reboot line. "update" mixes rpm-ostree and flatpak and expects one. "rpmfusion" asks
// for the release again before each of its two repositories, hence four lines.
INSTANTIATE_TEST_SUITE_P(
    Actions, ImageBasedFedora,
    testing::Values(
        AtomicCase{"programs",
                   "Select and Install Programs",
                   "1 2\n",
                   {layered + "vim", layered + "git lfs"},
                   1},
        AtomicCase{
            "update", "Update System", "2\n", {"sudo rpm-ostree upgrade", "flatpak update -y"}, 1},
        AtomicCase{"nvidia", "Drivers", "1\n2\n", {layered + "akmod-nvidia"}, 1},
        AtomicCase{"drivers_back", "Drivers", "4\n2\n", {}, 0},
        AtomicCase{
            "rpmfusion",
            "Enable RPM Fusion",
            "2\n",
            {"rpm -E %fedora",
             rpmfusion_line("sudo rpm-ostree install --idempotent --allow-inactive ", "free", ""),
             "rpm -E %fedora",
             rpmfusion_line("sudo rpm-ostree install --idempotent --allow-inactive ", "nonfree",
                            "")},
            1},
        AtomicCase{"flatpaks_unchanged",
                   "Select and Install Flatpak Apps",
                   "1\n2\n",
                   {actions_test::flathub_remote_add, "flatpak install -y flathub org.example.App"},
                   0}),
    harness::CaseName());

// A dry run claims no outcome of commands it only showed: its lines say
// "would", once for each action.
TEST(ImageBasedFedoraDryRun, SaysWhatWouldHappenAndClaimsNothing) {
    harness::Sandbox box;
    box.add_tools({"dnf", "rpm-ostree", "sudo", "rpm"});
    mark(box, Marker::ostree_booted);
    write_main_menus(box, "Enable RPM Fusion\nSelect and Install Programs\n");
    box.write_data("data/prompts/programs.txt", "vim\ngit lfs\n");

    // 1 enables RPM Fusion, 2 at the next main menu opens the programs, and "1 2" marks both of
    // them.
    auto result = box.run_unprivileged({"--dry-run"}, "1\n2\n1 2\n");

    EXPECT_EQ(result.status, 0) << result.err;
    // Even the harmless rpm query must not run, which is why rpm gets no output to print here.
    EXPECT_TRUE(result.calls.empty()) << testing::PrintToString(result.lines());
    EXPECT_EQ(count_of(result.out, "RPM Fusion would be enabled by the commands above.\n"), 1)
        << result.out;
    // One for each of the two actions, although the second stands for two installs.
    EXPECT_EQ(count_of(result.out, "The changes would take effect after a reboot (rpm-ostree).\n"),
              2)
        << result.out;
    for (const char* claim : {"RPM Fusion has been enabled.", "RPM Fusion could not be enabled.",
                              "The changes take effect"}) {
        // The last claim is only the start of a sentence, so it catches the plain reboot line
        // whatever follows.
        EXPECT_EQ(count_of(result.out, claim), 0) << claim;
    }
}

struct AtomicCommandLineCase : harness::Labelled {
    std::vector<std::string> arguments;
    Lines expected;
};

class ImageBasedFedoraInstall : public testing::TestWithParam<AtomicCommandLineCase> {};

TEST_P(ImageBasedFedoraInstall, UsesRpmOstree) {
    harness::Sandbox box;
    box.add_tools({"dnf", "rpm-ostree", "sudo"});
    mark(box, Marker::ostree_booted);

    // No Secure Boot variable is written, so the nvidia case meets no question and needs no input.
    auto result = box.run(GetParam().arguments);

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.lines(), GetParam().expected);
    EXPECT_EQ(count_of(result.out, reboot_note), 1) << result.out;
}

// Packages named together on the command line share one transaction, "vim git", whereas the menu
// issues one command for each entry.
INSTANTIATE_TEST_SUITE_P(
    Options, ImageBasedFedoraInstall,
    testing::Values(AtomicCommandLineCase{"system",
                                          {"install", "--system", "vim", "git"},
                                          {layered + "vim git"}},
                    AtomicCommandLineCase{
                        "drivers", {"install", "--drivers", "nvidia"}, {layered + "akmod-nvidia"}}),
    harness::CaseName());

// The marker without rpm-ostree, or rpm-ostree without the marker: dnf, word
// for word as on any Fedora, and no reboot line.
TEST(ImageBasedFedoraNeeds, BothTheMarkerAndRpmOstree) {
    // true is the marker without rpm-ostree, false is rpm-ostree without the marker.
    for (bool marked : {false, true}) {
        harness::Sandbox box;
        box.add_tools(marked ? Lines{"dnf", "sudo"} : Lines{"dnf", "rpm-ostree", "sudo"});
        if (marked) mark(box, Marker::ostree_booted);
        write_main_menus(box, "Update System\n");

        auto menu = box.run({}, "1\n2\n");
        auto install = box.run({"install", "--system", "vim"});

        EXPECT_EQ(menu.status, 0) << menu.err;
        EXPECT_EQ(install.status, 0) << install.err;
        // The second result also holds the first run's call, because the sandbox keeps its record
        // across runs. Checking it alone therefore covers both.
        EXPECT_EQ(install.lines(), (Lines{"sudo dnf upgrade -y", "sudo dnf install -y vim"}));
        // Searches for the bare word, so a reboot hint in any wording fails.
        EXPECT_EQ(count_of(menu.out + install.out, "reboot"), 0);
    }
}

// ---- Secure Boot before NVIDIA ------------------------------------------

const std::string secure_boot_variable =
    "sys/firmware/efi/efivars/SecureBoot-8be4df61-93ca-11d2-aa0d-00e098032b8c";

// efivarfs puts four attribute bytes before the data, so the state is the fifth byte. The explicit
// length 4 is needed: without it the string would end at the first zero byte and the value would
// land second. The value is the number 0 or 1, not a digit character.
void set_secure_boot(const harness::Sandbox& box, char value) {
    box.write_system_file(secure_boot_variable, std::string("\x06\0\0\0", 4) + value);
}

struct SecureBootCase : harness::Labelled {
    std::vector<std::string> tools;
    std::string key_words;  // what the note must say for this family
    std::string install;    // the NVIDIA line
};

class SecureBoot : public testing::TestWithParam<SecureBootCase> {};

TEST_P(SecureBoot, OnSaysWhatTheModuleNeedsAndAsksBeforeNvidia) {
    const auto& param = GetParam();
    for (bool go_on : {true, false}) {
        harness::Sandbox box;
        box.add_tools(param.tools);
        set_secure_boot(box, 1);
        write_main_menus(box, "Drivers\n");

        // Drivers, then NVIDIA, then Yes or No to the question, then 2 for the main menu that
        // follows.
        auto result = box.run({}, std::string("1\n1\n") + (go_on ? "1" : "2") + "\n2\n");

        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find("Secure Boot is on: "), std::string::npos) << result.out;
        EXPECT_NE(result.out.find(param.key_words), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("? Install the NVIDIA driver anyway?\n  1) Yes\n  2) No\n"),
                  std::string::npos)
            << result.out;
        // Declining must leave no command at all, not just skip the driver line.
        EXPECT_EQ(result.lines(), go_on ? Lines{param.install} : Lines{});
        EXPECT_EQ(count_of(result.out, "The NVIDIA driver was not installed."), go_on ? 0 : 1);
        // Either answer leads back to the main menu; a No does not end the run.
        EXPECT_EQ(main_menus(result), 2);
    }
}

// Each family has its own key advice and install line, so advice for the wrong family fails on
// key_words.
INSTANTIATE_TEST_SUITE_P(
    Families, SecureBoot,
    testing::Values(SecureBootCase{"arch",
                                   {"pacman", "sudo"},
                                   "sign it with a key",
                                   "sudo pacman -S --noconfirm nvidia"},
                    SecureBootCase{"debian",
                                   {"apt", "sudo"},
                                   "\"sudo mokutil --import /var/lib/dkms/mok.pub\"",
                                   "sudo apt install -y nvidia-driver"},
                    SecureBootCase{"fedora",
                                   {"dnf", "sudo"},
                                   "\"sudo mokutil --import /etc/pki/akmods/certs/public_key.der\"",
                                   "sudo dnf install -y akmod-nvidia"}),
    harness::CaseName());

// Off, no variable (no EFI), or a driver that is no module of its own: no
// question, the line runs as always.
TEST(SecureBootQuiet, OffOrWithoutEfiOrForOtherVendors) {
    struct Case {
        int value;  // -1: no variable
        const char* vendor;
        const char* expected;
    };
    // The first two cases keep the NVIDIA choice and vary the firmware state. The third keeps
    // Secure Boot on and changes only the vendor, so the silence there is due to the driver.
    for (auto [value, vendor, expected] :
         {Case{0, "1", "sudo apt install -y nvidia-driver"},
          Case{-1, "1", "sudo apt install -y nvidia-driver"},
          Case{1, "2", "sudo apt install -y mesa-vulkan-drivers mesa-va-drivers"}}) {
        harness::Sandbox box;
        box.add_tools({"apt", "sudo"});
        if (value >= 0) set_secure_boot(box, static_cast<char>(value));
        write_main_menus(box, "Drivers\n");

        // No answer is supplied for a question. If one were asked, the final "2" would be taken as
        // No and the expected install line would be missing.
        auto result = box.run({}, std::string("1\n") + vendor + "\n2\n");

        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out.find("Secure Boot"), std::string::npos) << result.out;
        EXPECT_EQ(result.lines(), Lines{expected});
    }
}

TEST(SecureBootInstall, AsksBeforeInstallDriversNvidia) {
    for (bool go_on : {true, false}) {
        harness::Sandbox box;
        box.add_tools({"dnf", "sudo"});
        set_secure_boot(box, 1);

        // There is no menu here, so the answer to the question is the whole input.
        auto result = box.run({"install", "--drivers", "nvidia"}, go_on ? "1\n" : "2\n");

        // Declining counts as success: the status is 0 for both answers.
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find("/etc/pki/akmods/certs/public_key.der"), std::string::npos);
        // Unlike the menu's line for the same driver, this one carries no -y.
        EXPECT_EQ(result.lines(), go_on ? Lines{"sudo dnf install akmod-nvidia"} : Lines{});
    }
}

}  // namespace
