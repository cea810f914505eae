// `setup apply FOLDER` with what an export carries beside the lists: the
// other machine's hardware is listed, not installed, and this machine's is
// named; the built-in scripts that ended well there run again after the lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "action_support.h"
#include "harness.h"

namespace {

using actions_test::write_lists;

using Lines = std::vector<std::string>;
using actions_test::dpkg_query;
using harness::timeless;

// Sets up stub tools for a machine on which `hello` has an install candidate. The `apt-cache`
// answer is the same on each call, whatever package is asked about. `bash` is a stub too, so a
// built-in script shows up as a recorded call and its body never runs.
void debian_machine(const harness::Sandbox& box) {
    box.add_tools({"apt", "dpkg-query", "apt-cache", "sudo", "bash"});
    box.on_call("apt-cache", "print hello:\nprint   Candidate: 2.10-3\n");
}

TEST(ApplyCarried, HardwareIsListedNotInstalledAndThisMachinesIsNamed) {
    struct Case {
        const char* name;
        // True writes the device files below; the expected output then gains one line per GPU,
        // while the CPU line stays in both cases.
        bool pci;  // a chroot has no /sys
        std::string out;
    };
    // Only `hello` counts as to install: `intel-ucode` and `nvidia-driver` stand in programs.txt
    // but are held back by name. The name from hardware.txt comes first, then those found in
    // programs.txt.
    const std::string listed =
        "lists/programs.txt: 1 to install, 0 already there.\n"
        "Not installed, as they belong to the machine the lists came from: linux-firmware, "
        "intel-ucode, nvidia-driver.\n";
    const std::string cpu =
        "This machine's CPU is AMD: its microcode comes in amd64-microcode (sudo apt install -y "
        "amd64-microcode).\n";
    const Case cases[] = {
        {"with PCI devices", true,
         listed + "This machine has an NVIDIA GPU: setup install --drivers nvidia\n" +
             "This machine has an AMD GPU: setup install --drivers amd\n" + cpu},
        {"without /sys", false, listed + cpu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        harness::Sandbox box;
        debian_machine(box);
        write_lists(box, {{"programs.txt", "hello\nintel-ucode\nnvidia-driver\n"},
                          {"hardware.txt", "# the other machine's\nlinux-firmware\n"}});
        // Written in both cases, and the vendor differs from the listed `intel-ucode`, so the
        // microcode named must come from this machine and not from the lists.
        box.write_system_file("proc/cpuinfo",
                              "processor\t: 0\nvendor_id\t: AuthenticAMD\ncpu family\t: 25\n");
        if (c.pci) {
            const std::string devices = "sys/bus/pci/devices/";
            // Four devices but two GPU lines: the classes starting 0x03 are reported, the other
            // two are not. Vendor 0x10de appears twice and must give a single NVIDIA line, so the
            // vendor alone can't decide.
            for (const auto& [slot, pci_class, vendor] :
                 std::vector<std::tuple<std::string, std::string, std::string>>{
                     {"0000:00:00.0", "0x060000", "0x1022"},
                     {"0000:01:00.0", "0x030000", "0x10de"},
                     {"0000:01:00.1", "0x040300", "0x10de"},
                     {"0000:05:00.0", "0x038000", "0x1002"}}) {
                box.write_system_file(devices + slot + "/class", pci_class + "\n");
                box.write_system_file(devices + slot + "/vendor", vendor + "\n");
            }
        }
        auto result = box.run({"apply", "lists"});
        EXPECT_EQ(result.status, 0) << result.err;
        // The held-back names reach neither `apt-cache` nor `sudo`, and the GPU and microcode
        // hints start no command.
        EXPECT_EQ(result.lines(),
                  (Lines{dpkg_query, "apt-cache policy hello", "sudo apt install -y hello"}));
        EXPECT_EQ(timeless(result.out),
                  c.out +
                      "Summary: 1 installed, 0 already there, 0 not known here, 0 failed, "
                      "in T.\n");
    }
}

// Without hardware.txt and without a hardware name, nothing is said of it.
TEST(ApplyCarried, NoHardwareNoWord) {
    harness::Sandbox box;
    debian_machine(box);
    write_lists(box, {{"programs.txt", "hello\n"}});
    // With a CPU vendor to read, the missing microcode line follows from the lists, not from an
    // unknown CPU.
    box.write_system_file("proc/cpuinfo", "vendor_id\t: GenuineIntel\n");
    auto result = box.run({"apply", "lists"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(timeless(result.out),
              "lists/programs.txt: 1 to install, 0 already there.\n"
              "Summary: 1 installed, 0 already there, 0 not known here, 0 failed, in T.\n");
}

TEST(ApplyCarried, BuiltInScriptsRunAfterTheListsAndOthersAreRefused) {
    harness::Sandbox box;
    debian_machine(box);
    // Fails the second `bash` call only: docker.sh runs first and ends well, tailscale.sh is
    // second and ends with status 1.
    box.on_call("bash", "exit 1\n", 2);
    // Names may share a line or stand on their own. The refused word is reported at 3:1 because
    // the comment line counts, and the repeated docker.sh adds no third `bash` call.
    write_lists(box,
                {{"programs.txt", "hello\n"},
                 {"scripts.txt", "# scripts\ndocker.sh tailscale.sh\n../evil.sh\ndocker.sh\n"}});
    auto result = box.run({"apply", "lists"});
    // One failed or refused script is enough for status 1, though `hello` went in and the
    // remaining scripts still ran.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.lines(),
              (Lines{dpkg_query, "apt-cache policy hello", "sudo apt install -y hello",
                     "bash /dev/fd/3", "bash /dev/fd/3"}));
    EXPECT_EQ(result.err,
              "setup: lists/scripts.txt:3:1: \"../evil.sh\" is no built-in install script\n");
    // "1 installed" is `hello` alone; the script that succeeded isn't counted.
    EXPECT_EQ(timeless(result.out),
              "lists/programs.txt: 1 to install, 0 already there.\n"
              "Summary: 1 installed, 0 already there, 0 not known here, 1 failed, 1 refused, in "
              "T.\n"
              "Refused: ../evil.sh\n"
              "Failed: tailscale.sh (exit status 1)\n");

    // A dry run starts the built-in scripts too: they only preview.
    box.forget_calls();
    auto dry = box.run({"-n", "apply", "lists"});
    auto lines = dry.lines();
    // Counts single commands instead of comparing the whole list, so the queries a dry run may
    // make are left open.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "bash /dev/fd/3"), 2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "sudo apt install -y hello"), 0);
}

}  // namespace
