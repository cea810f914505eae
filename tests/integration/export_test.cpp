// `setup export [FOLDER]`: the catalogue files that replay this machine, from
// what the stub package tools print; never over a file that is there, and
// every file whole or not at all.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files.h"
#include "harness.h"
#include "host/failure.h"
#include "host/new_file.h"
#include "process.h"

namespace {

using Lines = std::vector<std::string>;
using harness::names_in;
using harness::read_file;
namespace fs = std::filesystem;

// This goes straight after the heading in an expected flatpaks.txt, before the "{" that opens the
// entries. It holds no TIME, so at_time leaves it alone.
const std::string flatpak_header = "# Flathub application ID: name shown in the list.\n";

// The first line of an exported list, with TIME where the time of the export
// goes.
std::string heading(const std::string& family, const std::string& holds) {
    // TIME stands ahead of both arguments, so it is the first match at_time finds even if `family`
    // or `holds` held the same letters. The full stop is added here, so callers pass `holds`
    // without one.
    return "# Written by setup export on TIME (family: " + family + "): " + holds + ".\n";
}
// These four texts are the `holds` part of a heading. A plain export heads programs.txt with
// `added`, while --all heads it with `every_package`. The AUR text is the same in both modes.
const std::string added = "the packages added beyond the base system";
const std::string every_package = "every package installed explicitly";
const std::string aur_packages = "the packages from outside the repositories, as from the AUR";
const std::string flathub_apps = "the Flatpak apps from Flathub";

// The time now as an export names it: UTC, to the minute.
std::string utc_minute() {
    // The clock is read once per call, so a test calls this before and after the run and gets the
    // two ends of the span in which the heading may have been written.
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    // strftime returns the number of characters without the closing NUL, which is just the length
    // the string constructor needs. A result such as "2026-01-05 10:01 UTC" has 20 characters, so
    // 32 bytes leave room.
    return std::string(text, std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &utc));
}

// `expected` with TIME replaced by `time`.
std::string at_time(std::string expected, const std::string& time) {
    // The first TIME alone is replaced, 4 being its length. Text without the word comes back
    // unchanged.
    if (auto at = expected.find("TIME"); at != std::string::npos) expected.replace(at, 4, time);
    return expected;
}

// An exported file: as expected, its heading naming a minute of the run.
void expect_exported(const std::string& path, const std::string& expected,
                     const std::string& started, const std::string& ended) {
    // The minute can turn during the run. With `started` at 10:01 and `ended` at 10:02, a heading
    // with either minute passes, since the file is compared with the `ended` text if that matches
    // and with the `started` text otherwise. When neither matches, the failure shows the
    // difference from the `started` text. A minute strictly between the two would fail.
    auto text = read_file(path);
    EXPECT_EQ(text, text == at_time(expected, ended) ? at_time(expected, ended)
                                                     : at_time(expected, started))
        << path;
}

// A call is compared as its words joined by blanks, without shell quotes. The doubled backslashes
// leave a literal \t and \n in the argument, which dpkg-query expands itself. The stub answers
// therefore hold real tabs: ten fields, nine tabs, with empty fields kept. In "bash, amd64,
// (none), installed, required, yes, (none), libc6, (none), (none)" the libc6 is a pre-dependency.
const std::string dpkg_query_call =
    "dpkg-query -W "
    "-f=${Package}\\t${Architecture}\\t${Multi-Arch}\\t${db:Status-Status}\\t${Priority}\\t"
    "${Essential}\\t${Provides}\\t${Pre-Depends}\\t${Depends}\\t${Recommends}\\n";
// The plain export on Fedora asks for the reason beside each name, as it has to tell packages
// marked User from the others. With --all a different query is expected, one that prints names
// alone.
const std::string repoquery_call = "dnf repoquery --installed --queryformat %{name} %{reason}\\n";
// The three columns arrive separated by tabs: the ID that is written, the remote that decides
// whether a plain export keeps the app, and the name shown beside the ID.
const std::string flatpak_call = "flatpak list --app --columns=application,origin,name";
// The listings of the files the exported packages own, these names following.
const std::string dpkg_files_call = "dpkg-query -W -f=${Package}\\n${db-fsys:Files}";
// The names of the exported packages follow after a blank, sorted, as in " git htop". Tests append
// them to this text, so a package wrongly kept or left out shows up here as well as in the file.
const std::string rpm_files_call = "rpm -q --qf [%{NAME}\\t%{FILENAMES}\\n]";

// One successful export: what the stubs answer, what setup is called with, and what must come of
// it. Cases use designated initializers, which C++ accepts in declaration order alone, so a new
// field has to be placed where the cases can name it in turn. Fields a case leaves out keep their
// default or are empty, and an empty `files` means that nothing may be written.
struct ExportCase {
    const char* name;
    Lines tools;
    // A bare tool name answers each call of that tool, while a number picks one call: "pacman.2"
    // is the second call of pacman in the run. A call without directives prints nothing and
    // succeeds.
    std::vector<std::pair<std::string, std::string>> directives;  // tool[.call], directives
    Lines arguments = {"export"};
    // The full list of calls in order. The word SYSTEM in one stands for the sandbox's system
    // folder, whose path is known only when the case runs.
    Lines calls;
    // The order here is free, since check_export sorts the names before it compares them with the
    // folder. The content is written with TIME still in it.
    std::vector<std::pair<std::string, std::string>> files{};  // name, content
    std::string out;
};

