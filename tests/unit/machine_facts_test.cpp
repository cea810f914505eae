// What the kernel's files and the log of what ran say, read into vendors and
// script names.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "text/machine_hardware.h"
#include "text/script_log.h"

namespace {

using text::Vendor;

// The vendor comes from the value of a line whose key is vendor_id, and the first such line
// decides: processor 0 says AuthenticAMD, so the later GenuineIntel is not used. A vendor string
// other than the two known ones, a text with no vendor_id line, and the word vendor_id inside
// another key's value all give nullopt.
TEST(MachineHardware, CpuVendorFromTheFirstVendorLine) {
    struct Case {
        std::string_view cpuinfo;
        std::optional<Vendor> vendor;
    };
    const Case cases[] = {
        {"processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\n", Vendor::intel},
        {"processor\t: 0\nvendor_id\t: AuthenticAMD\n\nprocessor\t: 1\nvendor_id\t: "
         "GenuineIntel\n",
         Vendor::amd},
        {"vendor_id\t: HygonGenuine\n", std::nullopt},
        {"processor\t: 0\nBogoMIPS\t: 48.00\nCPU implementer\t: 0x41\n", std::nullopt},
        {"model name\t: vendor_id GenuineIntel\n", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::cpu_vendor(c.cpuinfo), c.vendor) << c.cpuinfo;
}

// Both arguments are given as a file holds them, with the line break at the end. The class must
// begin with 0x03 for the vendor to count, whatever the digits after it.
TEST(MachineHardware, GpuVendorOnlyForDisplayControllers) {
    EXPECT_EQ(text::gpu_vendor("0x030000\n", "0x10de\n"), Vendor::nvidia);
    EXPECT_EQ(text::gpu_vendor("0x038000\n", "0x1002\n"), Vendor::amd);
    EXPECT_EQ(text::gpu_vendor("0x030200\n", "0x8086\n"), Vendor::intel);
    // An Intel host bridge and an NVIDIA audio function are no GPUs.
    EXPECT_EQ(text::gpu_vendor("0x060000\n", "0x8086\n"), std::nullopt);
    EXPECT_EQ(text::gpu_vendor("0x040300\n", "0x10de\n"), std::nullopt);
    // A display class is not enough by itself: a vendor ID that matches none of the three vendors
    // gives nullopt.
    EXPECT_EQ(text::gpu_vendor("0x030000\n", "0x1af4\n"), std::nullopt);
}

TEST(ScriptLog, BuiltInScriptsThatEndedWell) {
    constexpr std::string_view log =
        "2026-01-05T10:00:00+0100\tsudo apt install -y git\texit status 0\t2.1 s\n"
        "2026-01-05T10:01:00+0100\tbash /dev/fd/3  # the built-in docker.sh\t"
        "exit status 0\t40.2 s\n"
        "2026-01-05T10:02:00+0100\tbash /dev/fd/3  # the built-in tailscale.sh\t"
        "exit status 1\t3.0 s\n"
        "2026-01-05T10:03:00+0100\tbash /home/ann/.config/setup/scripts/openvpn3.sh\texit "
        "status 0\t1.0 s\n"
        "2026-01-05T10:04:00+0100\tbash /dev/fd/3  # the built-in oh-my-posh.sh\t"
        "killed by signal SIGINT\t1.0 s\n"
        "2026-01-06T09:00:00+0100\tbash /dev/fd/3  # the built-in docker.sh\t"
        "exit status 0\t5.0 s\n"
        "2026-01-06T09:01:00+0100\tbash /dev/fd/3  # the built-in oh-my-posh.sh\t"
        "exit status 0\t9.0 s\n"
        "not a line of the log\n";
    // docker.sh ended well twice but is listed once. oh-my-posh.sh counts through its second run,
    // although the first was killed. tailscale.sh is left out for its exit status 1, openvpn3.sh
    // because it ran from a path and not as a built-in, and the last line is passed over.
    EXPECT_EQ(text::scripts_ended_well(log),
              (std::vector<std::string>{"docker.sh", "oh-my-posh.sh"}));
}

}  // namespace
