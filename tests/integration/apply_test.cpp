// `setup apply FOLDER` against stub package tools: what is installed already
// and what the repositories do not know is left out, the rest goes in one
// transaction per list, halved where that fails, and one summary ends the
// run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "action_support.h"
#include "actions/family/addresses.h"
#include "harness.h"

namespace {

using actions_test::printing;
using actions_test::write_lists;

using Lines = std::vector<std::string>;
using Args = std::vector<std::string>;

// The command that registers Flathub, as the stubs record it. Real runs have it among their calls;
// dry runs only print it after "would run: ".
const std::string& flathub = actions_test::flathub_remote_add;
using actions_test::dpkg_query;

using harness::timeless;

// Gives apt-cache's plain output, which printing() has to turn into directives before a stub can
// say it. Blocks can be joined for several names, and a name without a block is one the
// repositories do not know.
std::string policy_block(const std::string& name, const std::string& candidate) {
    return name + ":\n  Installed: (none)\n  Candidate: " + candidate + "\n  Version table:\n";
}

// A Debian machine: dpkg-query says what is installed, apt-cache what the
// repositories know.
void debian_machine(const harness::Sandbox& box, const std::string& installed,
                    const std::string& policy) {
    // apt-get and flatpak are not among these. Without apt-get a run skips the question of what
    // the install pulls in, so tests about that question, or about apps, add the tool themselves.
    box.add_tools({"apt", "dpkg-query", "apt-cache", "sudo"});
    // An empty text leaves the stub without a directive: it then prints nothing and succeeds,
    // which reads as a machine with no packages, not as a failed question.
    if (!installed.empty()) box.on_call("dpkg-query", printing(installed));
    if (!policy.empty()) box.on_call("apt-cache", printing(policy));
}

TEST(Apply, LeavesOutWhatIsThereAndWhatIsUnknownAndInstallsTheRestAtOnce) {
    harness::Sandbox box;
    // "rc" means removed with its configuration files left behind, so hello is not installed and
    // must be put back; "ii" makes vim there.
    debian_machine(box, "ii  vim\nrc  hello\n",
                   policy_block("hello", "2.10-3") + policy_block("figlet", "2.2.5-3"));
    // hello stands twice but is asked about, installed and counted once: the counts below are 2 +
    // 1 + 1 for the four different names.
    write_lists(box, {{"programs.txt", "hello\nvim\nno-such\nfiglet\nhello\n"}});

    auto result = box.run({"apply", "lists"});

    EXPECT_EQ(result.status, 0) << result.err;
    // vim is already out of the question to apt-cache, as the installed names are taken away
    // first; no-such goes out after the answer.
    EXPECT_EQ(result.lines(), (Lines{dpkg_query, "apt-cache policy hello no-such figlet",
                                     "sudo apt install -y hello figlet"}));
    EXPECT_EQ(timeless(result.out),
              "lists/programs.txt: 2 to install, 1 already there, 1 not known here.\n"
              "Summary: 2 installed, 1 already there, 1 not known here, 0 failed, in T.\n"
              "Not known here: no-such\n");
    EXPECT_EQ(result.err, "");
}

// The second apply on the same machine asks once and runs nothing.
TEST(Apply, AMachineThatHoldsEverythingRunsNothing) {
    harness::Sandbox box;
    // apt-cache needs no answer here: with nothing left to install it is not called.
    debian_machine(box, "ii  vim\nii  hello\n", "");
    box.add_tools({"flatpak"});
    box.on_call("flatpak", "print org.gimp.GIMP\n");
    write_lists(
        box, {{"programs.txt", "hello\nvim\n"}, {"flatpaks.txt", "{'org.gimp.GIMP': 'GIMP'}\n"}});

    auto result = box.run({"apply", "lists"});

    EXPECT_EQ(result.status, 0) << result.err;
    // One question for each list and no more: no sudo, and no registering of Flathub either, since
    // no app is wanting.
    EXPECT_EQ(result.lines(), (Lines{dpkg_query, "flatpak list --app --columns=application"}));
    EXPECT_EQ(timeless(result.out),
              "lists/programs.txt: 0 to install, 2 already there.\n"
              "lists/flatpaks.txt: 0 to install, 1 already there.\n"
              "Summary: 0 installed, 3 already there, 0 not known here, 0 failed, in T.\n");
}

// A held package is installed, and one of another architecture is there by
// the name an export gives it; the native one by its plain name.
TEST(Apply, HeldAndForeignPackagesAreThere) {
    harness::Sandbox box;
    // The second letter of the status is what counts, so "hi" (on hold, installed) is there like
    // "ii". A plain name matches an amd64 or "all" package, but libjq1:i386 answers only to its
    // full name.
    debian_machine(box,
                   "ii  dpkg:amd64\nhi  vim:amd64\nii  libjq1:i386\nii  tzdata:all\n"
                   "ii  jq:amd64\n",
                   policy_block("libjq1", "1.6-2.1"));
    // libjq1 is listed with and without its architecture. The first is there, the second is a
    // different package and is the one name to install.
    write_lists(box, {{"programs.txt", "vim\nlibjq1:i386\njq\ntzdata\nlibjq1\n"}});

    auto result = box.run({"apply", "lists"});

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.lines(),
              (Lines{dpkg_query, "apt-cache policy libjq1", "sudo apt install -y libjq1"}));
    EXPECT_EQ(timeless(result.out),
              "lists/programs.txt: 1 to install, 4 already there.\n"
              "Summary: 1 installed, 4 already there, 0 not known here, 0 failed, in T.\n");
}