// Runs one case in a sandbox of its own and compares everything that can be seen of it: errors,
// status, the calls made, the output, the content of each file and the names in the folder. It
// demands status 0 and no error text, so it suits exports that succeed, including those that find
// nothing to write. Tests of failures run the sandbox themselves.
void check_export(const ExportCase& c,
                  const std::vector<std::pair<std::string, std::string>>& system_files = {}) {
    SCOPED_TRACE(c.name);
    harness::Sandbox box;
    box.add_tools(c.tools);
    // These have to be in place before the run, because setup looks for them while it picks the
    // family or the base. Their paths are relative to the sandbox's system folder, as in
    // "run/ostree-booted".
    for (const auto& [path, text] : system_files)
        box.write_system_file(path, text);
    box.on_calls(c.directives);
    // Local time far from UTC: the heading's time is UTC all the same.
    auto started = utc_minute();
    // In a POSIX TZ value the sign counts westward, so XYZ-14 is 14 hours ahead of UTC. At 10:01
    // UTC the local clock shows 00:01 of the next day, and a heading in local time could not match
    // either minute.
    auto result = box.run(c.arguments, "", {{"TZ", "XYZ-14"}});
    auto ended = utc_minute();
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    Lines calls = c.calls;
    for (auto& call : calls) {
        // `calls` is a copy, as the case is const. One placeholder per call is replaced, 6 being
        // the length of SYSTEM.
        if (auto at = call.find("SYSTEM"); at != std::string::npos)
            call.replace(at, 6, box.system());
    }
    // The whole list is compared, so a query too many, one missing or two swapped fails the case
    // even where the files come out right.
    EXPECT_EQ(result.lines(), calls);
    EXPECT_EQ(result.out, c.out);
    Lines expected_names;
    for (const auto& [name, content] : c.files) {
        expected_names.push_back(name);
        expect_exported(box.work() + "/setup-export/" + name, content, started, ended);
    }
    std::sort(expected_names.begin(), expected_names.end());
    // The names must match exactly, which also catches a temporary file left behind or a list
    // written that should have been skipped. The sort above is needed because cases name files in
    // the order they are reported: programs.txt, aur.txt, flatpaks.txt becomes aur.txt,
    // flatpaks.txt, programs.txt.
    EXPECT_EQ(names_in(box.work() + "/setup-export"), expected_names);
}

// What the person added, by each family's rule over its tools' output.
TEST(Export, WritesWhatThePersonAddedToEachFamilysBase) {
    // On Debian bash is essential and libc6 its pre-dependency, so those two of the four manual
    // packages are base. On Arch `base` itself is dropped, and pacman is chosen although apt is
    // there too. The app from local-repo is left out, and quotes and backslashes in a name are
    // escaped. On Fedora the reason User keeps git and htop, while Dependency and Group count as
    // the two left out.
    const ExportCase cases[] = {
        {.name = "debian",
         .tools = {"apt", "apt-mark", "dpkg-query"},
         .directives = {{"apt-mark", "print bash\nprint hello\nprint libc6\nprint tree\n"},
                        {"dpkg-query",
                         "print bash\tamd64\t\tinstalled\trequired\tyes\t\tlibc6\t\t\n"
                         "print hello\tamd64\t\tinstalled\toptional\t\t\t\tlibc6 (>= 2.34)\t\n"
                         "print libc6\tamd64\tsame\tinstalled\toptional\t\t\t\t\t\n"
                         "print tree\tamd64\t\tinstalled\toptional\t\t\t\tlibc6 (>= 2.34)\t\n"}},
         .calls = {"apt-mark showmanual", dpkg_query_call, dpkg_files_call + " hello tree"},
         .files = {{"programs.txt", heading("debian", added) + "hello\ntree\n"}},
         .out = "Wrote setup-export/programs.txt: 2 packages (2 of the base system left out).\n"},
        {.name = "arch with flatpak, apps of other remotes left out",
         .tools = {"pacman", "apt", "flatpak"},
         .directives = {{"pacman.1", "print base\nprint git\n"},
                        {"pacman.2",
                         "print Name            : base\nprint Depends On      : glibc\nprint \n"
                         "print Name            : git\nprint Depends On      : glibc\n"},
                        {"pacman.3", "print yay\nprint visual-studio-code-bin\n"},
                        {"flatpak",
                         "print org.gimp.GIMP\tflathub\tGNU Image Manipulation Program\n"
                         "print com.example.Odd\tflathub\tIt's \\ odd\n"
                         "print org.example.Local\tlocal-repo\tLocal\n"}},
         .calls = {"pacman -Qqen", "pacman -Qi", "pacman -Qqem", flatpak_call,
                   "pacman -Ql git visual-studio-code-bin yay"},
         .files = {{"programs.txt", heading("arch", added) + "git\n"},
                   {"aur.txt", heading("arch", aur_packages) + "visual-studio-code-bin\nyay\n"},
                   {"flatpaks.txt",
                    heading("arch", flathub_apps) + flatpak_header +
                        "{\n    'com.example.Odd': 'It\\'s \\\\ odd',\n"
                        "    'org.gimp.GIMP': 'GNU Image Manipulation Program',\n}\n"}},
         .out = "Wrote setup-export/programs.txt: 1 package (1 of the base system left out).\n"
                "Wrote setup-export/aur.txt: 2 packages.\n"
                "Wrote setup-export/flatpaks.txt: 2 apps.\n"},
        {.name = "fedora, as dnf 5 prints",
         .tools = {"dnf", "rpm"},
         .directives = {{"dnf",
                         "print bash Dependency\nprint git User\nprint htop User\n"
                         "print firefox Group\n"}},
         .calls = {repoquery_call, rpm_files_call + " git htop"},
         .files = {{"programs.txt", heading("fedora", added) + "git\nhtop\n"}},
         .out = "Wrote setup-export/programs.txt: 2 packages (2 of the base system left out).\n"},
    };
    // In the Debian case the bare dpkg-query directive also answers the later file listing, with
    // rows that hold no paths. No IDs come of that, so programs.txt stays the only file expected.
    for (const auto& c : cases)
        check_export(c);
}

// Where debian-installer ran, what it put down is base too.
TEST(Export, TheDebianInstallersPackagesAreBase) {
    // Nothing in the dpkg-query rows makes grub-pc base: it is optional, and no other row depends
    // on it. Only the installer's status list names it, so it is dropped because of that list
    // alone. The file's content does not matter, as the gzip stub prints the list, but the file
    // has to exist: the other Debian cases lack it and expect no gzip call.
    check_export(
        {.name = "installer",
         .tools = {"apt", "apt-mark", "dpkg-query", "gzip"},
         .directives = {{"apt-mark", "print grub-pc\nprint hello\n"},
                        {"dpkg-query",
                         "print grub-pc\tamd64\t\tinstalled\toptional\t\t\t\t\t\n"
                         "print hello\tamd64\t\tinstalled\toptional\t\t\t\t\t\n"},
                        {"gzip", "print Package: grub-pc\nprint Status: install ok installed\n"}},
         .calls = {"apt-mark showmanual", dpkg_query_call,
                   "gzip -dc SYSTEM/var/log/installer/initial-status.gz",
                   dpkg_files_call + " hello"},
         .files = {{"programs.txt", heading("debian", added) + "hello\n"}},
         .out = "Wrote setup-export/programs.txt: 1 package (1 of the base system left out).\n"},
        {{"var/log/installer/initial-status.gz", "compressed"}});
}

