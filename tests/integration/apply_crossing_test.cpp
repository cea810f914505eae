// `setup apply` of lists written on another family, against stub package
// tools: each name is turned into this family's package of the same program,
// sure ones install, guesses and unknown names go to a review file and
// install only when asked to.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "action_support.h"
#include "files.h"
#include "harness.h"

namespace {

using Lines = std::vector<std::string>;

// The heading names the family the list was written on, so apply needs no --from to know that
// these are Arch names. The tests that leave it out get Debian's reading instead.
const std::string arch_heading =
    "# Written by setup export on 2025-01-02 10:00 (family: arch): the packages you added.\n";
// The five names end in different ways on the stub Debian: python-yaml and docker are translated
// by the table, vlc keeps its name, ttf-foo yields no more than the guess fonts-foo, and paru
// finds nothing.
const std::string arch_list = "python-yaml\ndocker\nvlc\nttf-foo\nparu\n";

// Builds directives for the stub, not plain output: what follows "print " is what apt-cache will
// say, so the two blanks before "Candidate" survive. A name without a block counts as unknown to
// the repositories.
std::string policy_block(const std::string& name) {
    return "print " + name + ":\nprint   Installed: (none)\nprint   Candidate: 1.0-1\n";
}

// A Debian machine that holds nothing and whose repositories know these
// names: Debian's own docker (a tray tool) among them.
void debian_machine(const harness::Sandbox& box) {
    // dpkg-query gets no directive, so it prints nothing and no package counts as installed.
    box.add_tools({"apt", "dpkg-query", "apt-cache", "sudo"});
    // "docker" has a candidate here, so a lookup by the same name would succeed with the wrong
    // program. The table has to win for docker.io to be chosen. paru has no block.
    box.on_call("apt-cache", policy_block("python3-yaml") + policy_block("docker.io") +
                                 policy_block("docker") + policy_block("vlc") +
                                 policy_block("fonts-foo"));
}

TEST(ApplyCrossing, AnArchListOnDebianInstallsTheSureNamesAndListsTheRest) {
    harness::Sandbox box;
    debian_machine(box);
    harness::write_file(box.work() + "/lists/programs.txt", arch_heading + arch_list);

    auto result = box.run({"apply", "lists"});

    EXPECT_EQ(result.status, 0) << result.err;
    // lines() holds the commands the stubs recorded, and the install is the last of them.
    // fonts-foo is missing from it although the repositories know it, because a guess needs
    // --accept-guesses.
    EXPECT_EQ(result.lines().back(), "sudo apt install -y python3-yaml docker.io vlc");
    // Searched as one piece, so the lines must follow each other in the order of the list.
    const std::string resolved =
        "python-yaml → python3-yaml (table)\n"
        "docker → docker.io (table)\n"
        "vlc → vlc (same name)\n"
        "ttf-foo → fonts-foo (guess)\n"
        "paru: not known here\n";
    EXPECT_NE(result.out.find(resolved), std::string::npos) << result.out;
    // A guess that was not accepted counts as not known, and is named as the list spells it:
    // ttf-foo, not fonts-foo.
    EXPECT_NE(result.out.find("Not known here: ttf-foo paru\n"), std::string::npos) << result.out;
    // The review file lies beside the list and holds just the names left out, compared whole so
    // that a sure name slipping in would fail the test.
    EXPECT_EQ(harness::read_file(box.work() + "/lists/review.txt"),
              "# Names of arch not installed here: guesses install with --accept-guesses.\n"
              "ttf-foo → fonts-foo (guess)\n"
              "paru: not known here\n");
}

TEST(ApplyCrossing, GuessesInstallWhenAcceptedAndAListWithoutHeadingNeedsFrom) {
    harness::Sandbox box;
    debian_machine(box);
    harness::write_file(box.work() + "/lists/programs.txt", arch_list);

    // Without a heading or --from the names are Debian's: Debian's docker.
    auto plain = box.run({"apply", "lists"});
    // The blanks around the word tell docker from docker.io. The one after it is there because vlc
    // follows in the command.
    EXPECT_NE(plain.lines().back().find(" docker "), std::string::npos) << plain.lines().back();

    auto crossed = box.run({"apply", "--from", "arch", "--accept-guesses", "lists"});
    EXPECT_EQ(crossed.status, 0) << crossed.err;
    // The accepted guess takes its place in list order, after vlc.
    EXPECT_EQ(crossed.lines().back(), "sudo apt install -y python3-yaml docker.io vlc fonts-foo");
    // Once accepted, ttf-foo is installed and leaves the review file; paru stays.
    EXPECT_EQ(harness::read_file(box.work() + "/lists/review.txt"),
              "# Names of arch not installed here: guesses install with --accept-guesses.\n"
              "paru: not known here\n");
}

TEST(ApplyCrossing, RefusesAnUnknownFromAndAHeadingThatSaysOtherwise) {
    harness::Sandbox box;
    debian_machine(box);
    // No list has been written yet: the value of --from alone ends the run with status 2. This
    // message is looked for on standard output, the next one on standard error.
    auto unknown = box.run({"apply", "--from", "gentoo", "lists"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.out.find("--from takes arch, debian, fedora or fedora-atomic"),
              std::string::npos)
        << unknown.out;

    harness::write_file(box.work() + "/lists/programs.txt", arch_heading + arch_list);
    auto other = box.run({"apply", "--from", "fedora", "lists"});
    EXPECT_EQ(other.status, 1);
    EXPECT_NE(other.err.find("lists/programs.txt was written on arch, not on fedora"),
              std::string::npos)
        << other.err;
    // The run may have recorded no call at all, and back() of an empty vector is undefined, so
    // emptiness is asked first.
    EXPECT_TRUE(other.calls.empty() || other.lines().back().find("install") == std::string::npos);
}

// Names the table does not hold, found by what the export recorded beside
// them: meld-git by its AppStream component, tokei-bin by its command. Without
// that evidence each would be a guess.
const std::string evidence_list = "meld-git\ntokei-bin\n";
// One record a line, parted by tabs: the name on the list, the kind of evidence, its value. The
// capital in the third record makes it no package name, so it is reported while the two above it
// still serve.
const std::string evidence_ids =
    "meld-git\tappstream\torg.gnome.Meld\n"
    "tokei-bin\tcommand\ttokei\n"
    "Tokei\tcommand\ttokei\n";
const std::string lists_folder = "/var/lib/apt/lists/";
const std::string dep11_file =
    lists_folder + "deb.debian.org_debian_dists_bookworm_main_dep11_Components-amd64.yml.gz";

// Prepares the answers of gzip and apt-file but not the data files they would read. Each test
// decides by writing those files or not whether the two tools are asked.
void evidence_machine(const harness::Sandbox& box) {
    box.add_tools({"apt", "dpkg-query", "apt-cache", "sudo", "gzip", "apt-file"});
    box.on_call("apt-cache", policy_block("meld") + policy_block("tokei"));
    // Stands for the decompressed catalogue: a header document, then a component that ties
    // org.gnome.Meld to the package meld.
    box.on_call("gzip",
                "print ---\nprint File: DEP-11\nprint ---\nprint ID: org.gnome.Meld\n"
                "print Package: meld\n");
    box.on_call("apt-file", "print tokei: /usr/bin/tokei\n");
    harness::write_file(box.work() + "/lists/programs.txt", arch_heading + evidence_list);
    harness::write_file(box.work() + "/lists/programs.ids", evidence_ids);
}

TEST(ApplyCrossing, RecordedComponentsAndCommandsFindTheirPackagesHere) {
    harness::Sandbox box;
    evidence_machine(box);
    // The content is never unpacked, since the gzip stub prints its fixed answer; it is the file's
    // presence that counts.
    box.write_system_file(dep11_file, "compressed");
    box.write_system_file(
        lists_folder + "deb.debian.org_debian_dists_bookworm_main_Contents-amd64.lz4",
        "compressed");

    auto result = box.run({"apply", "lists"});

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("meld-git → meld (AppStream)\ntokei-bin → tokei (command)\n"),
              std::string::npos)
        << result.out;
    // The bad record costs a message with its place but not the run: the status above is still 0.
    EXPECT_NE(result.err.find("lists/programs.ids:3:1: \"Tokei\" is not"), std::string::npos)
        << result.err;
    auto lines = result.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "gzip -dc " + box.system() + dep11_file),
              lines.end());
    // The pattern is anchored at both ends: /usr/bin/tokei and /sbin/tokei match,
    // /usr/bin/tokei-extra does not.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "apt-file search -x ^/(usr/)?s?bin/(tokei)$"),
              lines.end());
    EXPECT_EQ(lines.back(), "sudo apt install -y meld tokei");
    // Evidence makes both names sure, so nothing is left to review and no review.txt appears.
    EXPECT_EQ(harness::names_in(box.work() + "/lists"),
              (std::vector<std::string>{"programs.ids", "programs.txt"}));
}

TEST(ApplyCrossing, WithoutCatalogueOrFileIndexTheLeadsSaySoAndNamesStayGuesses) {
    harness::Sandbox box;
    // The same evidence is recorded as in the test before, but neither the catalogue nor the index
    // file is written.
    evidence_machine(box);

    auto result = box.run({"apply", "lists"});

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("AppStream data is not there: no name is found by its component.\n"
                              "The file index of apt-file is not there: no name is found by its "
                              "command.\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("meld-git → meld (guess)\ntokei-bin → tokei (guess)\n"),
              std::string::npos)
        << result.out;
    // Both stubs are installed and would answer if called, so this shows that the missing files
    // keep apply from asking them.
    for (const auto& call : result.calls)
        EXPECT_TRUE(call.name != "gzip" && call.name != "apt-file") << call.line();
}

}  // namespace
