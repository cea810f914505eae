// What apply reads from the package tools' answers: recorded outputs in,
// names out.
#include <gtest/gtest.h>

#include <string>

#include "text/name_sets.h"

namespace {

using Names = text::NameSet;

TEST(QueryOutput, NamesSeparatedByBlanksOrLineBreaksSortedEachOnce) {
    EXPECT_EQ(text::names_in("vim\ngit\r\nbash\n"), (Names{"bash", "git", "vim"}));
    // dnf 5 prints exactly the format: a blank after each name.
    EXPECT_EQ(text::names_in("vim git  vim "), (Names{"git", "vim"}));
    EXPECT_EQ(text::names_in(" \n\t"), Names{});
}

TEST(QueryOutput, DpkgStatusKeepsOnlyWantedAndInstalledPackages) {
    struct Case {
        const char* name;
        std::string recorded;
        Names installed;
    } cases[] = {
        {"the states",
         "ii  hello:amd64\n"
         "rc  figlet:amd64\n"  // removed, its configuration left
         "iU  cowsay:all\n"    // unpacked, not configured
         "iF  sl:amd64\n"      // half configured
         "iiR broken:amd64\n"  // installed, but needs reinstalling
         "hi  held:amd64\n"    // installed, held
         "hiR held-broken:amd64\n"
         "un  never:\n"  // known, never installed
         "ii  dpkg:amd64\n"
         "ii  \n",
         {"dpkg", "dpkg:amd64", "held", "held:amd64", "hello", "hello:amd64"}},
        // A foreign package only by its qualified name, as apt-mark lists it;
        // one of `all` by both.
        {"architectures",
         "ii  libjq1:i386\nii  libjq1:amd64\nii  dpkg:amd64\nii  tzdata:all\n"
         "hi  wine32:i386\n",
         {"dpkg", "dpkg:amd64", "libjq1", "libjq1:amd64", "libjq1:i386", "tzdata", "tzdata:all",
          "wine32:i386"}},
        {"native arm64, read from dpkg's line wherever it comes",
         "ii  hello:amd64\nii  hello:arm64\nii  dpkg:arm64\n",
         {"dpkg", "dpkg:arm64", "hello", "hello:amd64", "hello:arm64"}},
        {"names without an architecture", "ii  hello\nii  libc6\n", {"hello", "libc6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text::installed_in_dpkg_status(c.recorded), c.installed);
    }
}

TEST(QueryOutput, AptPolicyKnowsOnlyPackagesWithACandidate) {
    // apt-cache policy hello sl virtual-only no-such-package (LC_ALL=C): the
    // unknown name gets no block at all.
    const std::string recorded =
        "hello:\n"
        "  Installed: (none)\n"
        "  Candidate: 2.10-3\n"
        "  Version table:\n"
        "     2.10-3 500\n"
        "        500 http://deb.debian.org/debian bookworm/main amd64 Packages\n"
        "virtual-only:\n"
        "  Installed: (none)\n"
        "  Candidate: (none)\n"
        "  Version table:\n"
        "sl:\r\n"
        "  Installed: 5.02-1+b1\r\n"
        "  Candidate: 5.02-1+b1\r\n"
        "  Version table:\r\n"
        " *** 5.02-1+b1 500\r\n";
    EXPECT_EQ(text::known_in_apt_policy(recorded), (Names{"hello", "sl"}));
    EXPECT_EQ(text::known_in_apt_policy(""), Names{});
}

// What apt-get -s install prints as a user: every "Inst" line is a package
// the transaction installs or upgrades, of any architecture; the lines of
// packages only configured, kept or listed in the prose are not.
TEST(QueryOutput, AptSimulationGivesEveryPackageItWouldInstall) {
    const std::string recorded =
        "NOTE: This is only a simulation!\n"
        "      apt-get needs root privileges for real execution.\n"
        "      Keep also in mind that locking is deactivated,\n"
        "      so don't depend on the relevance to the real current situation!\n"
        "Reading package lists...\n"
        "Building dependency tree...\n"
        "Reading state information...\n"
        "The following additional packages will be installed:\n"
        "  fortunes-min librecode0\n"
        "Suggested packages:\n"
        "  fortunes x11-utils\n"
        "The following NEW packages will be installed:\n"
        "  figlet fortune-mod fortunes-min librecode0\n"
        "0 upgraded, 4 newly installed, 0 to remove and 0 not upgraded.\n"
        "Inst librecode0 (3.6-25 Debian:12.5/stable [amd64])\n"
        "Inst fortune-mod (1:1.99.1-7.3 Debian:12.5/stable [amd64])\n"
        "Inst libc6 [2.36-9] (2.36-9+deb12u4 Debian-Security:12/stable-security [amd64]) []\n"
        "Inst libjq1:i386 (1.6-2.1 Debian:12.5/stable [i386])\r\n"
        "Inst figlet (2.2.5-3+b1 Debian:12.5/stable [amd64])\n"
        "Conf librecode0 (3.6-25 Debian:12.5/stable [amd64])\n"
        "Conf fortunes-min (1:1.99.1-7.3 Debian:12.5/stable [all])\n";
    EXPECT_EQ(text::installs_in_apt_simulation(recorded),
              (Names{"figlet", "fortune-mod", "libc6", "libjq1:i386", "librecode0"}));
    // Nothing to do: apt says so and lists no package.
    EXPECT_EQ(text::installs_in_apt_simulation(
                  "Reading package lists...\ncowsay is already the newest version (3.03+dfsg2-8).\n"
                  "0 upgraded, 0 newly installed, 0 to remove and 0 not upgraded.\n"),
              Names{});
}

TEST(QueryOutput, HoldsFindsExactNamesOnly) {
    Names names{"git", "vim"};
    EXPECT_TRUE(text::holds(names, "vim"));
    EXPECT_FALSE(text::holds(names, "vi"));
    EXPECT_FALSE(text::holds(names, "Vim"));
}

}  // namespace