// The person's pick among a dependency's alternatives is theirs, and a
// package of another architecture keeps it: as apt prints them after
// `apt-get install --no-install-recommends gawk prettyping lynx gt5
// bsdextrautils uuid-runtime jq libjq1:i386` in a minbase root, trimmed.
TEST(Export, DebianKeepsAlternativesPickedAndForeignArchitectures) {
    // Each argument is one row of dpkg_query_call's ten tab-separated fields. An empty field must
    // keep its tab, or the fields after it shift and a dependency is read as something else.
    auto line = [](const std::string& fields) { return "print " + fields + "\n"; };
    // Of the 12 manual packages, dpkg, mawk and util-linux are required and libc6 is a dependency
    // of mawk, which makes the 4 left out. Recommendations do not make a package base: util-linux
    // recommends bsdextrautils and libuuid1 recommends uuid-runtime, yet both are kept. So are
    // gawk, one of prettyping's alternatives, and lynx, one of gt5's. libjq1:i386 keeps its suffix
    // in the file and in the file query, although jq depends on a libjq1.
    check_export(
        {.name = "alternatives, base recommends, i386",
         .tools = {"apt", "apt-mark", "dpkg-query"},
         .directives =
             {{"apt-mark",
               "print bsdextrautils\n"
               "print dpkg\n"
               "print gawk\n"
               "print gt5\n"
               "print jq\n"
               "print libc6\n"
               "print libjq1:i386\n"
               "print lynx\n"
               "print mawk\n"
               "print prettyping\n"
               "print util-linux\n"
               "print uuid-runtime\n"},
              {"dpkg-query",
               line("dpkg\tamd64\tforeign\tinstalled\trequired\tyes\t\t\t\t") +
                   line("mawk\tamd64\tforeign\tinstalled\trequired\t\tawk\t\tlibc6\t") +
                   line("libc6\tamd64\tsame\tinstalled\toptional\t\t\t\t\t") +
                   line("libc6\ti386\tsame\tinstalled\toptional\t\t\t\t\t") +
                   line("util-linux\tamd64\tforeign\tinstalled\trequired\tyes\t\t\tlibuuid1\t"
                        "sensible-utils, bsdextrautils") +
                   line("libuuid1\tamd64\tsame\tinstalled\toptional\t\t\t\tlibc6\tuuid-runtime") +
                   line("bsdextrautils\tamd64\tforeign\tinstalled\toptional\t\t\t\tlibc6\t") +
                   line("uuid-runtime\tamd64\tforeign\tinstalled\toptional\t\t\t\tlibuuid1\t") +
                   line("gawk\tamd64\tforeign\tinstalled\toptional\t\tawk\t\tlibc6\t") +
                   line("prettyping\tall\tforeign\tinstalled\toptional\t\t\t\t"
                        "original-awk | gawk | mawk, iputils-ping | inetutils-ping\t") +
                   line("lynx\tamd64\tforeign\tinstalled\toptional\t\twww-browser\t\tlibc6\t") +
                   line("gt5\tall\tforeign\tinstalled\toptional\t\t\t\tw3m | lynx | links | "
                        "elinks | www-browser\t") +
                   line("jq\tamd64\tforeign\tinstalled\toptional\t\t\t\tlibjq1 (= "
                        "1.6-2.1+deb12u1), libc6 (>= 2.34)\t") +
                   line("libjq1\tamd64\tsame\tinstalled\toptional\t\t\t\tlibc6\t") +
                   line("libjq1\ti386\tsame\tinstalled\toptional\t\t\t\tlibc6\t")}},
         .calls = {"apt-mark showmanual", dpkg_query_call,
                   dpkg_files_call +
                       " bsdextrautils gawk gt5 jq libjq1:i386 lynx prettyping uuid-runtime"},
         .files =
             {{"programs.txt",
               heading("debian", added) +
                   "bsdextrautils\ngawk\ngt5\njq\nlibjq1:i386\nlynx\nprettyping\nuuid-runtime\n"}},
         .out = "Wrote setup-export/programs.txt: 8 packages (4 of the base system left out).\n"});
}

// An image-based Fedora: what was layered on the booted deployment, not
// what a pending one asks for; the image's own packages, inactive requests
// kept, and only Flathub's apps, not those of the preinstalled fedora remote.
const std::string status_call = "rpm-ostree status --booted --json";
// The pending deployment comes first and is the only one to ask for emacs, so emacs in the result
// would mean the wrong one was read. In the booted one zsh is requested but missing from
// "packages", and it must still be written. The nested object, the key with a dot and the null are
// there for the reader to pass over. Each line starts with "print" because the stub prints line by
// line.
const std::string image_based_tools_json =
    "print {\n"
    "print   \"deployments\" : [\n"
    "print     {\"id\" : \"fedora-b2.0\", \"serial\" : 0, \"booted\" : false,\n"
    "print      \"requested-packages\" : [\"htop\", \"zsh\", \"emacs\"],\n"
    "print      \"requested-local-packages\" : []},\n"
    "print     {\"id\" : \"fedora-a1.0\", \"serial\" : 0, \"booted\" : true,\n"
    "print      \"base-commit-meta\" : {\"ostree.bootable\" : true},\n"
    "print      \"packages\" : [\"htop\"],\n"
    "print      \"requested-packages\" : [\"zsh\", \"htop\"],\n"
    "print      \"requested-local-packages\" : [\"mytool-1.0-1.fc40.x86_64\"]}\n"
    "print   ],\n"
    "print   \"transaction\" : null\n"
    "print }\n";

