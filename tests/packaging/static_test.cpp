// The release binary needs nothing from the machine it runs on: no dynamic
// loader, no shared library, not even /proc.
#include <elf.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "files.h"
#include "packaging_support.h"
#include "process.h"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

#define SKIP_UNLESS_STATIC()                                                                  \
    if (!SETUP_STATIC_BUILD) {                                                                \
        GTEST_SKIP() << "only a Release build without sanitizers is linked statically; this " \
                        "build is not";                                                       \
    }

struct ProgramHeaders {
    int loadable = 0;
    bool dynamic = false;
    bool interpreter = false;
};

ProgramHeaders read_program_headers(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    Elf64_Ehdr header{};
    in.read(reinterpret_cast<char*>(&header), sizeof header);
    ProgramHeaders found;
    if (!in || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64) {
        ADD_FAILURE() << path << " is no 64-bit ELF file";
        return found;
    }
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr program{};
        in.seekg(static_cast<std::streamoff>(header.e_phoff + i * header.e_phentsize));
        in.read(reinterpret_cast<char*>(&program), sizeof program);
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

TEST(StaticRelease, TheToolAndTheSingleFileHaveNoDynamicPart) {
    SKIP_UNLESS_STATIC();
    for (const char* file : {SETUP_BINARY, SETUP_RUN_FILE}) {
        SCOPED_TRACE(file);
        auto headers = read_program_headers(file);
        EXPECT_GT(headers.loadable, 0);
        EXPECT_FALSE(headers.dynamic);
        EXPECT_FALSE(headers.interpreter);
    }
}

// A root folder holding the tool twice over (flat, and installed with a link
// in bin/), the single file, and an empty file standing for pacman: nothing
// else, no /proc, no /bin/sh. Programs started by bare name sit outside the
// working folder "/", so only a search through PATH finds them.
class EmptyChroot : public ::testing::Test {
  protected:
    void SetUp() override {
        SKIP_UNLESS_STATIC();
        const std::string& r = folder_.path();
        fs::copy_file(SETUP_BINARY, r + "/setup");
        harness::write_file(r + "/data/prompts/arch.txt", "Update System\n");
        fs::create_directories(r + "/lib/setup");
        fs::copy_file(SETUP_BINARY, r + "/lib/setup/setup");
        harness::write_file(r + "/lib/setup/data/prompts/arch.txt", "Drivers\n");
        fs::create_directories(r + "/bin");
        fs::create_symlink("../lib/setup/setup", r + "/bin/setup");
        harness::write_file(r + "/tools/pacman", "", true);

        harness::TempFolder staging;
        harness::write_file(staging.path() + "/data/prompts/arch.txt",
                            "Select and Install Flatpak Apps\n");
        fs::create_directories(r + "/packages");
        packaging::pack(r + "/packages/setup.run", SETUP_BINARY, staging.path() + "/data");
        fs::create_directories(r + "/tmp");
    }
    const std::string& root() const { return folder_.path(); }

  private:
    harness::TempFolder folder_;
};

TEST_F(EmptyChroot, TheToolRunsAndFindsItsDataWithoutProc) {
    struct Case {
        const char* name;
        const char* program;
        Lines argv;
        const char* path;
        const char* input;
        const char* expected_out;
        int status = 0;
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
        {"no package tools, Exit chosen",
         "/setup",
         {"/setup"},
         "/nowhere",
         "2\n",
         "? Main Menu\n  1) Unsupported distro\n  2) Exit\n"},
        {"found through PATH and a link",
         "/bin/setup",
         {"setup"},
         "/tools:/bin",
         "2\n",
         "Arch-like machine (pacman)\n? Main Menu\n  1) Drivers\n  2) Exit\n"},
        {"the single file, found through PATH",
         "/packages/setup.run",
         {"setup.run"},
         "/tools:/packages",
         "2\n",
         "Arch-like machine (pacman)\n? Main Menu\n  1) Select and Install Flatpak Apps\n  2) "
         "Exit\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = harness::run_process(
            {c.program, c.argv, {std::string("PATH=") + c.path, "TMPDIR=/tmp"}, "", root()},
            c.input);
        bool chroot_failed = result.start.step == harness::StartFailure::Step::chroot;
        if (chroot_failed && result.start.error == EPERM) {
            GTEST_SKIP() << "chroot is not allowed here (it needs root): " << c.name;
        }
        ASSERT_EQ(result.start.step, harness::StartFailure::Step::none)
            << harness::describe(result.start);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_EQ(result.out, c.expected_out);
        EXPECT_EQ(result.err, "");
    }
    EXPECT_EQ(harness::entries_under(root() + "/tmp"), Lines{});
}

}  // namespace