// Where the one transaction fails, each half is tried, and each half of a
// half that fails, until a single name that fails again counts as failed,
// with how it ended.
TEST(Apply, AFailedTransactionIsHalvedUntilTheNamesAtFault) {
    harness::Sandbox box;
    debian_machine(box, "",
                   policy_block("jq", "1") + policy_block("pv", "1") + policy_block("sl", "1") +
                       policy_block("tree", "1"));
    // The numbers are those of sudo's calls. The first tries all four names, the second jq and pv,
    // the third jq alone, the fourth pv alone, the fifth sl and tree; calls without a directive
    // succeed.
    box.on_call("sudo", "exit 100\n", 1);
    box.on_call("sudo", "exit 100\n", 2);
    box.on_call("sudo", "kill TERM\n", 4);
    write_lists(box, {{"programs.txt", "jq\npv\nsl\ntree\n"}});

    auto result = box.run({"apply", "lists"});

    EXPECT_EQ(result.status, 1);
    // The left half is followed to its end before the right one starts, so the order of these
    // calls is fixed and the call numbers above depend on it.
    EXPECT_EQ(result.lines(), (Lines{dpkg_query, "apt-cache policy jq pv sl tree",
                                     "sudo apt install -y jq pv sl tree",
                                     "sudo apt install -y jq pv", "sudo apt install -y jq",
                                     "sudo apt install -y pv", "sudo apt install -y sl tree"}));
    // Each failed command is reported as it happens, but the summary counts names: three
    // transactions failed, yet pv is the one failed name, with the ending of its own last try.
    EXPECT_EQ(timeless(result.out),
              "lists/programs.txt: 4 to install, 0 already there.\n"
              "Installing all 4 at once failed: trying them in halves to find the names at "
              "fault.\n"
              "Failed (exit status 100): sudo apt install -y jq pv sl tree\n"
              "Failed (exit status 100): sudo apt install -y jq pv\n"
              "Failed (killed by signal SIGTERM): sudo apt install -y pv\n"
              "Summary: 3 installed, 0 already there, 0 not known here, 1 failed, in T.\n"
              "Failed: pv (killed by signal SIGTERM)\n");

    // A list of one name is not tried twice.
    harness::Sandbox single;
    // With one name the first failure already tells which is at fault, so a second try would learn
    // nothing.
    debian_machine(single, "", policy_block("jq", "1"));
    single.on_call("sudo", "exit 100\n");
    write_lists(single, {{"programs.txt", "jq\n"}});
    auto one = single.run({"apply", "lists"});
    EXPECT_EQ(one.status, 1);
    EXPECT_EQ(one.lines(), (Lines{dpkg_query, "apt-cache policy jq", "sudo apt install -y jq"}));
    // The newline in front ties the match to the start of a line.
    EXPECT_NE(one.out.find("\nFailed: jq (exit status 100)\n"), std::string::npos) << one.out;
}

// `count` names of `width` bytes each: "n0000…", numbered from 0.
Lines numbered_names(int count, std::size_t width = 5) {
    // The width includes the "n": with width 5, 17 becomes "n0017". The number must fit in width -
    // 1 digits, as the subtraction below is unsigned and would wrap. 1000 names reach 999 and fit.
    Lines names;
    for (int i = 0; i < count; ++i) {
        auto number = std::to_string(i);
        names.push_back("n" + std::string(width - 1 - number.size(), '0') + number);
    }
    return names;
}

// The separator goes before a word once there is text, so there is none at the end: callers that
// write a list add the last newline themselves. No words give an empty string.
std::string joined(const Lines& words, const std::string& between) {
    std::string text;
    for (const auto& word : words)
        text += (text.empty() ? "" : between) + word;
    return text;
}

// A Debian machine that holds none of `names` and knows them all, and the
// list of them.
void machine_wanting(const harness::Sandbox& box, const Lines& names) {
    // Every name gets a candidate, so none drops out as unknown and the install starts with
    // exactly the list.
    std::string policy;
    for (const auto& name : names)
        policy += policy_block(name, "1");
    debian_machine(box, "", policy);
    write_lists(box, {{"programs.txt", joined(names, "\n") + "\n"}});
}

// The installs among the calls.
std::vector<harness::Call> installs_of(const harness::RunResult& result) {
    // Installs are told by sudo, the one tool of these machines that is run to change something;
    // the questions go to dpkg-query and apt-cache directly.
    std::vector<harness::Call> installs;
    for (const auto& call : result.calls)
        if (call.name == "sudo") installs.push_back(call);
    return installs;
}

// k names at fault among n cost about 2k·log2(n) transactions, never one a
// name; each of them fails, every other name installs.
TEST(Apply, HalvingFindsTheNamesAtFaultInFewTransactions) {
    struct Case {
        int count;
        // Positions in the names of numbered_names, in rising order, because the failures are
        // expected in the order of the list.
        std::vector<int> bad;
        // The first try plus two for each halving on the way to a bad name. 64 names halve six
        // times: 1 + 2·6 = 13. 1000 names take at most ten: 1 + 2·3·10 = 61. With all four of 4
        // bad, the whole tree is tried: 1 + 2 + 4 = 7. With none bad, one try is enough.
        std::size_t most_installs;
    } cases[] = {
        {64, {17}, 13},
        {1000, {3, 500, 998}, 61},
        {4, {0, 1, 2, 3}, 7},
        {5, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " names, " + std::to_string(c.bad.size()) + " bad");
        harness::Sandbox box;
        auto names = numbered_names(c.count);
        machine_wanting(box, names);
        std::string refusals;
        Lines failed;
        for (int at : c.bad) {
            // "refuse" makes the stub fail with status 100 whenever the name is among its
            // arguments. Fixed call numbers would not do here, as which call holds a bad name
            // depends on the halving.
            refusals += "refuse " + names[at] + "\n";
            failed.push_back("Failed: " + names[at] + " (exit status 100)");
        }
        // Without bad names the directives are empty and the one transaction succeeds.
        box.on_call("sudo", refusals);

        auto result = box.run({"apply", "lists"});

        EXPECT_LE(installs_of(result).size(), c.most_installs);
        EXPECT_EQ(result.status, c.bad.empty() ? 0 : 1) << result.err;
        auto out = timeless(result.out);
        // The summary and the failed names are matched as one piece, so no other line can stand
        // between them. For 1000 names with three bad it starts with "997 installed". Without bad
        // names just the summary line is matched.
        EXPECT_NE(
            out.find("Summary: " + std::to_string(c.count - c.bad.size()) +
                     " installed, 0 already there, 0 not known here, " +
                     std::to_string(c.bad.size()) + " failed, in T.\n" + joined(failed, "\n")),
            std::string::npos)
            << out.substr(out.find("Summary"));
    }
}