TEST(Export, AnImageBasedFedoraWritesWhatWasLayered) {
    // Its presence counts, not its content, which is empty. With it and rpm-ostree there, the
    // expected family is fedora-atomic even though dnf is installed as well.
    const std::vector<std::pair<std::string, std::string>> ostree_booted = {
        {"run/ostree-booted", ""}};
    // The list joins both kinds of request from the booted deployment, repository packages and
    // local ones, and sorts them. A local package keeps its full name with version and
    // architecture, in the file and in the rpm query alike.
    check_export(
        {.name = "layered",
         .tools = {"dnf", "rpm-ostree", "flatpak", "rpm"},
         .directives = {{"rpm-ostree", image_based_tools_json},
                        {"flatpak",
                         "print org.fedoraproject.MediaWriter\tfedora\tFedora Media Writer\n"
                         "print org.gimp.GIMP\tflathub\tGIMP\n"}},
         .calls = {status_call, flatpak_call,
                   rpm_files_call + " htop mytool-1.0-1.fc40.x86_64 zsh"},
         .files = {{"programs.txt", heading("fedora-atomic", "the packages layered on the image") +
                                        "htop\nmytool-1.0-1.fc40.x86_64\nzsh\n"},
                   {"flatpaks.txt", heading("fedora-atomic", flathub_apps) + flatpak_header +
                                        "{\n    'org.gimp.GIMP': 'GIMP',\n}\n"}},
         .out = "Wrote setup-export/programs.txt: 3 packages layered on the image.\n"
                "Wrote setup-export/flatpaks.txt: 1 app.\n"},
        ostree_booted);
    // The status here has no "requested-local-packages" key, which counts as none rather than as
    // an error. With no packages to look up, no file listing is asked for, so the status call
    // stays the only one.
    check_export(
        {.name = "nothing layered",
         .tools = {"dnf", "rpm-ostree"},
         .directives = {{"rpm-ostree",
                         "print {\"deployments\": [{\"booted\": true, \"requested-packages\": "
                         "[]}]}\n"}},
         .calls = {status_call},
         .out = "Not writing setup-export/programs.txt: no packages layered on the image.\n"},
        ostree_booted);
    // With --all rpm-ostree is not asked at all. The query format ends in a blank, so the names
    // come on one line, "git htop ", and the blank after the last must not yield an empty name.
    check_export(
        {.name = "--all: the whole list dnf gives",
         .tools = {"dnf", "rpm-ostree", "rpm"},
         .directives = {{"dnf", "print git htop \n"}},
         .arguments = {"export", "--all"},
         .calls = {"dnf repoquery --userinstalled --queryformat %{name} ",
                   rpm_files_call + " git htop"},
         .files = {{"programs.txt", heading("fedora-atomic", every_package) + "git\nhtop\n"}},
         .out = "Wrote setup-export/programs.txt: 2 packages.\n"},
        ostree_booted);
}

// rpm-ostree's output it cannot read, or without a booted deployment, stops
// the export with one line naming the command.
TEST(Export, AnUnreadableDeploymentStatusIsOneLine) {
    const std::pair<std::string, std::string> cases[] = {
        {"print {\"deployments\": [\nprint {\"booted\": yes}]}\n",
         "printed malformed output: 2:12: expected true or false, found 'y'"},
        {"print {\"deployments\": [{\"booted\": false}]}\n", "shows no booted deployment"},
    };
    for (const auto& [directives, what] : cases) {
        SCOPED_TRACE(what);
        harness::Sandbox box;
        box.add_tools({"dnf", "rpm-ostree"});
        // Without this marker the sandbox would not be taken for an image-based system, and the
        // rpm-ostree query under test would not be reached.
        box.write_system_file("run/ostree-booted", "");
        box.on_call("rpm-ostree", directives);
        auto result = box.run({"export"});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err,
                  "setup: cannot export programs.txt: \"" + status_call + "\" " + what + "\n");
        // Even the folder must be missing, so the queries have to succeed before anything is
        // created on disk.
        EXPECT_FALSE(fs::exists(box.work() + "/setup-export"));
    }
}

