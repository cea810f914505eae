// The release binary needs nothing from the machine it runs on: no dynamic
// loader, no shared library, no data folder, not even /proc.
#include <elf.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "files.h"
#include "process.h"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// A macro and not a function, because GTEST_SKIP returns from the function it is written in: used
// here it leaves the test body or SetUp itself. It therefore fits only functions that return void.
// The condition is a plain if, so the code after it is still compiled in builds that skip.
#define SKIP_UNLESS_STATIC()                                                                  \
    if (!SETUP_STATIC_BUILD) {                                                                \
        GTEST_SKIP() << "only a Release build without sanitizers is linked statically; this " \
                        "build is not";                                                       \
    }

// The defaults describe a file with no program headers at all, which would pass for a static one
// if only the two flags were checked. The count of loadable segments tells a program that was
// really read from such an empty result.
struct ProgramHeaders {
    int loadable = 0;
    bool dynamic = false;
    bool interpreter = false;
};

// Failures are recorded with ADD_FAILURE, since the ASSERT macros cannot be used in a function
// that returns a value. The caller goes on with whatever was found up to then.
ProgramHeaders read_program_headers(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    Elf64_Ehdr header{};
    in.read(reinterpret_cast<char*>(&header), sizeof header);
    ProgramHeaders found;
    // The stream is tested first, as a file shorter than the header leaves it failed. The class
    // must be known before the loop, because the offsets and sizes there are read through the
    // 64-bit layout.
    if (!in || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64) {
        ADD_FAILURE() << path << " is no 64-bit ELF file";
        return found;
    }
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr program{};
        // The step between entries comes from the file's own header. With a table at offset 64 and
        // entries of 56 bytes, entry 2 is read at 64 + 2 * 56 = 176.
        in.seekg(static_cast<std::streamoff>(header.e_phoff + i * header.e_phentsize));
        in.read(reinterpret_cast<char*>(&program), sizeof program);
        // Tested before the type is looked at, so that an entry read only in part is never
        // counted.
        if (!in) {
            ADD_FAILURE() << path << ": program headers cut short";
            break;
        }
        if (program.p_type == PT_LOAD) ++found.loadable;
        if (program.p_type == PT_DYNAMIC) found.dynamic = true;
        if (program.p_type == PT_INTERP) found.interpreter = true;
    }
    return found;
}

TEST(StaticRelease, TheToolHasNoDynamicPart) {
    SKIP_UNLESS_STATIC();
    auto headers = read_program_headers(SETUP_BINARY);
    EXPECT_GT(headers.loadable, 0);
    EXPECT_FALSE(headers.dynamic);
    EXPECT_FALSE(headers.interpreter);
}

// A root folder holding the tool alone (flat, and through a link in bin/), a
// system configuration folder with the person's own Arch menu, and an empty
// file standing for pacman: nothing else, no /proc, no /bin/sh, no data/, and
// a TMPDIR that does not exist.
// Programs started by bare name sit outside the working folder "/", so only a
// search through PATH finds them.
class EmptyChroot : public ::testing::Test {
  protected:
    // When the macro skips here, GoogleTest does not run the test body, so the tests of this
    // fixture need no check of their own.
    void SetUp() override {
        SKIP_UNLESS_STATIC();
        const std::string& r = folder_.path();
        fs::copy_file(SETUP_BINARY, r + "/setup");
        fs::create_directories(r + "/bin");
        // The target is relative, so it leads from bin/ to the tool both inside the chroot and
        // outside it.
        fs::create_symlink("../setup", r + "/bin/setup");
        harness::write_file(r + "/etc-xdg/setup/prompts/arch.txt", "Drivers\n");
        harness::write_file(r + "/tools/pacman", "", true);
        fs::create_directories(r + "/tmp");
    }
    const std::string& root() const { return folder_.path(); }

  private:
    harness::TempFolder folder_;
};

TEST_F(EmptyChroot, TheToolAloneRunsWithoutProcOrDataFolder) {
    // The last three fields have defaults so that most rows can stop early. The rows are filled by
    // position, though: one that sets only_start has to spell out status and config_dirs as well.
    struct Case {
        const char* name;
        const char* program;
        Lines argv;
        // "/nowhere" does not exist in the root, so no package tool is found; "/tools" holds
        // pacman and so leads to the Arch menu.
        const char* path;
        const char* input;
        const char* expected_out;
        int status = 0;
        const char* config_dirs = "/nowhere";
        bool only_start = false;  // the output starts with expected_out
    };
    const Case cases[] = {
        {"usage message",
         "/setup",
         {"/setup", "install", "--drivers"},
         "/nowhere",
         "",
         "Invalid install option or missing arguments.\n",
         2},
        {"no package tools, Unsupported distro chosen",
         "/setup",
         {"/setup"},
         "/nowhere",
         "1\n",
         "? Main Menu\n  1) Unsupported distro\n  2) Exit\n"},
        {"the built-in menu, found through PATH and a link",
         "/bin/setup",
         {"setup"},
         "/tools:/bin",
         "9\n",
         "Arch-like machine (pacman)\n? Main Menu\n  1) Update System\n  2) Select and Install "
         "Programs\n  3) Install Programs from AUR\n",
         1,
         "/nowhere",
         true},
        {"a built-in script, printed",
         "/setup",
         {"/setup", "show", "docker.sh"},
         "/nowhere",
         "",
         "#!/usr/bin/env bash\n# Installs Docker Engine",
         0,
         "/nowhere",
         true},
        {"the person's own menu, from the system's configuration folder",
         "/setup",
         {"/setup"},
         "/tools",
         "2\n",
         "Arch-like machine (pacman)\n? Main Menu\n  1) Drivers\n  2) Exit\n",
         0,
         "/etc-xdg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = harness::run_process({c.program,
                                            c.argv,
                                            {std::string("PATH=") + c.path, "TMPDIR=/proc",
                                             std::string("XDG_CONFIG_DIRS=") + c.config_dirs},
                                            "",
                                            root()},
                                           c.input);
        // Only a chroot refused for lack of permission skips. Any other failure to start,
        // including chroot failing with another error, reaches the assertion below and fails the
        // test. The skip leaves the whole test, so the remaining rows and the final listing are
        // not checked either.
        bool chroot_failed = result.start.step == harness::StartFailure::Step::chroot;
        if (chroot_failed && result.start.error == EPERM) {
            GTEST_SKIP() << "chroot is not allowed here (it needs root): " << c.name;
        }
        ASSERT_EQ(result.start.step, harness::StartFailure::Step::none)
            << harness::describe(result.start);
        // For long output only the beginning is compared, so the rest of a menu or script can
        // change without touching the row. The continue also passes over the checks of status and
        // error output.
        if (c.only_start) {
            EXPECT_TRUE(result.out.starts_with(c.expected_out)) << result.out << result.err;
            continue;
        }
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_EQ(result.out, c.expected_out);
        EXPECT_EQ(result.err, "");
    }
    // Nothing was made anywhere: the root holds what SetUp put there.
    EXPECT_EQ(harness::entries_under(root()),
              (Lines{"bin", "bin/setup", "etc-xdg", "etc-xdg/setup", "etc-xdg/setup/prompts",
                     "etc-xdg/setup/prompts/arch.txt", "setup", "tmp", "tools", "tools/pacman"}));
}

}  // namespace