// An install that would pass the limit on a command's arguments is split
// into several, each within it, the names in their order.
TEST(Apply, AListTooLongForOneCommandIsInstalledInSeveral) {
    harness::Sandbox box;
    // Each name takes 61 bytes with its terminator, so 3000 take 183000: more than the 131072
    // allowed for one command and less than twice that, hence two installs.
    auto names = numbered_names(3000, 60);
    machine_wanting(box, names);

    auto result = box.run({"apply", "lists"});

    EXPECT_EQ(result.status, 0) << result.err;
    auto installs = installs_of(result);
    EXPECT_EQ(installs.size(), 2u);
    Lines installed;
    for (const auto& install : installs) {
        // Every word of a command costs its length and a terminating byte, the command's own name
        // included.
        std::size_t bytes = install.name.size() + 1;
        for (const auto& word : install.args)
            bytes += word.size() + 1;
        EXPECT_LE(bytes, std::size_t{128} << 10);
        // The steps below reach three words into the arguments, so a shorter command has to end
        // the test here.
        ASSERT_GE(install.args.size(), 3u);
        // sudo is the call's name, not an argument, so each part must begin with the complete apt
        // command again.
        EXPECT_EQ(Lines(install.args.begin(), install.args.begin() + 3),
                  (Lines{"apt", "install", "-y"}));
        // Without the three leading words, the names of the parts are strung together in the order
        // they ran.
        installed.insert(installed.end(), install.args.begin() + 3, install.args.end());
    }
    // Comparing with the whole list shows that no name was lost, doubled or moved where the list
    // was cut.
    EXPECT_EQ(installed, names);
}