// A word a tool printed where a name goes that is not one: the tool's answer
// is not understood, so nothing is written, and one line names the query
// and the word. rpm-ostree's strings are each one name: four names with a
// NUL, a blank and a line break in them are never six.
TEST(Export, AWordThatIsNotANameWritesNothing) {
    // Each case has one bad word, or several of which the first is reported. The message quotes
    // the command as a shell would need it, so the dpkg-query format stands in single quotes;
    // substr(14) cuts off "dpkg-query -W ", which is 14 characters long. In that case "[x]" is not
    // among the manual packages, so rows about other packages are checked too. In the flatpak case
    // pacman.3 exits with 1 and no output, which means no AUR packages, so the export gets as far
    // as the apps.
    struct Case {
        const char* name;
        Lines tools;
        std::vector<std::pair<std::string, std::string>> directives;
        Lines arguments = {"export"};
        std::string err;
    } cases[] = {
        {.name = "rpm-ostree",
         .tools = {"dnf", "rpm-ostree"},
         .directives = {{"rpm-ostree",
                         "print {\"deployments\": [{\"booted\": true, \"requested-packages\":\n"
                         "print  [\"htop\", \"a\\u0000b\", \"c d\", \"e\\nf\"]}]}\n"}},
         .err = "setup: cannot export programs.txt: \"" + status_call +
                "\" printed a word that is not a name: \"a\\x00b\" is not an RPM package name: "
                "byte 0x00 is not allowed in one\n"},
        {.name = "apt-mark",
         .tools = {"apt", "apt-mark", "dpkg-query"},
         .directives = {{"apt-mark", "print hello\nprint less-\n"},
                        {"dpkg-query", "print hello\tamd64\t\tinstalled\toptional\t\t\t\t\t\n"}},
         .err = "setup: cannot export programs.txt: \"apt-mark showmanual\" printed a word that "
                "is not a name: \"less-\" is not a Debian package name: apt reads a trailing "
                "\"-\" as \"remove\"\n"},
        {.name = "dpkg-query",
         .tools = {"apt", "apt-mark", "dpkg-query"},
         .directives = {{"apt-mark", "print hello\n"},
                        {"dpkg-query",
                         "print hello\tamd64\t\tinstalled\toptional\t\t\t\t\t\n"
                         "print [x]\tamd64\t\tinstalled\toptional\t\t\t\t\t\n"}},
         .err = "setup: cannot export programs.txt: \"dpkg-query -W '" +
                dpkg_query_call.substr(14) +
                "'\" printed a word that is not a name: \"[x]\" is not a Debian package name: "
                "\"[\" is not allowed in one\n"},
        {.name = "pacman -Qi",
         .tools = {"pacman"},
         .directives = {{"pacman.1", "print git\n"},
                        {"pacman.2", "print Name            : git;rm\n"}},
         .err = "setup: cannot export programs.txt: \"pacman -Qi\" printed a word that is not a "
                "name: \"git;rm\" is not an Arch package name: \";\" is not allowed in one\n"},
        {.name = "pacman -Qqem",
         .tools = {"pacman"},
         .directives = {{"pacman.1", "print git\n"}, {"pacman.3", "print yay\nprint Yay\n"}},
         .err = "setup: cannot export aur.txt: \"pacman -Qqem\" printed a word that is not a "
                "name: \"Yay\" is not an Arch package name: \"Y\" is not allowed in one\n"},
        {.name = "dnf --all",
         .tools = {"dnf"},
         .directives = {{"dnf", "print git ./local.rpm \n"}},
         .arguments = {"export", "--all"},
         .err = "setup: cannot export programs.txt: \"dnf repoquery --userinstalled --queryformat "
                "'%{name} '\" printed a word that is not a name: \"./local.rpm\" is not an RPM "
                "package name: it holds \"/\": a path, not a name\n"},
        {.name = "flatpak",
         .tools = {"pacman", "flatpak"},
         .directives = {{"pacman.1", "print git\n"},
                        {"pacman.3", "exit 1\n"},
                        {"flatpak",
                         "print org.gimp.GIMP\tflathub\tGIMP\nprint --help\tflathub\tHelp\n"}},
         .err = "setup: cannot export flatpaks.txt: \"" + flatpak_call +
                "\" printed a word that is not a name: \"--help\" is not a Flatpak application "
                "ID: it starts with \"-\", which would be read as an option\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        harness::Sandbox box;
        box.add_tools(c.tools);
        // Written for each case, though the rpm-ostree case is the one that needs it. The pacman
        // and apt cases must still give their own family's message with it there.
        box.write_system_file("run/ostree-booted", "");
        box.on_calls(c.directives);
        auto result = box.run(c.arguments);
        EXPECT_EQ(result.status, 1);
        // No "Wrote" line may appear for a list that was read well before the bad one. In the
        // "pacman -Qqem" case programs.txt had its package, git, by the time aur.txt failed.
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
        EXPECT_FALSE(fs::exists(box.work() + "/setup-export"));
    }
}

// --all: every package the tool lists as explicitly installed, every app.
TEST(Export, AllWritesTheToolsWholeLists) {
    // Base packages stay in, so neither the dependency table of dpkg-query nor "pacman -Qi" is
    // asked for; that makes "pacman -Qqem" the second pacman call here, not the third. The names
    // are sorted and a repeated one is written once: vim, bash, git, vim gives bash, git, vim. An
    // app from any remote is kept. Where both yum and dnf are there, dnf is the one called.
    const ExportCase cases[] = {
        {.name = "debian",
         .tools = {"apt", "apt-mark", "dpkg-query"},
         .directives = {{"apt-mark", "print vim\nprint bash\nprint git\nprint vim\n"}},
         .arguments = {"export", "--all"},
         .calls = {"apt-mark showmanual", dpkg_files_call + " bash git vim"},
         .files = {{"programs.txt", heading("debian", every_package) + "bash\ngit\nvim\n"}},
         .out = "Wrote setup-export/programs.txt: 3 packages.\n"},
        {.name = "arch with flatpak",
         .tools = {"pacman", "flatpak"},
         .directives = {{"pacman.1", "print git\nprint base\n"},
                        {"pacman.2", "print yay\n"},
                        {"flatpak", "print org.example.Local\tlocal-repo\tLocal\n"}},
         .arguments = {"export", "--all"},
         .calls = {"pacman -Qqen", "pacman -Qqem", flatpak_call, "pacman -Ql base git yay"},
         .files = {{"programs.txt", heading("arch", every_package) + "base\ngit\n"},
                   {"aur.txt", heading("arch", aur_packages) + "yay\n"},
                   {"flatpaks.txt", heading("arch", "every Flatpak app, from any remote") +
                                        flatpak_header +
                                        "{\n    'org.example.Local': 'Local',\n}\n"}},
         .out = "Wrote setup-export/programs.txt: 2 packages.\n"
                "Wrote setup-export/aur.txt: 1 package.\n"
                "Wrote setup-export/flatpaks.txt: 1 app.\n"},
        {.name = "fedora, names on one line as dnf 5 prints them",
         .tools = {"yum", "dnf", "rpm"},
         .directives = {{"dnf", "print vim-enhanced git htop \n"}},
         .arguments = {"export", "--all"},
         .calls = {"dnf repoquery --userinstalled --queryformat %{name} ",
                   rpm_files_call + " git htop vim-enhanced"},
         .files = {{"programs.txt",
                    heading("fedora", every_package) + "git\nhtop\nvim-enhanced\n"}},
         .out = "Wrote setup-export/programs.txt: 3 packages.\n"},
    };
    for (const auto& c : cases)
        check_export(c);
}

// A query that finds nothing is an empty list, which writes no file: pacman
// says so with status 1 and no output.
TEST(Export, AnEmptyListWritesNoFileAndSaysSo) {
    // In the first case "pacman -Qi" has no directive and prints nothing, so git is not taken for
    // base and 0 are left out. Flatpak is there but lists no apps, which gets a line of its own;
    // in the second case flatpak is missing and is not mentioned. Where no package is kept, the
    // file listing is not run.
    const ExportCase cases[] = {
        {.name = "arch without AUR packages or apps",
         .tools = {"pacman", "flatpak"},
         .directives = {{"pacman.1", "print git\n"}, {"pacman.3", "exit 1\n"}},
         .calls = {"pacman -Qqen", "pacman -Qi", "pacman -Qqem", flatpak_call, "pacman -Ql git"},
         .files = {{"programs.txt", heading("arch", added) + "git\n"}},
         .out = "Wrote setup-export/programs.txt: 1 package (0 of the base system left out).\n"
                "Not writing setup-export/aur.txt: no AUR packages.\n"
                "Not writing setup-export/flatpaks.txt: no Flathub apps.\n"},
        {.name = "arch, nothing at all",
         .tools = {"pacman"},
         .directives = {{"pacman", "exit 1\n"}},
         .arguments = {"export", "--all"},
         .calls = {"pacman -Qqen", "pacman -Qqem"},
         .out = "Not writing setup-export/programs.txt: no packages.\n"
                "Not writing setup-export/aur.txt: no AUR packages.\n"},
        {.name = "debian, only the base",
         .tools = {"apt", "apt-mark", "dpkg-query"},
         .directives = {{"apt-mark", "print bash\n"},
                        {"dpkg-query", "print bash\tamd64\t\tinstalled\trequired\tyes\t\t\t\t\n"}},
         .calls = {"apt-mark showmanual", dpkg_query_call},
         .out = "Not writing setup-export/programs.txt: no packages beyond the base system (1 of "
                "it left out).\n"},
    };
    for (const auto& c : cases)
        check_export(c);
}

// None of a, b and c exists beforehand, and the slash at the end of the name must not be doubled
// in the path reported. No dpkg-query stub is added, and the export has to end with status 0 all
// the same.
TEST(Export, MakesTheNamedFolderWithThoseAboveIt) {
    harness::Sandbox box;
    box.add_tools({"apt", "apt-mark"});
    box.on_call("apt-mark", "print vim\n");
    auto started = utc_minute();
    auto result = box.run({"export", "--all", "a/b/c/"});
    auto ended = utc_minute();
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "Wrote a/b/c/programs.txt: 1 package.\n");
    expect_exported(box.work() + "/a/b/c/programs.txt", heading("debian", every_package) + "vim\n",
                    started, ended);
}

