// What apply reads from the package tools' answers: recorded outputs in,
// names out.
#include <gtest/gtest.h>

#include "actions/query_output.h"

namespace {

using Names = actions::NameSet;

TEST(QueryOutput, NamesSeparatedByBlanksOrLineBreaksSortedEachOnce) {
    EXPECT_EQ(actions::names_in("vim\ngit\r\nbash\n"), (Names{"bash", "git", "vim"}));
    // dnf 5 prints exactly the format: a blank after each name.
    EXPECT_EQ(actions::names_in("vim git  vim "), (Names{"git", "vim"}));
    EXPECT_EQ(actions::names_in(" \n\t"), Names{});
}

TEST(QueryOutput, DpkgStatusKeepsOnlyWantedAndInstalledPackages) {
    const std::string recorded =
        "ii  hello\n"
        "rc  figlet\n"  // removed, its configuration left
        "iU  cowsay\n"  // unpacked, not configured
        "iF  sl\n"      // half configured
        "iiR broken\n"  // installed, but needs reinstalling
        "hi  held\n"    // installed, held
        "un  never\n"   // known, never installed
        "ii  libc6\n"
        "ii  \n";
    EXPECT_EQ(actions::installed_in_dpkg_status(recorded), (Names{"hello", "libc6"}));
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
    EXPECT_EQ(actions::known_in_apt_policy(recorded), (Names{"hello", "sl"}));
    EXPECT_EQ(actions::known_in_apt_policy(""), Names{});
}

TEST(QueryOutput, HoldsFindsExactNamesOnly) {
    Names names{"git", "vim"};
    EXPECT_TRUE(actions::holds(names, "vim"));
    EXPECT_FALSE(actions::holds(names, "vi"));
    EXPECT_FALSE(actions::holds(names, "Vim"));
}

}  // namespace