// Each family asks its own tools, once each, and installs with its own.
TEST(Apply, EachFamilyAsksAndInstallsWithItsOwnTools) {
    struct Case {
        const char* name;
        // These stubs, their answers and the ostree marker are all that differs between the cases:
        // the list and the arguments are the same, so the family has to be found from the machine.
        Lines tools;
        std::vector<std::pair<std::string, std::string>> directives;  // tool[.call], text
        // Writes the marker of a booted ostree system. dnf is installed in that case too and must
        // stay unused.
        bool image_based = false;
        // On Arch the second answer lists what the repositories hold, so "unknown" drops out and
        // "extra" is ignored. On Fedora dnf answers "new " and the blank must be dropped. The
        // image-based case passes "unknown" on, and its stub accepts it.
        Lines calls;
    } cases[] = {
        {.name = "arch",
         .tools = {"pacman", "sudo"},
         .directives = {{"pacman.1", "print old\n"},
                        {"pacman.2", "print old\nprint new\nprint extra\n"}},
         .calls = {"pacman -Qq", "pacman -Slq", "pacman -Sp --print-format %n new",
                   "sudo pacman -S --needed --noconfirm new"}},
        {.name = "fedora",
         .tools = {"dnf", "rpm", "sudo"},
         .directives = {{"rpm", "print old\n"}, {"dnf", "print new \n"}},
         .calls = {"rpm -qa --qf %{NAME}\\n", "dnf repoquery --queryformat %{name}  new unknown",
                   "sudo dnf install -y new"}},
        // rpm-ostree has no such question: its install finds out.
        {.name = "image-based fedora",
         .tools = {"rpm-ostree", "dnf", "rpm", "sudo"},
         .directives = {{"rpm", "print old\n"}},
         .image_based = true,
         .calls = {"rpm -qa --qf %{NAME}\\n",
                   "sudo rpm-ostree install --idempotent --allow-inactive new unknown"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        harness::Sandbox box;
        box.add_tools(c.tools);
        box.on_calls(c.directives);
        if (c.image_based) box.write_system_file("run/ostree-booted", "");
        // One name that is installed, one the repositories offer and one they do not.
        write_lists(box, {{"programs.txt", "old\nnew\nunknown\n"}});
        auto result = box.run({"apply", "lists"});
        EXPECT_EQ(result.lines(), c.calls);
        EXPECT_EQ(result.status, 0) << result.err;
    }
}

// The AUR's list goes to yay on Arch, after the one question to pacman that
// serves both lists; elsewhere it is not known.
TEST(Apply, TheAurListGoesToYayOnArchOnly) {
    harness::Sandbox arch;
    arch.add_tools({"pacman", "sudo", "yay"});
    // The first call is the question of what is installed and its answer serves both lists: git
    // leaves programs.txt and paru-bin leaves aur.txt.
    arch.on_call("pacman", "print git\nprint paru-bin\n", 1);
    // The second call asks for the repositories' names and concerns programs.txt alone. AUR names
    // are not checked against it, so the wanted one goes to yay unasked.
    arch.on_call("pacman", "print git\nprint vim\n", 2);
    write_lists(
        arch, {{"programs.txt", "git\nvim\n"}, {"aur.txt", "paru-bin\nvisual-studio-code-bin\n"}});
    // The AUR is refused to root, so this must run unprivileged even where the tests themselves
    // run as root.
    auto result = arch.run_unprivileged({"apply", "lists"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.lines(),
              (Lines{"pacman -Qq", "pacman -Slq", "pacman -Sp --print-format %n vim",
                     "sudo pacman -S --needed --noconfirm vim",
                     "yay -S --needed --noconfirm visual-studio-code-bin"}));

    harness::Sandbox debian;
    debian_machine(debian, "", "");
    write_lists(debian, {{"aur.txt", "paru-bin\n"}});
    auto elsewhere = debian.run({"apply", "lists"});
    EXPECT_EQ(elsewhere.status, 0) << elsewhere.err;
    // The whole list is turned down by family, so not even dpkg-query is asked.
    EXPECT_EQ(elsewhere.lines(), Lines{});
    // Names of the wrong family count as not known, not as failed, which is why the status is 0.
    EXPECT_EQ(timeless(elsewhere.out),
              "lists/aur.txt: not known here: the AUR serves Arch-like machines only.\n"
              "Summary: 0 installed, 0 already there, 1 not known here, 0 failed, in T.\n"
              "Not known here: paru-bin\n");

    // Without yay the names fail, and the menu is where yay comes from.
    harness::Sandbox no_yay;
    no_yay.add_tools({"pacman", "sudo"});
    write_lists(no_yay, {{"aur.txt", "paru-bin\n"}});
    auto missing = no_yay.run_unprivileged({"apply", "lists"});
    EXPECT_EQ(missing.status, 1);
    // The missing yay shows only after the question of what is there: names already installed
    // would need no yay.
    EXPECT_EQ(missing.lines(), Lines{"pacman -Qq"});
    EXPECT_NE(missing.out.find("\nFailed: paru-bin (yay is not installed)\n"), std::string::npos)
        << missing.out;
}

TEST(Apply, RootIsRefusedTheAur) {
    // Nothing here can raise the test's own rights, so an ordinary user has to skip it.
    if (geteuid() != 0) GTEST_SKIP() << "needs root";
    harness::Sandbox box;
    // yay is installed, so the refusal cannot come from its absence.
    box.add_tools({"pacman", "sudo", "yay"});
    write_lists(box, {{"aur.txt", "paru-bin\n"}});
    auto result = box.run({"apply", "lists"});
    EXPECT_EQ(result.status, 1);
    // The installed packages are still asked for; the refusal comes before yay is started.
    EXPECT_EQ(result.lines(), Lines{"pacman -Qq"});
    EXPECT_NE(result.out.find("The AUR is not installed as root: run setup as your own user.\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("\nFailed: paru-bin (the AUR is not installed as root)\n"),
              std::string::npos)
        << result.out;
}

// The apps: flatpak itself first where it is missing, Flathub registered
// only when there is something to install, then one install of them all.
TEST(Apply, FlathubAppsInOneInstallAfterFlatpakAndTheRemote) {
    harness::Sandbox box;
    debian_machine(box, "", "");
    // flatpak is not on the machine at first. "provide" makes the sudo stub put it there, as the
    // real install would; without it the calls after the install could not start.
    box.on_call("sudo", "provide flatpak\n");
    // flatpak's calls are counted from its first use: 1 lists the apps that are there, 2 registers
    // Flathub and needs no answer, 3 lists what Flathub has.
    box.on_call("flatpak", "print org.have.It\n", 1);
    box.on_call("flatpak", "print org.gimp.GIMP\nprint org.two.Words\nprint org.have.It\n", 3);
    // The mapping may end with a comma. Its four apps cover the outcomes: two to install, one
    // there and one Flathub does not have.
    write_lists(box, {{"flatpaks.txt",
                       "{\n  'org.gimp.GIMP': 'GIMP',\n  'org.have.It': 'It',\n"
                       "  'org.gone.App': 'Gone',\n  'org.two.Words': 'Two',\n}\n"}});
    auto result = box.run({"apply", "lists"});
    EXPECT_EQ(result.status, 0) << result.err;
    // flatpak comes first because without it nothing can be listed, and the registration comes
    // before the question to Flathub, which needs the remote to exist.
    EXPECT_EQ(result.lines(),
              (Lines{"sudo apt install -y flatpak", "flatpak list --app --columns=application",
                     flathub, "flatpak remote-ls flathub --app --columns=application",
                     "flatpak install flathub org.gimp.GIMP org.two.Words -y"}));
    // The install of flatpak is not counted: the two installed are the apps.
    EXPECT_NE(timeless(result.out)
                  .find("Summary: 2 installed, 1 already there, 1 not known here, 0 failed, in T.\n"
                        "Not known here: org.gone.App\n"),
              std::string::npos)
        << result.out;
}

// A dry run asks the questions for real and shows only what would change
// the machine: its count line is the truth, and its plan names what the
// transaction pulls in. A flatpak it only shows the install of cannot be
// asked: one line says so.
TEST(Apply, ADryRunAsksTheQuestionsAndShowsThePlan) {
    harness::Sandbox box;
    debian_machine(box, "ii  cowsay\n",
                   policy_block("figlet", "2.2.5-3") + policy_block("fortune-mod", "1:1.99.1-7.3"));
    // With apt-get there, apply can ask for a simulated install, from which it learns what else
    // would come along.
    box.add_tools({"apt-get"});
    // "Inst" lines name what would be installed; the "Conf" line adds nothing. Taking away the
    // names asked for leaves librecode0 and fortunes-min, which the output shows sorted, not in
    // apt's order.
    box.on_call("apt-get", printing("Inst librecode0 (3.6-25 Debian:12.5/stable [amd64])\n"
                                    "Inst fortune-mod (1:1.99.1-7.3 Debian:12.5/stable [amd64])\n"
                                    "Inst fortunes-min (1:1.99.1-7.3 Debian:12.5/stable [all])\n"
                                    "Inst figlet (2.2.5-3+b1 Debian:12.5/stable [amd64])\n"
                                    "Conf figlet (2.2.5-3+b1 Debian:12.5/stable [amd64])"));
    write_lists(box, {{"programs.txt", "figlet\nfortune-mod\ncowsay\nno-such-package\n"},
                      {"flatpaks.txt", "{'org.a.B': 'B'}\n"}});
    auto result = box.run({"-n", "apply", "lists"});
    EXPECT_EQ(result.status, 0) << result.err;
    // No call goes through sudo: apt-get -s simulates and changes nothing. cowsay is there already
    // and is in neither of the later questions.
    EXPECT_EQ(result.lines(),
              (Lines{dpkg_query, "apt-cache policy figlet fortune-mod no-such-package",
                     "apt-get -s install figlet fortune-mod"}));
    // Compared without timeless(), as a dry run's summary gives no duration. The app of
    // flatpaks.txt is in none of its counts, since nobody could be asked about it.
    EXPECT_EQ(result.out,
              "Dry run: nothing will be installed or changed; each command is shown instead.\n"
              "lists/programs.txt: 2 to install, 1 already there, 1 not known here.\n"
              "  to install: figlet fortune-mod\n"
              "  pulled in: fortunes-min librecode0\n"
              "  already there: cowsay\n"
              "  not known here: no-such-package\n"
              "would run: sudo apt install -y figlet fortune-mod\n"
              "would run: sudo apt install -y flatpak\n"
              "lists/flatpaks.txt: flatpak would be installed by the command above, so a dry run "
              "cannot ask which apps are there and which Flathub has.\n"
              "Summary: a dry run, so nothing was installed: 2 to install, 1 already there, 1 not "
              "known here.\n");
}

// Where flatpak is there, a dry run asks it what it holds, and asks Flathub
// what it has only where Flathub is registered already: a registration it
// only shows cannot have happened.
TEST(Apply, ADryRunAsksFlathubOnlyWhereItIsRegistered) {
    struct Case {
        const char* name;
        // What flatpak says when asked for its remotes, its second call. The registered case lists
        // another remote first, so Flathub must be found by name among several.
        std::string remotes;
        // The question to Flathub follows only in the registered case. Neither case records the
        // registration itself, which is just shown.
        Lines calls;
        // The output between the opening line and the summary. The registration is shown in both
        // cases. Unasked, Flathub cannot rule out org.gone.App, so it counts as to install: 2 in
        // place of 1.
        std::string out;
    } cases[] = {
        {"registered",
         "print fedora\nprint flathub\n",
         {"flatpak list --app --columns=application", "flatpak remotes --columns=name",
          "flatpak remote-ls flathub --app --columns=application"},
         "would run: " + flathub +
             "\n"
             "lists/flatpaks.txt: 1 to install, 1 already there, 1 not known here.\n"
             "  to install: org.a.B\n"
             "  already there: org.have.It\n"
             "  not known here: org.gone.App\n"
             "would run: flatpak install flathub org.a.B -y\n"},
        {"not registered",
         "",
         {"flatpak list --app --columns=application", "flatpak remotes --columns=name"},
         "would run: " + flathub +
             "\n"
             "lists/flatpaks.txt: Flathub would be registered by the command above, so a dry run "
             "cannot ask which apps it has; a real run leaves out those it does not.\n"
             "lists/flatpaks.txt: 2 to install, 1 already there.\n"
             "  to install: org.a.B org.gone.App\n"
             "  already there: org.have.It\n"
             "would run: flatpak install flathub org.a.B org.gone.App -y\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        harness::Sandbox box;
        debian_machine(box, "", "");
        box.add_tools({"flatpak"});
        box.on_call("flatpak", "print org.have.It\n", 1);
        box.on_call("flatpak", c.remotes, 2);
        // Prepared for both cases, but where Flathub is not registered there is no third call to
        // use it.
        box.on_call("flatpak", "print org.a.B\nprint org.have.It\n", 3);
        write_lists(box, {{"flatpaks.txt",
                           "{'org.a.B': 'B', 'org.have.It': 'It', 'org.gone.App': 'Gone'}\n"}});
        auto result = box.run({"-n", "apply", "lists"});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.lines(), c.calls);
        auto out = result.out;
        auto summary = out.find("Summary:");
        // Without a summary the position would be npos and the cut below meaningless, so the test
        // stops here and shows the output.
        ASSERT_NE(summary, std::string::npos) << out;
        // Steps over the first line, the notice that this is a dry run, which both cases share.
        auto intro = out.find('\n') + 1;
        EXPECT_EQ(out.substr(intro, summary - intro), c.out);
    }
}

// A real run says what each transaction pulls in beyond its names before it
// runs; where that question fails the install goes on without the line.
TEST(Apply, ARealRunSaysWhatTheTransactionPullsInFirst) {
    struct Case {
        const char* name;
        // What the apt-get stub does when asked to simulate the install: print a plan, or end with
        // 100.
        std::string answer;
        // The output before the summary. figlet is in the plan as well but was asked for, so
        // libfoo1 alone counts as pulled in.
        std::string out;
    } cases[] = {
        {"answered",
         printing("Inst figlet (2.2.5-3 Debian:12.5/stable [amd64])\n"
                  "Inst libfoo1 (1 Debian:12.5/stable [amd64])"),
         "lists/programs.txt: 1 to install, 0 already there.\n"
         "  pulled in: libfoo1\n"},
        {"failed", "exit 100\n", "lists/programs.txt: 1 to install, 0 already there.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        harness::Sandbox box;
        debian_machine(box, "", policy_block("figlet", "2.2.5-3"));
        box.add_tools({"apt-get"});
        box.on_call("apt-get", c.answer);
        write_lists(box, {{"programs.txt", "figlet\n"}});
        auto result = box.run({"apply", "lists"});
        // The plan is just information, so its failure changes neither the status nor the install.
        EXPECT_EQ(result.status, 0) << result.err;
        // The same calls in both cases, the simulation before sudo, so that the line can be read
        // before anything changes.
        EXPECT_EQ(result.lines(),
                  (Lines{dpkg_query, "apt-cache policy figlet", "apt-get -s install figlet",
                         "sudo apt install -y figlet"}));
        EXPECT_EQ(
            timeless(result.out),
            c.out + "Summary: 1 installed, 0 already there, 0 not known here, 0 failed, in T.\n");
    }
}

// The lists are read as the menu's catalogues are, all of them before
// anything runs: a list that cannot be read stops the run.
TEST(Apply, RefusesUnreadableListsBeforeAnythingRuns) {
    struct Case {
        const char* name;
        // The lists to write, by name. The text with the NUL is given its length, 14, because a
        // string built from a plain literal would end at the NUL and the test would write a good
        // list.
        std::vector<std::pair<std::string, std::string>> files;
        // Places are line and column, counted from 1. In the mapping the second quoted word opens
        // at column 12, where a colon was due; the NUL is the third byte of the third line.
        std::string err;
    } cases[] = {
        {"a malformed mapping",
         {{"programs.txt", "vim\n"}, {"flatpaks.txt", "{'org.a.B' 'B'}\n"}},
         "setup: lists/flatpaks.txt:1:12: expected ':' after key\n"},
        {"a NUL byte",
         {{"programs.txt", "vim\n"}, {"aur.txt", std::string("yay\n# x\npa\0ru\n", 14)}},
         "setup: lists/aur.txt:3:3: NUL byte in entry\n"},
        {"no lists",
         {{"other.txt", "vim\n"}},
         "setup: cannot apply: lists holds none of programs.txt, aur.txt and flatpaks.txt\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        harness::Sandbox box;
        debian_machine(box, "", "");
        write_lists(box, c.files);
        auto result = box.run({"apply", "lists"});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.err);
        // Not even a summary: the run ends before the first list is reported.
        EXPECT_EQ(result.out, "");
        // In two of the cases programs.txt is good, yet not one question about it is asked, which
        // shows that the lists are read before any of them is acted on.
        EXPECT_EQ(result.lines(), Lines{});
    }
}

// Every word of every list meets its tool's name grammar before anything
// runs: a word that fails is refused with its place, reaches no command (the
// questions included), and the good names go on; the run ends with status 1.
TEST(Apply, RefusesEveryWordThatIsNotANameAndInstallsTheGoodOnes) {
    struct Case {
        const char* name;
        // Chooses the stubs and also the user: an AUR list has to be run unprivileged.
        bool arch = false;  // else Debian's tools and flatpak
        Args arguments = {"apply", "lists"};
        std::vector<std::pair<std::string, std::string>> files;
        Lines calls;
        // The place is that of the word, not of its line: in "figlet less-" the bad word starts at
        // column 8. For an app it is the opening quote, so the one indented by four blanks is at
        // 4:5.
        std::string err;
        // Compared to the very end of the output, so nothing may follow the refused words, which
        // stand as written and in list order.
        std::string summary;  // the lines from "Summary:" on
    } cases[] = {
        {.name = "apt syntax in programs.txt",
         .files = {{"programs.txt", "figlet\nless-\n/tmp/evil.deb\nba[sh\n"}},
         .calls = {dpkg_query, "apt-cache policy figlet", "sudo apt install -y figlet"},
         .err = "setup: lists/programs.txt:2:1: \"less-\" is not a Debian package name: apt reads "
                "a trailing \"-\" as \"remove\"\n"
                "setup: lists/programs.txt:3:1: \"/tmp/evil.deb\" is not a Debian package name: "
                "it holds \"/\": a path, not a name\n"
                "setup: lists/programs.txt:4:1: \"ba[sh\" is not a Debian package name: \"[\" is "
                "not allowed in one\n",
         .summary = "Summary: 1 installed, 0 already there, 0 not known here, 0 failed, 3 "
                    "refused, in T.\n"
                    "Refused: less- /tmp/evil.deb ba[sh\n"},
        {.name = "an option word among the AUR's names",
         .arch = true,
         .files = {{"aur.txt", "yay\nparu -Syu\n"}},
         .calls = {"pacman -Qq", "yay -S --needed --noconfirm yay paru"},
         .err = "setup: lists/aur.txt:2:6: \"-Syu\" is not an Arch package name: it starts with "
                "\"-\", which would be read as an option\n",
         .summary = "Summary: 2 installed, 0 already there, 0 not known here, 0 failed, 1 "
                    "refused, in T.\n"
                    "Refused: -Syu\n"},
        {.name = "an option and a path among the apps",
         .files = {{"flatpaks.txt",
                    "{\n  'org.a.B': 'B',\n  '--system': 'x',\n    '../../evil': 'y',\n}\n"}},
         .calls = {"flatpak list --app --columns=application", flathub,
                   "flatpak remote-ls flathub --app --columns=application",
                   "flatpak install flathub org.a.B -y"},
         .err = "setup: lists/flatpaks.txt:3:3: \"--system\" is not a Flatpak application ID: it "
                "starts with \"-\", which would be read as an option\n"
                "setup: lists/flatpaks.txt:4:5: \"../../evil\" is not a Flatpak application ID: "
                "it holds \"/\": a path, not a name\n",
         .summary = "Summary: 1 installed, 0 already there, 0 not known here, 0 failed, 2 "
                    "refused, in T.\n"
                    "Refused: --system ../../evil\n"},
        // Refused in a dry run too, and only the good names are asked about
        // and shown.
        {.name = "a dry run",
         .arguments = {"-n", "apply", "lists"},
         .files = {{"programs.txt", "figlet less-\n"}},
         .calls = {dpkg_query, "apt-cache policy figlet"},
         .err = "setup: lists/programs.txt:1:8: \"less-\" is not a Debian package name: apt reads "
                "a trailing \"-\" as \"remove\"\n",
         .summary = "Summary: a dry run, so nothing was installed: 1 to install, 0 already "
                    "there, 0 not known here.\n"
                    "Refused: less-\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        harness::Sandbox box;
        if (c.arch) {
            // pacman has no directive and prints nothing, so neither yay nor paru counts as
            // installed and both good names reach the install.
            box.add_tools({"pacman", "sudo", "yay"});
        } else {
            debian_machine(box, "", policy_block("figlet", "2.2.5-3"));
            box.add_tools({"flatpak"});
            // The third call is the question to Flathub. The first has no directive, so no app is
            // there yet.
            box.on_call("flatpak", "print org.a.B\n", 3);
        }
        write_lists(box, c.files);
        auto result = c.arch ? box.run_unprivileged(c.arguments) : box.run(c.arguments);
        // A refused word costs status 1 in a dry run too, although everything else went well.
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.lines(), c.calls);
        EXPECT_EQ(result.err, c.err);
        auto out = timeless(result.out);
        auto summary = out.find("Summary:");
        ASSERT_NE(summary, std::string::npos) << out;
        EXPECT_EQ(out.substr(summary), c.summary);
        // A dry run really asks its questions and must not show them as commands it would run; it
        // is the install that is shown.
        if (c.arguments.front() == "-n") {
            EXPECT_EQ(out.find("would run: apt-cache"), std::string::npos) << out;
            EXPECT_NE(out.find("would run: sudo apt install -y figlet\n"), std::string::npos)
                << out;
        }
    }
}

// Where the question "what is installed, what do the repositories know"
// has no answer, nothing of the list that hangs on it installs: one line
// names the query and how it ended, and the run ends with status 1.
TEST(Apply, InstallsNothingOfAListWhoseQuestionHasNoAnswer) {
    struct Case {
        const char* name;
        // Leaving a tool out is how a case gets a question that cannot start.
        Lines tools;
        std::vector<std::pair<std::string, std::string>> directives;  // tool[.call], text
        std::vector<std::pair<std::string, std::string>> files;
        // The failed question is the last call in every case: nothing that would depend on its
        // answer is run.
        Lines calls;
        // Each list is named with the query it hangs on, so one failed pacman query that serves
        // two lists gives two lines.
        std::string err;
        // The names separated by single blanks, in the order of the lists. The test counts the
        // blanks to get the number, so this cannot be empty.
        std::string not_tried;
    } cases[] = {
        {.name = "dpkg-query fails",
         .tools = {"apt", "dpkg-query", "apt-cache", "sudo"},
         .directives = {{"dpkg-query", "exit 2\n"}},
         .files = {{"programs.txt", "hello\nfiglet\n"}},
         .calls = {dpkg_query},
         .err = "setup: \"dpkg-query -W '-f=${db:Status-Abbrev} ${Package}:${Architecture}\\n'\" "
                "failed (exit status 2): nothing of lists/programs.txt is installed\n",
         .not_tried = "hello figlet"},
        // Only pacman's "found nothing" is status 1 with nothing printed.
        {.name = "dpkg-query ends with 1 and prints nothing",
         .tools = {"apt", "dpkg-query", "apt-cache", "sudo"},
         .directives = {{"dpkg-query", "exit 1\n"}},
         .files = {{"programs.txt", "hello\n"}},
         .calls = {dpkg_query},
         .err = "setup: \"dpkg-query -W '-f=${db:Status-Abbrev} ${Package}:${Architecture}\\n'\" "
                "failed (exit status 1): nothing of lists/programs.txt is installed\n",
         .not_tried = "hello"},
        {.name = "dpkg-query cannot start",
         .tools = {"apt", "apt-cache", "sudo"},
         .directives = {},
         .files = {{"programs.txt", "hello\n"}},
         .calls = {},
         .err = "setup: cannot run dpkg-query: command not found\n"
                "setup: \"dpkg-query -W '-f=${db:Status-Abbrev} ${Package}:${Architecture}\\n'\" "
                "failed (could not be started): nothing of lists/programs.txt is installed\n",
         .not_tried = "hello"},
        {.name = "apt-cache policy fails",
         .tools = {"apt", "dpkg-query", "apt-cache", "sudo"},
         .directives = {{"apt-cache", "exit 100\n"}},
         .files = {{"programs.txt", "hello\nfiglet\n"}},
         .calls = {dpkg_query, "apt-cache policy hello figlet"},
         .err = "setup: \"apt-cache policy hello figlet\" failed (exit status 100): nothing of "
                "lists/programs.txt is installed\n",
         .not_tried = "hello figlet"},
        // pacman's one question serves both lists.
        {.name = "pacman -Qq fails",
         .tools = {"pacman", "sudo", "yay"},
         .directives = {{"pacman", "exit 2\n"}},
         .files = {{"programs.txt", "vim\n"}, {"aur.txt", "paru\n"}},
         .calls = {"pacman -Qq"},
         .err = "setup: \"pacman -Qq\" failed (exit status 2): nothing of lists/programs.txt is "
                "installed\n"
                "setup: \"pacman -Qq\" failed (exit status 2): nothing of lists/aur.txt is "
                "installed\n",
         .not_tried = "vim paru"},
        {.name = "flatpak list fails",
         .tools = {"apt", "sudo", "flatpak"},
         .directives = {{"flatpak", "exit 1\n"}},
         .files = {{"flatpaks.txt", "{'org.a.B': 'B'}"}},
         .calls = {"flatpak list --app --columns=application"},
         .err = "setup: \"flatpak list --app --columns=application\" failed (exit status 1): "
                "nothing of lists/flatpaks.txt is installed\n",
         .not_tried = "org.a.B"},
        {.name = "Flathub's list fails",
         .tools = {"apt", "sudo", "flatpak"},
         .directives = {{"flatpak.3", "kill TERM\n"}},
         .files = {{"flatpaks.txt", "{'org.a.B': 'B'}"}},
         .calls = {"flatpak list --app --columns=application", flathub,
                   "flatpak remote-ls flathub --app --columns=application"},
         .err = "setup: \"flatpak remote-ls flathub --app --columns=application\" failed (killed "
                "by signal SIGTERM): nothing of lists/flatpaks.txt is installed\n",
         .not_tried = "org.a.B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        harness::Sandbox box;
        box.add_tools(c.tools);
        box.on_calls(c.directives);
        write_lists(box, c.files);
        // One case holds an AUR list, which root would be refused, so the cases run unprivileged.
        auto result = box.run_unprivileged({"apply", "lists"});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.lines(), c.calls);
        EXPECT_EQ(result.err, c.err);
        // The names are one more than the blanks between them: "hello figlet" holds one blank and
        // gives "2 not tried". They are counted apart from the failed ones, since no install was
        // tried.
        EXPECT_NE(timeless(result.out)
                      .find("0 installed, 0 already there, 0 not known here, 0 "
                            "failed, " +
                            std::to_string(harness::count_of(c.not_tried, " ") + 1) +
                            " not tried, in T.\nNot tried, as a question about "
                            "them had no answer: " +
                            c.not_tried + "\n"),
                  std::string::npos)
            << result.out;
        // A dry run asks the same questions and says what a real run would
        // do; only Flathub, whose registration it would only show, is not
        // asked there.
        if (c.calls.size() == 3 && c.calls[1] == flathub) continue;
        // The record would otherwise still hold the calls of the real run, and the comparison
        // below would see both runs. The stubs keep their directives and fail the same way again.
        box.forget_calls();
        auto dry = box.run_unprivileged({"-n", "apply", "lists"});
        EXPECT_EQ(dry.status, 1);
        // The questions are the same as in the real run, so the failure is met at the same place
        // and told in the same words.
        EXPECT_EQ(dry.lines(), c.calls);
        EXPECT_EQ(dry.err, c.err);
    }
}

// pacman says "none" by ending with 1 and printing nothing: that is an answer.
TEST(Apply, PacmansEmptyAnswerIsAnAnswer) {
    harness::Sandbox box;
    box.add_tools({"pacman", "sudo"});
    // Nothing is installed, so vim stays wanted. The same ending from dpkg-query counts as a
    // failure.
    box.on_call("pacman", "exit 1\n", 1);
    box.on_call("pacman", "print vim\n", 2);
    write_lists(box, {{"programs.txt", "vim\n"}});
    auto result = box.run_unprivileged({"apply", "lists"});
    EXPECT_EQ(result.status, 0) << result.err;
    // The run goes on to the repositories and the install. The third call has no directive and
    // prints nothing, which does no harm either.
    EXPECT_EQ(result.lines(),
              (Lines{"pacman -Qq", "pacman -Slq", "pacman -Sp --print-format %n vim",
                     "sudo pacman -S --needed --noconfirm vim"}));
}

// A line whose first non-blank character is "#" is a comment; the places of
// the other lines still count every line.
TEST(Apply, CommentLinesAreNoEntries) {
    harness::Sandbox box;
    debian_machine(box, "", policy_block("vim", "2") + policy_block("git", "1"));
    // The third line has a blank and a tab before its "#" and is still a comment. A line can hold
    // several names, so git is good while the word after it is refused.
    write_lists(box, {{"programs.txt", "# removed jq for now\nvim\n \t# and curl\ngit ba[sh\n"}});
    auto result = box.run({"apply", "lists"});
    EXPECT_EQ(result.status, 1);
    // No word of a comment gets into the question, neither jq nor curl.
    EXPECT_EQ(result.lines(),
              (Lines{dpkg_query, "apt-cache policy vim git", "sudo apt install -y vim git"}));
    EXPECT_EQ(result.err,
              "setup: lists/programs.txt:4:5: \"ba[sh\" is not a Debian package name: \"[\" is "
              "not allowed in one\n");
}

// A question about many names is asked in several commands of bounded size,
// their answers joined; one part that fails fails the question.
TEST(Apply, AsksAboutManyNamesInSeveralCommands) {
    std::string list;
    std::vector<std::string> names;
    for (int i = 0; i < 20000; ++i) {
        // Starting at 100000 keeps all numbers at six digits, so each name has 21 bytes and takes
        // 22 with its terminator. 20000 of them make 440000 bytes, more than three commands of
        // 131072 can carry.
        names.push_back("package-number-" + std::to_string(100000 + i));
        list += names.back() + "\n";
    }
    for (bool second_fails : {false, true}) {
        SCOPED_TRACE(second_fails ? "the second part fails" : "every part answers");
        harness::Sandbox box;
        debian_machine(box, "", "");
        // The first part of the question answers for the first name alone, so the other names of
        // that part count as unknown.
        box.on_call("apt-cache", printing(policy_block(names.front(), "1")), 1);
        // The last name is asked about in a later part than the second, yet the second answers for
        // it. That works because the answers are joined before names are looked up in them.
        box.on_call("apt-cache",
                    second_fails ? "exit 100\n" : printing(policy_block(names.back(), "1")), 2);
        write_lists(box, {{"programs.txt", list}});
        auto result = box.run({"apply", "lists"});
        auto calls = box.calls();
        // dpkg-query and at least two parts of the question; the loop and the checks below rely on
        // them.
        ASSERT_GE(calls.size(), 3u);
        std::vector<std::string> asked;
        // Starts after dpkg-query's call and stops at the first call that is not apt-cache, which
        // is the install where there is one.
        for (std::size_t i = 1; i < calls.size() && calls[i].name == "apt-cache"; ++i) {
            std::size_t bytes = 0;
            for (const auto& word : calls[i].args)
                bytes += word.size() + 1;
            EXPECT_LE(bytes, std::size_t{128} << 10);
            // The first argument is the word "policy"; the rest are names.
            asked.insert(asked.end(), calls[i].args.begin() + 1, calls[i].args.end());
        }
        if (second_fails) {
            EXPECT_EQ(result.status, 1);
            // dpkg-query, the part that answered and the part that failed: the remaining parts are
            // not asked. The first name had its answer already and is still not installed, as half
            // an answer does not count.
            EXPECT_EQ(calls.size(), 3u);
            EXPECT_EQ(calls.back().name, "apt-cache");
            // The message quotes the whole command with its thousands of names, so the search is
            // for its end and a failure shows just the first 300 bytes.
            EXPECT_NE(result.err.find("failed (exit status 100): nothing of lists/programs.txt "
                                      "is installed\n"),
                      std::string::npos)
                << result.err.substr(0, 300);
            continue;
        }
        EXPECT_EQ(result.status, 0) << result.err.substr(0, 300);
        // The parts put together are the whole list in its order, with no name missing or asked
        // about twice at the cuts.
        EXPECT_EQ(asked, names);
        // Of the 20000 names two have a candidate, one from each answer, so both answers must have
        // been used.
        EXPECT_EQ(calls.back().line(), "sudo apt install -y " + names.front() + " " + names.back());
    }
}

}  // namespace