// One file already there stops the export before any query runs or any file
// is written; the file stays as it was.
TEST(Export, NeverOverwritesAndChecksEveryFileFirst) {
    // With pacman and flatpak present an export would write all three names, so each is tried as
    // the one already there. The last, flatpaks.txt, shows that the check covers the whole set
    // before the first query.
    for (const char* present : {"programs.txt", "aur.txt", "flatpaks.txt"}) {
        SCOPED_TRACE(present);
        harness::Sandbox box;
        box.add_tools({"pacman", "flatpak"});
        fs::create_directories(box.work() + "/out");
        harness::write_file(box.work() + "/out/" + present, "mine\n");
        auto result = box.run({"export", "out"});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, std::string("setup: not exporting: out/") + present +
                                  " already exists; move it away or name another folder\n");
        // No tool may have been called, so the refusal comes from looking at the folder alone.
        EXPECT_TRUE(result.calls.empty()) << testing::PrintToString(result.lines());
        // The folder must hold the one file and nothing else: no sibling list and no temporary.
        EXPECT_EQ(names_in(box.work() + "/out"), Lines{present});
        EXPECT_EQ(read_file(box.work() + "/out/" + present), "mine\n");
    }
}

TEST(Export, AFailingQueryIsOneLineAndWritesNothing) {
    // One failing call in an otherwise working run. Calls of the tool other than `call` have no
    // directives, so they succeed with no output and the run reaches the one that fails.
    struct Case {
        Lines tools;
        std::string tool;
        // Counted from 1 for each tool. In a plain export on Arch, 1 is "pacman -Qqen", 2 is
        // "pacman -Qi" and 3 is "pacman -Qqem", so the number also decides which file the message
        // names.
        int call;
        // The stub prints a usable name before it fails, so an export that kept what it had read
        // so far would write "half" to a file.
        std::string directives = "print half\nexit 100\n";
        std::string err;
    } cases[] = {
        {.tools = {"apt", "apt-mark"},
         .tool = "apt-mark",
         .call = 1,
         .err = "setup: cannot export programs.txt: \"apt-mark showmanual\" failed (exit status "
                "100)\n"},
        {.tools = {"pacman", "flatpak"},
         .tool = "flatpak",
         .call = 1,
         .err = "setup: cannot export flatpaks.txt: \"" + flatpak_call +
                "\" failed (exit status 100)\n"},
        {.tools = {"pacman"},
         .tool = "pacman",
         .call = 2,
         .err = "setup: cannot export programs.txt: \"pacman -Qi\" failed (exit status 100)\n"},
        {.tools = {"pacman"},
         .tool = "pacman",
         .call = 3,
         .err = "setup: cannot export aur.txt: \"pacman -Qqem\" failed (exit status 100)\n"},
        // Status 1 is pacman's "none" only without output.
        {.tools = {"pacman"},
         .tool = "pacman",
         .call = 3,
         .directives = "print half\nexit 1\n",
         .err = "setup: cannot export aur.txt: \"pacman -Qqem\" failed (exit status 1)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        harness::Sandbox box;
        box.add_tools(c.tools);
        box.on_call(c.tool, c.directives, c.call);
        auto result = box.run({"export"});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.err);
        EXPECT_FALSE(fs::exists(box.work() + "/setup-export"));
    }

    // apt without apt-mark: the runner's own line, then the export's.
    harness::Sandbox box;
    // apt alone is enough for the machine to count as Debian, so the export starts and then fails
    // on its first query. The reason given is that the command could not be started, not an exit
    // status such as the 127 a shell would report.
    box.add_tools({"apt"});
    auto result = box.run({"export"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "setup: cannot run apt-mark: command not found\n"
              "setup: cannot export programs.txt: \"apt-mark showmanual\" failed (could not "
              "be started)\n");
}

// A query killed by a signal (Ctrl-C reaching it alone, say) is said to be
// killed so, in the line that stops the export and in the log alike, never as
// an exit status the shell would make of it.
TEST(Export, AQueryKilledByASignalIsSaidSo) {
    // SIGINT can be caught or ignored by a process and SIGKILL cannot; both endings must be told
    // by the signal's name.
    for (const char* signal : {"INT", "KILL"}) {
        SCOPED_TRACE(signal);
        harness::Sandbox box;
        box.add_tools({"apt", "apt-mark"});
        box.on_call("apt-mark", std::string("print half\nkill ") + signal + "\n");
        // The state folder lies beside the work folder, so the log does not mix with exported
        // files. setup keeps its log at setup/log below XDG_STATE_HOME, which is read back further
        // down.
        const std::string state = box.top() + "/state";
        auto result = box.run({"export"}, "", {{"XDG_STATE_HOME", state}});
        const std::string ending = std::string("killed by signal SIG") + signal;
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(
            result.err,
            "setup: cannot export programs.txt: \"apt-mark showmanual\" failed (" + ending + ")\n");
        auto log = read_file(state + "/setup/log");
        // A log line has four fields separated by tabs: time, command, ending and duration. The
        // tabs on both sides of the search text make sure that the ending fills its field, with no
        // exit status added to it.
        EXPECT_NE(log.find("\tapt-mark showmanual\t" + ending + "\t"), std::string::npos) << log;
        EXPECT_FALSE(fs::exists(box.work() + "/setup-export"));
    }
}

TEST(Export, NeedsAKnownFamilyAndOneFolder) {
    harness::Sandbox box;
    // Flatpak is not a family of its own, so a machine with nothing else is refused although its
    // apps could be listed.
    box.add_tools({"flatpak"});
    auto result = box.run({"export"});
    EXPECT_EQ(result.status, 1);
    // The package tools of every family, in the order detection looks for them.
    EXPECT_EQ(result.err,
              "setup: cannot export: none of pacman, apt, rpm-ostree, dnf or yum is on PATH\n");
    EXPECT_TRUE(result.calls.empty());
    // apply must refuse for the same reason and with the same list of tools, before it calls any.
    // The two messages differ in the verb alone.
    auto apply = box.run({"apply", box.root()});
    EXPECT_EQ(apply.status, 1);
    EXPECT_EQ(apply.err,
              "setup: cannot apply: none of pacman, apt, rpm-ostree, dnf or yum is on PATH\n");
    EXPECT_TRUE(apply.calls.empty());

    // Added to the same sandbox, apt makes the family known, so the errors that follow can come
    // from the arguments only.
    box.add_tools({"apt"});
    auto empty = box.run({"export", ""});
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err, "setup: cannot export: the folder's name is empty\n");

    // --all is an option and does not count as a folder, so the second line has two folders just
    // like the first. The message is expected on standard output.
    for (const Lines& words : {Lines{"export", "a", "b"}, Lines{"export", "--all", "a", "b"}}) {
        auto two = box.run(words);
        EXPECT_EQ(two.out, "Too many arguments: export takes one folder.\n");
    }
    EXPECT_TRUE(names_in(box.work()).empty());
}

