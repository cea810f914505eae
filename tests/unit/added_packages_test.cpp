// What the person added, told apart from the base system, from the package
// tools' output as they print it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/added_packages.h"

namespace {

using Names = std::vector<std::string>;

// One line of dpkg-query's output in the export's format.
std::string dpkg_line(const std::string& name, const std::string& priority,
                      const std::string& depends, const std::string& recommends = "",
                      const std::string& provides = "", const std::string& essential = "",
                      const std::string& status = "installed",
                      const std::string& pre_depends = "") {
    return name + "\t" + status + "\t" + priority + "\t" + essential + "\t" + provides + "\t" +
           pre_depends + "\t" + depends + "\t" + recommends + "\n";
}

// A minbase root with a few packages added; debootstrap marks every
// package manual, so showmanual lists all but what apt pulled in since.
const std::string dpkg_packages =
    dpkg_line("base-files", "required", "", "", "", "yes") +
    dpkg_line("bash", "required", "base-files (>= 2.1.12), debianutils (>= 5.6-0.1)", "", "", "yes",
              "installed", "libc6 (>= 2.36), libtinfo6 (>= 6)") +
    dpkg_line("debianutils", "required", "", "", "", "yes") +
    dpkg_line("libc6", "optional", "libgcc-s1") +  // also of Multi-Arch: twice
    dpkg_line("libc6", "optional", "libgcc-s1") + dpkg_line("libgcc-s1", "optional", "libc6") +
    dpkg_line("libtinfo6", "optional", "libc6 (>= 2.34)") +
    dpkg_line("apt", "important", "libapt-pkg6.0 (>= 2.6.1), debian-archive-keyring") +
    dpkg_line("libapt-pkg6.0", "optional", "libc6") +
    dpkg_line("debian-archive-keyring", "important", "") +
    dpkg_line("perl", "standard", "perl-base, perl-modules-5.36 (>= 5.36.0-7+deb12u1)") +
    dpkg_line("perl-base", "required", "", "", "", "yes") +
    dpkg_line("perl-modules-5.36", "standard", "perl-base") +
    // Optional, yet essential: kept out too.
    dpkg_line("usrmerge-helper", "optional", "", "", "", "yes") +
    // Added by the person, with what they pulled in.
    dpkg_line("hello", "optional", "libc6 (>= 2.34)") +
    dpkg_line("cowsay", "optional", "perl", "libtext-charwidth-perl:any") +
    dpkg_line("libtext-charwidth-perl", "optional", "libc6 (>= 2.2.5), perl-base") +
    dpkg_line("curl", "optional", "libc6 (>= 2.34), libcurl4 (= 7.88.1-10+deb12u8)") +
    dpkg_line("libcurl4", "optional", "libc6", "ca-certificates") +
    dpkg_line("ca-certificates", "optional", "openssl (>= 1.1.1)") +
    dpkg_line("openssl", "optional", "libc6") +
    // A virtual package: every installed alternative counts.
    dpkg_line("bsd-mailx", "optional", "default-mta | mail-transport-agent, liblockfile1") +
    dpkg_line("liblockfile1", "optional", "libc6") +
    dpkg_line("postfix", "optional", "libc6", "python3", "mail-transport-agent") +
    // Its own auto dependency recommends it back: it stays.
    dpkg_line("aptitude", "optional", "aptitude-common (= 0.8.13-5), libc6") +
    dpkg_line("aptitude-common", "optional", "", "aptitude") +
    // Two picks that pull in each other: neither came with the other.
    dpkg_line("alpha-tool", "optional", "beta-tool") +
    dpkg_line("beta-tool", "optional", "", "alpha-tool") +
    // Removed, its configuration kept: pulls in nothing.
    dpkg_line("old-editor", "optional", "hello", "", "", "", "config-files") +
    // Put down by the installer, which listed it.
    dpkg_line("installer-pick", "optional", "");

const std::string manual =
    "alpha-tool\napt\naptitude\nbase-files\nbash\nbeta-tool\nbsd-mailx\nca-certificates\n"
    "cowsay\ncurl\ndebian-archive-keyring\ndebianutils\nhello\ninstaller-pick\nlibapt-pkg6.0\n"
    "libc6\nlibgcc-s1\nlibtext-charwidth-perl\nlibtinfo6\nopenssl\nperl\nperl-base\n"
    "perl-modules-5.36\npostfix\nusrmerge-helper\n";

const std::string initial_status =
    "Package: installer-pick\nStatus: install ok installed\nPriority: optional\n"
    "Version: 1.0\nDescription: placed by the installer\n continued\n\n"
    "Package: base-files\nStatus: install ok installed\nEssential: yes\n";

TEST(AddedPackages, DebianKeepsWhatThePersonAddedOverTheBase) {
    auto added = actions::debian_added(manual, dpkg_packages, initial_status);
    EXPECT_EQ(added.names, (Names{"alpha-tool", "aptitude", "beta-tool", "bsd-mailx", "cowsay",
                                  "curl", "hello"}));
    EXPECT_EQ(added.left_out, 25u - 7u);

    // Without the installer's record its pick counts as the person's.
    auto no_installer = actions::debian_added(manual, dpkg_packages, "");
    EXPECT_EQ(no_installer.names, (Names{"alpha-tool", "aptitude", "beta-tool", "bsd-mailx",
                                         "cowsay", "curl", "hello", "installer-pick"}));
    EXPECT_EQ(no_installer.left_out, 25u - 8u);

    // A pick another pick brings along is left out: curl pulls in libcurl4,
    // which recommends ca-certificates.
    auto both = actions::debian_added("curl\nca-certificates\n", dpkg_packages, "");
    EXPECT_EQ(both.names, Names{"curl"});
    EXPECT_EQ(both.left_out, 1u);

    // A package of another architecture is listed with it, and read without.
    auto foreign = actions::debian_added("hello:i386\nlibc6:i386\n", dpkg_packages, "");
    EXPECT_EQ(foreign.names, Names{"hello:i386"});
    EXPECT_EQ(foreign.left_out, 1u);

    auto nothing = actions::debian_added("", dpkg_packages, "");
    EXPECT_TRUE(nothing.names.empty());
    EXPECT_EQ(nothing.left_out, 0u);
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
    auto added = actions::arch_added(explicit_names, pacman_info);
    EXPECT_EQ(added.names, (Names{"git", "linux-firmware", "linux-headers", "vim"}));
    EXPECT_EQ(added.left_out, 12u - 4u);

    // Only what base pulls in, not what the person's picks do.
    auto picks = actions::arch_added("git\ncurl\n", pacman_info);
    EXPECT_EQ(picks.names, Names{"git"});

    auto nothing = actions::arch_added("", pacman_info);
    EXPECT_TRUE(nothing.names.empty());
    EXPECT_EQ(nothing.left_out, 0u);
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
        auto added = actions::fedora_added(c.output);
        EXPECT_EQ(added.names, (Names{"git", "htop"}));
        EXPECT_EQ(added.left_out, 4u);
    }
    // Another program's request is not the person's.
    EXPECT_TRUE(actions::fedora_added("toolbox External User\n").names.empty());
    EXPECT_TRUE(actions::fedora_added("").names.empty());
}

}  // namespace
