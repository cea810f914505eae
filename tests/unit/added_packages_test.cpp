// What the person added, told apart from the base system, from the package
// tools' output as they print it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "actions/family/added_packages.h"
#include "text/tool_text.h"

namespace {

using Names = std::vector<std::string>;

// One installed package as dpkg-query prints it in the export's format.
struct Dpkg {
    std::string name;
    std::string priority = "optional";
    std::string depends = "";
    std::string recommends = "";
    std::string provides = "";
    std::string essential = "";
    std::string pre_depends = "";
    std::string arch = "amd64";
    std::string multi_arch = "";
    std::string status = "installed";
};

std::string dpkg_lines(const std::vector<Dpkg>& packages) {
    std::string text;
    for (const auto& p : packages) {
        text += p.name + "\t" + p.arch + "\t" + p.multi_arch + "\t" + p.status + "\t" + p.priority +
                "\t" + p.essential + "\t" + p.provides + "\t" + p.pre_depends + "\t" + p.depends +
                "\t" + p.recommends + "\n";
    }
    return text;
}

// A minbase root with a few packages added; debootstrap marks every
// package manual, so showmanual lists all but what apt pulled in since.
const std::string dpkg_packages = dpkg_lines({
    {.name = "base-files", .priority = "required", .essential = "yes"},
    {.name = "dpkg", .priority = "required", .essential = "yes"},
    {.name = "bash",
     .priority = "required",
     .depends = "base-files (>= 2.1.12), debianutils (>= 5.6-0.1)",
     .essential = "yes",
     .pre_depends = "libc6 (>= 2.36), libtinfo6 (>= 6)"},
    {.name = "debianutils", .priority = "required", .essential = "yes"},
    {.name = "mawk", .priority = "required", .provides = "awk"},
    // Not Priority required, yet what base depends on.
    {.name = "libc6", .depends = "libgcc-s1", .multi_arch = "same"},
    {.name = "libgcc-s1", .depends = "libc6", .multi_arch = "same"},
    {.name = "libtinfo6", .depends = "libc6 (>= 2.34)"},
    {.name = "apt",
     .priority = "important",
     .depends = "libapt-pkg6.0 (>= 2.6.1), debian-archive-keyring"},
    {.name = "libapt-pkg6.0", .depends = "libc6"},
    {.name = "debian-archive-keyring", .priority = "important"},
    {.name = "perl",
     .priority = "standard",
     .depends = "perl-base, perl-modules-5.36 (>= 5.36.0-7)"},
    {.name = "perl-base", .priority = "required", .essential = "yes"},
    {.name = "perl-modules-5.36", .priority = "standard", .depends = "perl-base", .arch = "all"},
    // Optional, yet essential: kept out too.
    {.name = "usrmerge-helper", .essential = "yes"},
    // What base recommends, on a root built without Recommends: the person's.
    {.name = "util-linux",
     .priority = "required",
     .depends = "libuuid1",
     .recommends = "bsdextrautils"},
    {.name = "libuuid1", .recommends = "uuid-runtime"},
    {.name = "bsdextrautils", .depends = "libc6"},
    {.name = "uuid-runtime", .depends = "libuuid1"},
    // Added by the person, with what they pulled in.
    {.name = "hello", .depends = "libc6 (>= 2.34)"},
    {.name = "cowsay",
     .depends = "perl",
     .recommends = "libtext-charwidth-perl:any",
     .arch = "all"},
    {.name = "libtext-charwidth-perl", .depends = "libc6 (>= 2.2.5), perl-base"},
    {.name = "curl", .depends = "libc6 (>= 2.34), libcurl4 (= 7.88.1-10+deb12u8)"},
    {.name = "libcurl4", .depends = "libc6", .recommends = "ca-certificates"},
    {.name = "ca-certificates", .depends = "openssl (>= 1.1.1)", .arch = "all"},
    {.name = "openssl", .depends = "libc6"},
    // Alternatives: only the one apt would pick on a fresh machine counts.
    // mawk, of the base, answers prettyping's; w3m, not installed, would
    // be gt5's; nothing answers the mailer's first choice either.
    {.name = "prettyping", .depends = "original-awk | gawk | mawk", .arch = "all"},
    {.name = "gawk", .depends = "libc6"},
    {.name = "gt5", .depends = "w3m | lynx | links", .arch = "all"},
    {.name = "lynx", .depends = "libc6", .provides = "www-browser"},
    {.name = "bsd-mailx", .depends = "default-mta | mail-transport-agent, liblockfile1"},
    {.name = "liblockfile1", .depends = "libc6"},
    {.name = "postfix",
     .depends = "libc6",
     .recommends = "python3",
     .provides = "mail-transport-agent"},
    // The base answers through Provides: gawk is not needed for "awk".
    {.name = "awk-script", .depends = "awk | gawk", .arch = "all"},
    // No alternative there yet: the first comes along.
    {.name = "pager-tool", .depends = "most | less"},
    {.name = "most", .depends = "libc6"},
    // Its own auto dependency recommends it back: it stays.
    {.name = "aptitude", .depends = "aptitude-common (= 0.8.13-5), libc6"},
    {.name = "aptitude-common", .recommends = "aptitude", .arch = "all"},
    // Two picks that pull in each other: neither came with the other.
    {.name = "alpha-tool", .depends = "beta-tool"},
    {.name = "beta-tool", .recommends = "alpha-tool"},
    // Removed, its configuration kept: pulls in nothing.
    {.name = "old-editor", .depends = "hello", .status = "config-files"},
    // Put down by the installer, which listed it.
    {.name = "installer-pick"},
    // Another architecture: the native jq needs the native library only;
    // an i386 program takes a Multi-Arch: foreign helper of amd64 and the
    // i386 C library.
    {.name = "jq", .depends = "libjq1 (= 1.6-2.1), libc6"},
    {.name = "libjq1", .depends = "libc6", .multi_arch = "same"},
    {.name = "libjq1", .depends = "libc6", .arch = "i386", .multi_arch = "same"},
    {.name = "libc6", .depends = "libgcc-s1", .arch = "i386", .multi_arch = "same"},
    {.name = "libgcc-s1", .depends = "libc6", .arch = "i386", .multi_arch = "same"},
    {.name = "wine32", .depends = "libc6, wine-helper", .arch = "i386"},
    {.name = "wine-helper", .depends = "libc6", .multi_arch = "foreign"},
});

const std::string manual =
    "alpha-tool\napt\naptitude\nawk-script\nbase-files\nbash\nbeta-tool\nbsd-mailx\n"
    "bsdextrautils\nca-certificates\ncowsay\ncurl\ndebian-archive-keyring\ndebianutils\ndpkg\n"
    "gawk\ngt5\nhello\ninstaller-pick\njq\nlibapt-pkg6.0\nlibc6\nlibc6:i386\nlibgcc-s1\n"
    "libjq1:i386\nlibtext-charwidth-perl\nlibtinfo6\nlynx\nmawk\nmost\nopenssl\npager-tool\n"
    "perl\nperl-base\nperl-modules-5.36\npostfix\nprettyping\nusrmerge-helper\nutil-linux\n"
    "uuid-runtime\nwine-helper\nwine32:i386\n";

const std::string initial_status =
    "Package: installer-pick\nStatus: install ok installed\nPriority: optional\n"
    "Version: 1.0\nDescription: placed by the installer\n continued\n\n"
    "Package: base-files\nStatus: install ok installed\nEssential: yes\n";

const Names added_over_base{
    "alpha-tool", "aptitude", "awk-script", "beta-tool",    "bsd-mailx",  "bsdextrautils", "cowsay",
    "curl",       "gawk",     "gt5",        "hello",        "jq",         "libjq1:i386",   "lynx",
    "pager-tool", "postfix",  "prettyping", "uuid-runtime", "wine32:i386"};

TEST(AddedPackages, DebianKeepsWhatThePersonAddedOverTheBase) {
    const auto listed = std::count(manual.begin(), manual.end(), '\n');
    auto added = actions::debian_added(text::debian_names, manual, dpkg_packages, initial_status);
    EXPECT_EQ(added->names, added_over_base);
    EXPECT_EQ(added->left_out, listed - added_over_base.size());

    // Without the installer's record its pick counts as the person's.
    auto no_installer = actions::debian_added(text::debian_names, manual, dpkg_packages, "");
    Names with_pick = added_over_base;
    with_pick.insert(std::find(with_pick.begin(), with_pick.end(), "jq"), "installer-pick");
    EXPECT_EQ(no_installer->names, with_pick);

    // A pick another pick brings along is left out: curl pulls in libcurl4,
    // which recommends ca-certificates; pager-tool the first of its
    // alternatives.
    auto both = actions::debian_added(text::debian_names,
                                      "curl\nca-certificates\nmost\n"
                                      "pager-tool\n",
                                      dpkg_packages, "");
    EXPECT_EQ(both->names, (Names{"curl", "pager-tool"}));
    EXPECT_EQ(both->left_out, 2u);

    auto nothing = actions::debian_added(text::debian_names, "", dpkg_packages, "");
    EXPECT_TRUE(nothing->names.empty());
    EXPECT_EQ(nothing->left_out, 0u);
}

// dpkg's own line names the native architecture: without it, a plain name
// stands for any.
TEST(AddedPackages, DebianNamesKeepTheirArchitecture) {
    const std::string i386_hello = dpkg_lines({
        {.name = "dpkg", .priority = "required", .essential = "yes"},
        {.name = "libc6", .multi_arch = "same"},
        {.name = "hello", .depends = "libc6", .arch = "i386"},
        {.name = "libc6", .arch = "i386", .multi_arch = "same"},
    });
    auto foreign = actions::debian_added(text::debian_names, "hello:i386\nlibc6:i386\nlibc6\n",
                                         i386_hello, "");
    EXPECT_EQ(foreign->names, (Names{"hello:i386", "libc6"}));
    EXPECT_EQ(foreign->left_out, 1u);
}

// `pacman -Qi` with LC_ALL=C, trimmed to the fields the rule reads and a few
// it must step over.
std::string pacman_package(const std::string& name, const std::string& description,
                           const std::string& provides, const std::string& depends) {
    return "Name            : " + name +
           "\nVersion         : 1.0-1\nDescription     : " + description +
           "\nArchitecture    : x86_64\nURL             : https://example.org\n"
           "Licenses        : GPL\nGroups          : None\nProvides        : " +
           provides + "\nDepends On      : " + depends +
           "\nOptional Deps   : None\nRequired By     : None\n"
           "Install Reason  : Explicitly installed\nValidated By    : Signature\n\n";
}

const std::string pacman_info =
    pacman_package("base", "Minimal package set to define a basic Arch Linux installation", "None",
                   "filesystem  gcc-libs  glibc  bash  coreutils  file  findutils  gawk  grep\n"
                   "                  procps-ng  sed  tar  pacman  systemd") +
    pacman_package("bash", "The GNU Bourne Again shell", "sh",
                   "readline  libreadline.so=8-64  glibc  ncurses") +
    pacman_package("readline", "GNU readline library", "libreadline.so=8-64",
                   "glibc  ncurses  libncursesw.so=6-64") +
    pacman_package("glibc", "GNU C Library", "None",
                   "linux-api-headers>=4.10  tzdata  filesystem") +
    pacman_package("systemd", "system and service manager", "nss-myhostname  systemd-tools=256",
                   "acl  bash  kbd  kmod  pam") +
    pacman_package("kmod", "Linux kernel module management tools and library", "None", "glibc") +
    pacman_package("pacman", "A library-based package manager with dependency support", "None",
                   "bash  glibc  curl  gpgme") +
    pacman_package("curl", "command line tool and library for transferring data with URLs",
                   "libcurl.so=4-64", "ca-certificates  glibc  openssl") +
    pacman_package("base-devel", "Basic tools to build Arch Linux packages", "None",
                   "archlinux-keyring  autoconf  make  sudo  which") +
    pacman_package("sudo", "Give certain users the ability to run some commands as root", "None",
                   "glibc  pam") +
    pacman_package("make", "GNU make utility to maintain groups of programs", "None",
                   "glibc  guile") +
    pacman_package("linux", "The Linux kernel and modules",
                   "VIRTUALBOX-GUEST-MODULES  WIREGUARD-MODULE", "coreutils  initramfs  kmod") +
    pacman_package("mkinitcpio", "Modular initramfs image creation utility", "initramfs",
                   "bash  busybox  kmod") +
    pacman_package("linux-lts", "The LTS Linux kernel and modules", "None",
                   "coreutils  initramfs  kmod") +
    pacman_package("linux-headers", "Headers and scripts for building modules for the Linux kernel",
                   "None", "pahole") +
    pacman_package("linux-firmware", "Firmware files for Linux", "None", "linux-firmware-whence") +
    pacman_package(
        "git", "the fast distributed version control system", "None",
        "curl  expat>=2.0  perl-error  perl>=5.14.0  openssl  pcre2  grep  shadow  zlib") +
    pacman_package(
        "vim", "Vi Improved, a highly configurable, improved version of the vi text editor",
        "xxd  vim-minimal  vi", "vim-runtime=9.1  gpm  acl  glibc  libgcrypt  pcre  zlib") +
    pacman_package("yay", "Yet another yogurt. Pacman wrapper and AUR helper written in go.",
                   "None", "pacman>5  git");

TEST(AddedPackages, ArchLeavesOutBaseDevelAndTheKernelsWithWhatTheyPullIn) {
    // Installers mark a whole profile explicit; yay marks itself explicit.
    const std::string explicit_names =
        "base\nbase-devel\nbash\ncurl\ngit\nlinux\nlinux-firmware\nlinux-headers\nlinux-lts\n"
        "mkinitcpio\nsudo\nvim\n";
    auto added = actions::arch_added(text::arch_names, explicit_names, pacman_info);
    EXPECT_EQ(added->names, (Names{"git", "linux-firmware", "linux-headers", "vim"}));
    EXPECT_EQ(added->left_out, 12u - 4u);

    // Only what base pulls in, not what the person's picks do.
    auto picks = actions::arch_added(text::arch_names, "git\ncurl\n", pacman_info);
    EXPECT_EQ(picks->names, Names{"git"});

    auto nothing = actions::arch_added(text::arch_names, "", pacman_info);
    EXPECT_TRUE(nothing->names.empty());
    EXPECT_EQ(nothing->left_out, 0u);
}

TEST(AddedPackages, FedoraKeepsOnlyThePersonsOwnReasonFromDnf4AndDnf5) {
    struct Case {
        const char* name;
        std::string output;
    } cases[] = {
        {"dnf 4: lower case, a line break of its own after each",
         "bash dependency\n\ngit user\n\nhtop user\n\nfirefox group\n\nkernel unknown\n\n"
         "libreoffice-core weak-dependency\n\ngit user\n\n"},
        {"dnf 5: capitalised, reasons of two words",
         "bash Dependency\ngit User\nhtop User\nfirefox Group\nkernel Unknown\n"
         "libreoffice-core Weak Dependency\ngit User\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto added = actions::fedora_added(text::rpm_names, c.output);
        EXPECT_EQ(added->names, (Names{"git", "htop"}));
        EXPECT_EQ(added->left_out, 4u);
    }
    // Another program's request is not the person's.
    EXPECT_TRUE(actions::fedora_added(text::rpm_names, "toolbox External User\n")->names.empty());
    EXPECT_TRUE(actions::fedora_added(text::rpm_names, "")->names.empty());
}

// A word where a name goes that is not one: the answer is not understood.
TEST(AddedPackages, AWordThatIsNotANameStopsTheReader) {
    struct Case {
        const char* name;
        std::function<Result<actions::AddedPackages, text::NotAName>()> read;
        std::size_t input;
        std::string message;
    } cases[] = {
        {"apt-mark",
         [] {
             return actions::debian_added(text::debian_names, "hello\nless-\n", dpkg_packages, "");
         },
         0, "\"less-\" is not a Debian package name: apt reads a trailing \"-\" as \"remove\""},
        {"dpkg-query",
         [] {
             return actions::debian_added(text::debian_names, "hello\n",
                                          dpkg_lines({{.name = "Hello"}}), "");
         },
         1, "\"Hello\" is not a Debian package name: \"H\" is not allowed in one"},
        {"pacman -Qqen",
         [] { return actions::arch_added(text::arch_names, "git\n-git\n", pacman_info); }, 0,
         "\"-git\" is not an Arch package name: it starts with \"-\", which would be read as an "
         "option"},
        {"pacman -Qi",
         [] { return actions::arch_added(text::arch_names, "git\n", "Name : a\x01z\n"); }, 1,
         "\"a\\x01z\" is not an Arch package name: byte 0x01 is not allowed in one"},
        {"dnf",
         [] { return actions::fedora_added(text::rpm_names, "git User\n/usr/bin/vi User\n"); }, 0,
         "\"/usr/bin/vi\" is not an RPM package name: it holds \"/\": a path, not a name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = c.read();
        ASSERT_FALSE(read) << "read without an error";
        EXPECT_EQ(read.error().input, c.input);
        EXPECT_EQ(read.error().message, c.message);
    }
}

}  // namespace