// Writes `files` (name, text) into `folder` through write_new_files in a
// child process; its status, 3 with the Failure's text as its error.
harness::Finished write_set(
    const std::string& folder, const std::vector<std::pair<std::string, std::string>>& files,
    const std::function<void()>& before = [] {}, const std::function<void()>& report = [] {}) {
    // The work happens in a forked child because `before` may change signal handling and resource
    // limits, which last as long as the process and would spoil the tests that follow. The child
    // sees the parent's variables through the captured references, but changes it makes to them do
    // not come back.
    return harness::run_forked([&] {
        before();
        std::vector<host::NewFile> set;
        for (const auto& [name, text] : files)
            set.push_back({folder + "/" + name, text});
        try {
            // The whole set goes in one call, since the promise under test concerns the set and
            // not single files. A Failure thrown by `report` comes out of this call too, so it
            // ends in status 3 like a failed write.
            host::write_new_files(set, report);
        } catch (const Failure& failure) {
            // fputs adds no line break, so the texts the tests expect end without one.
            std::fputs(failure.what(), stderr);
            return 3;
        }
        return 0;
    });
}

// The files of one export appear together or none does: a write cut short
// (here by a file size limit), a file that turned up meanwhile, or a report
// that fails after all are in place leaves neither files nor temporaries,
// and never replaces a file that is there.
TEST(Export, WritesAllFilesOrNone) {
    // The steps share one folder and build on each other. The first two must leave it empty, the
    // third puts flatpaks.txt there, and the last counts that file, so they cannot be reordered
    // freely.
    harness::Sandbox box;
    const std::string folder = box.work() + "/out";
    fs::create_directories(folder);
    auto cut_short =
        write_set(folder, {{"programs.txt", "vim\n"}, {"aur.txt", std::string(100, 'x')}}, [] {
            // By default SIGXFSZ kills the process that writes past its limit. Ignored, it lets
            // the write fail with EFBIG instead, which is the "File too large" in the message.
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit {
                10, 10
            };
            // The limit is 10 bytes per file. "vim\n" has 4 and fits, the 100 bytes of aur.txt do
            // not, so the failure comes when the first file could already be written in full and
            // has to be taken back.
            setrlimit(RLIMIT_FSIZE, &limit);
        });
    EXPECT_EQ(cut_short.status, 3);
    EXPECT_EQ(cut_short.err, "cannot write " + folder + "/aur.txt: File too large");
    EXPECT_TRUE(names_in(folder).empty()) << testing::PrintToString(names_in(folder));

    // Both files can be written here and the report alone fails, so this is the case where
    // finished files have to be removed again.
    auto failed_report = write_set(
        folder, {{"programs.txt", "vim\n"}, {"aur.txt", "yay\n"}}, [] {},
        [] { throw Failure("cannot write to standard output"); });
    EXPECT_EQ(failed_report.status, 3);
    EXPECT_EQ(failed_report.err, "cannot write to standard output");
    EXPECT_TRUE(names_in(folder).empty()) << testing::PrintToString(names_in(folder));

    harness::write_file(folder + "/flatpaks.txt", "mine\n");
    // programs.txt is named first and could be written, but must not stay once flatpaks.txt turns
    // out to be taken. The file there keeps "mine" and does not get "theirs".
    auto taken = write_set(folder, {{"programs.txt", "vim\n"}, {"flatpaks.txt", "theirs\n"}});
    EXPECT_EQ(taken.status, 3);
    EXPECT_EQ(taken.err, folder + "/flatpaks.txt already exists");
    EXPECT_EQ(names_in(folder), Lines{"flatpaks.txt"});
    EXPECT_EQ(read_file(folder + "/flatpaks.txt"), "mine\n");

    // The report comes once every file is in place.
    auto written = write_set(
        folder, {{"programs.txt", "vim\n"}, {"aur.txt", "yay\n"}}, [] {},
        [&] {
            // Three names are the two new files and the flatpaks.txt left from the step before.
            // With fewer, or with a temporary still beside them, the report throws and the status
            // below becomes 3.
            if (names_in(folder).size() != 3) throw Failure("too early");
        });
    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(names_in(folder), (Lines{"aur.txt", "flatpaks.txt", "programs.txt"}));
    EXPECT_EQ(read_file(folder + "/programs.txt"), "vim\n");
    EXPECT_EQ(read_file(folder + "/aur.txt"), "yay\n");
}

// Standard output closed: the lines that say what was written cannot be
// said, so nothing is written and a second try, able to say them, succeeds.
TEST(Export, AnExportThatCannotSayWhatItWroteLeavesNothing) {
    harness::Sandbox box;
    box.add_tools({"pacman", "flatpak"});
    // Call 1 is "pacman -Qqen" and call 3 "pacman -Qqem". Call 2, "pacman -Qi", prints nothing, so
    // git is kept and each of the three files has something to hold.
    box.on_call("pacman", "print git\n", 1);
    box.on_call("pacman", "print yay\n", 3);
    box.on_call("flatpak", "print org.gimp.GIMP\tflathub\tGIMP\n");
    // This gives the program, arguments, environment and folder without starting anything, so that
    // the child below can close its standard output before it becomes setup.
    auto started = box.command("", {"export", "out"}, {});
    auto closed = harness::run_forked([&] {
        // A closed descriptor stays closed across execve, so setup starts without one. POSIX hands
        // out the lowest free number, so something opened later could become descriptor 1; the
        // expected message requires that the report fails rather than ending up there.
        close(STDOUT_FILENO);
        // 120 and 121 mark trouble in the child itself, a folder it cannot enter or a program it
        // cannot start. Neither can be mistaken for the status 1 expected of setup.
        if (chdir(started.folder.c_str()) != 0) return 120;
        std::vector<char*> argv, envp;
        for (auto& word : started.argv)
            argv.push_back(word.data());
        // execve finds the end of both arrays by a null pointer. The other entries point into the
        // strings of `started`, which must therefore stay alive and unchanged until the call.
        argv.push_back(nullptr);
        for (auto& word : started.environment)
            envp.push_back(word.data());
        envp.push_back(nullptr);
        // This returns only when it fails, so the line after it is reached just when setup did not
        // start.
        execve(started.program.c_str(), argv.data(), envp.data());
        return 121;
    });
    EXPECT_EQ(closed.status, 1);
    EXPECT_EQ(closed.err, "setup: cannot write to standard output: Bad file descriptor\n");
    EXPECT_TRUE(names_in(box.work() + "/out").empty())
        << testing::PrintToString(names_in(box.work() + "/out"));

    // The pacman answers are tied to calls 1 and 3, so the count has to begin again for the second
    // run to get the same lists.
    box.forget_calls();
    auto again = box.run({"export", "out"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(names_in(box.work() + "/out"), (Lines{"aur.txt", "flatpaks.txt", "programs.txt"}));
}

}  // namespace

namespace {

// Beside the lists: the hardware set apart, what identifies each program, and
// the built-in scripts the log shows ending well; none of them where empty.
TEST(Export, CarriesHardwareProgramIdsAndScripts) {
    harness::Sandbox box;
    box.add_tools({"apt", "apt-mark", "dpkg-query"});
    // The first dpkg-query call answers the dependency table, the second the file listing. There a
    // package name starts its line and each path has a blank before it, hence the two blanks after
    // "print". The folder /usr/bin gives no ID, while /usr/bin/jq gives the command jq and the
    // metainfo file gives the component org.gimp.GIMP.
    box.on_calls({{"apt-mark",
                   "print firmware-iwlwifi\nprint gimp\nprint intel-microcode\n"
                   "print jq\n"},
                  {"dpkg-query.1",
                   "print firmware-iwlwifi\tall\t\tinstalled\toptional\t\t\t\t\t\n"
                   "print gimp\tamd64\t\tinstalled\toptional\t\t\t\t\t\n"
                   "print intel-microcode\tamd64\t\tinstalled\toptional\t\t\t\t\t\n"
                   "print jq\tamd64\t\tinstalled\toptional\t\t\t\t\t\n"},
                  {"dpkg-query.2",
                   "print gimp\nprint  /usr/bin/gimp\n"
                   "print  /usr/share/metainfo/org.gimp.GIMP.appdata.xml\n"
                   "print jq\nprint  /usr/bin\nprint  /usr/bin/jq\n"}});
    const std::string state = box.top() + "/state";
    // One of the three scripts belongs in scripts.txt. docker.sh ended with status 0, tailscale.sh
    // with 1, and unheard-of.sh ended well but is left out because it is not among the built-in
    // scripts. The log has to be there before the run that reads it.
    harness::write_file(state + "/setup/log",
                        "2026-01-05T10:01:00+0100\tbash /dev/fd/3  # the built-in docker.sh\t"
                        "exit status 0\t40.2 s\n"
                        "2026-01-05T10:02:00+0100\tbash /dev/fd/3  # the built-in tailscale.sh\t"
                        "exit status 1\t3.0 s\n"
                        "2026-01-05T10:03:00+0100\tbash /dev/fd/3  # the built-in unheard-of.sh\t"
                        "exit status 0\t3.0 s\n");
    auto started = utc_minute();
    auto result = box.run({"export"}, "", {{"XDG_STATE_HOME", state}});
    auto ended = utc_minute();
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    // The hardware packages are missing from the file listing, so they get no IDs. They are set
    // apart before this query runs.
    EXPECT_EQ(result.lines(),
              (Lines{"apt-mark showmanual", dpkg_query_call, dpkg_files_call + " gimp jq"}));
    // The two hardware packages are neither counted in programs.txt nor among those left out as
    // base: 4 manual packages are reported as 2, 0 and 2.
    EXPECT_EQ(result.out,
              "Wrote setup-export/programs.txt: 2 packages (0 of the base system left out).\n"
              "Wrote setup-export/hardware.txt: 2 packages.\n"
              "Wrote setup-export/programs.ids: 3 IDs of commands and AppStream components.\n"
              "Wrote setup-export/scripts.txt: 1 script.\n");
    const std::string folder = box.work() + "/setup-export/";
    expect_exported(folder + "programs.txt", heading("debian", added) + "gimp\njq\n", started,
                    ended);
    expect_exported(folder + "hardware.txt",
                    heading("debian",
                            "the packages of this machine's hardware (microcode, drivers, "
                            "firmware, kernels), which apply lists but does not install") +
                        "firmware-iwlwifi\nintel-microcode\n",
                    started, ended);
    // programs.ids has no heading and so no time, which is why it is compared directly. Each line
    // holds package, kind and ID separated by tabs, and gimp's appstream line comes before its
    // command line.
    EXPECT_EQ(read_file(folder + "programs.ids"),
              "gimp\tappstream\torg.gimp.GIMP\ngimp\tcommand\tgimp\njq\tcommand\tjq\n");
    // The script's bare file name is written, taken from the logged command "bash /dev/fd/3  # the
    // built-in docker.sh".
    expect_exported(folder + "scripts.txt",
                    heading("debian",
                            "the built-in install scripts that ended well on this "
                            "machine") +
                        "docker.sh\n",
                    started, ended);
}

}  // namespace
