// setup.run refuses what it cannot trust before anything in it runs: a
// temporary folder someone else could change, one too deep for its paths, and
// a payload that is not what was packed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <functional>

#include "harness.h"
#include "packaging_support.h"
#include "single_file_support.h"

namespace fs = std::filesystem;

namespace {

using harness::Sandbox;
using harness::TempFolder;
using single_file::Lines;
using single_file::pack_script;
using single_file::pack_with_data;
using single_file::PrivateTmp;
using single_file::script_run;

// Says in which of TMPDIR and /tmp its own loader unpacked it.
constexpr const char* where_script =
    "for d in \"$TMPDIR\" /tmp; do\n"
    "  for f in \"$d\"/setup.run.$PPID.*; do [ -d \"$f\" ] && echo \"unpacked in $d\"; done\n"
    "done\n"
    "exit 0\n";

TEST(SingleFileRefusals, PassesOverATemporaryFolderSomeoneElseCouldChange) {
    // Whoever may rename entries in a folder on the way to the unpacked one
    // may rename the unpacked folder away and put one of their own, with a
    // data/ of their own, in its place. Such a TMPDIR is named with the reason
    // and /tmp (root's, sticky) is used instead.
    enum class Owner { self, other };
    struct Case {
        const char* name;
        mode_t above_mode;  // the folder holding TMPDIR
        Owner above_owner;
        mode_t mode;  // TMPDIR itself
        Owner owner;
        const char* at_fault;  // "" when TMPDIR is used, else "tmp" or "above"
        const char* why;
    };
    const Case cases[] = {
        {"private", 0755, Owner::self, 0700, Owner::self, "", ""},
        {"writable by everyone, no sticky bit", 0755, Owner::self, 0777, Owner::self, "tmp",
         "is writable by other users"},
        {"writable by others though not the group, no sticky bit", 0755, Owner::self, 0703,
         Owner::self, "tmp", "is writable by other users"},
        {"writable by its group", 0755, Owner::self, 0770, Owner::self, "tmp",
         "is writable by its group"},
        {"a folder above it writable by its group", 0775, Owner::self, 0700, Owner::self, "above",
         "is writable by its group"},
        // Only root can give a folder away; these run where the tests run as root.
        {"another user's, writable by no one else", 0755, Owner::self, 0755, Owner::other, "tmp",
         "is owned by another user"},
        {"another user's, sticky and writable by everyone", 0755, Owner::self, 01777, Owner::other,
         "tmp", "is owned by another user"},
        {"a folder above it another user's", 0755, Owner::other, 0755, Owner::self, "above",
         "is owned by another user"},
    };
    bool root = geteuid() == 0;
    TempFolder folder;
    auto package = pack_script(folder, where_script);
    for (const auto& c : cases) {
        if (!root && (c.owner == Owner::other || c.above_owner == Owner::other)) continue;
        SCOPED_TRACE(c.name);
        TempFolder holder;
        std::string above = holder.path() + "/above";
        std::string tmp = above + "/tmp";
        fs::create_directories(tmp);
        auto other = harness::nobody();
        if (c.owner == Owner::other) {
            ASSERT_EQ(chown(tmp.c_str(), other.uid, other.gid), 0);
        }
        if (c.above_owner == Owner::other) {
            ASSERT_EQ(chown(above.c_str(), other.uid, other.gid), 0);
        }
        ASSERT_EQ(chmod(tmp.c_str(), c.mode), 0);
        ASSERT_EQ(chmod(above.c_str(), c.above_mode), 0);
        struct stat info {};
        ASSERT_EQ(stat(std::string(c.at_fault) == "above" ? above.c_str() : tmp.c_str(), &info), 0);

        auto result = harness::run_process(script_run(package, tmp));
        EXPECT_EQ(result.status, 0) << result.err;
        std::string why = c.why;
        if (why == "is writable by its group") why += " (gid " + std::to_string(info.st_gid) + ")";
        if (why == "is owned by another user") why += " (uid " + std::to_string(other.uid) + ")";
        if (std::string(c.at_fault).empty()) {
            EXPECT_EQ(result.err, "");
            EXPECT_EQ(result.out, "unpacked in " + tmp + "\n");
        } else {
            std::string folder_at_fault = std::string(c.at_fault) == "above" ? above : tmp;
            EXPECT_EQ(result.err, "setup.run: not unpacking in " + tmp + ": " + folder_at_fault +
                                      " " + why + "\n");
            EXPECT_EQ(result.out, "unpacked in /tmp\n");
        }
        EXPECT_EQ(harness::entries_under(tmp), Lines{});
    }
}

TEST(SingleFileRefusals, RootsStickyFolderIsTrustedAsTmpIs) {
    // Writable by everyone, but no one may rename what another user owns in it.
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder to root";
    TempFolder folder;
    auto package = pack_script(folder, where_script);
    PrivateTmp tmp;
    ASSERT_EQ(chmod(tmp.path().c_str(), 01777), 0);
    auto result = harness::run_process(script_run(package, tmp));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "unpacked in " + tmp.path() + "\n");
    EXPECT_EQ(tmp.leftovers(), Lines{});
}

TEST(SingleFileRefusals, PassesOverATemporaryFolderWhereNoFolderCanBeMade) {
    // /proc lets root write to it but takes no new folder; a missing folder
    // and a file take none either. Each is passed over without a word.
    TempFolder folder;
    auto package = pack_script(folder, where_script);
    const std::string file = folder.path() + "/a-file";
    harness::write_file(file, "");
    for (const std::string& tmpdir : {std::string("/proc"), folder.path() + "/missing", file}) {
        SCOPED_TRACE(tmpdir);
        auto result = harness::run_process(script_run(package, tmpdir));
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, "unpacked in /tmp\n");
    }
}

// A folder whose own path is `length` bytes long, made under `base`.
std::string deep_folder(const std::string& base, std::size_t length) {
    std::string path = base;
    while (path.size() < length) {
        std::size_t part = std::min<std::size_t>(200, length - path.size() - 1);
        if (part == 0) part = 1;  // never ends on a slash
        path += '/';
        path.append(part, 'd');
    }
    fs::create_directories(path);
    return path;
}

TEST(SingleFileRefusals, PassesOverATemporaryFolderTooDeepForItsPaths) {
    // Unpacking goes through descriptors and would succeed; the tool then
    // reads its data/ by path, and a path past PATH_MAX cannot be opened.
    struct Case {
        const char* name;
        std::size_t tmpdir_length;
        bool deep_file;  // the package holds a file 200 bytes further down
        bool refused;
    };
    const Case cases[] = {
        {"4,060 bytes: the catalogue's path would not fit", 4060, false, true},
        {"3,900 bytes and a file deep in the package", 3900, true, true},
        {"3,900 bytes and the catalogues alone", 3900, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        std::map<std::string, std::string> files{{"prompts/arch.txt", "Drivers\n"}};
        if (c.deep_file) files[std::string(195, 'x') + "/file"] = "deep\n";
        auto package = pack_with_data(folder, files);
        std::string tmp = deep_folder(folder.path() + "/tmp", c.tmpdir_length);
        ASSERT_EQ(tmp.size(), c.tmpdir_length);
        Sandbox box;
        box.add_tools({"pacman"});
        auto result = box.run_as(package, {}, "2\n", {{"TMPDIR", tmp}});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, "Arch-like machine (pacman)\n? Main Menu\n  1) Drivers\n  2) Exit\n");
        if (c.refused) {
            EXPECT_EQ(result.err, "setup.run: not unpacking in " + tmp +
                                      ": the paths unpacked there would be longer than the "
                                      "system allows (" +
                                      std::to_string(PATH_MAX) + " bytes)\n");
        } else {
            EXPECT_EQ(result.err, "");
        }
        EXPECT_EQ(harness::entries_under(tmp), Lines{});
    }
}

// One byte after the first `text` in the package changed to 'z'.
std::function<void(std::string&)> change_after(std::string text) {
    return [text](std::string& bytes) {
        auto at = bytes.find(text);
        ASSERT_NE(at, std::string::npos) << text;
        bytes[at + text.size()] = 'z';
    };
}

// The trailer at the end of setup.run: the archive's start (8 bytes), its
// SHA-256 (32 bytes), "SETUPRUN".
constexpr std::size_t trailer_size = 48;

TEST(SingleFileRefusals, RunsNothingFromAPayloadThatIsNotWhatWasPacked) {
    TempFolder folder;
    auto tool = pack_with_data(folder, {{"prompts/arch.txt", "Drivers\n"},
                                        {"prompts/programs.txt", "Fixture entry\n"},
                                        {"scripts/fixture.sh", "echo script-A\n"}});
    TempFolder script_folder;
    auto script = pack_script(script_folder, "echo program-A\n");

    struct Case {
        const char* name;
        const std::string& package;
        std::function<void(std::string&)> damage;
        const char* what;
    };
    const Case cases[] = {
        {"a catalogue line", tool, change_after("Fixture entr"), "checksum mismatch"},
        {"an install script", tool, change_after("echo script-"), "checksum mismatch"},
        {"the tool's binary", tool, change_after("Invalid install optio"), "checksum mismatch"},
        {"the program, a script", script, change_after("echo program-"), "checksum mismatch"},
        {"a byte gone from the archive", script,
         [](std::string& bytes) { bytes.erase(bytes.find("echo program-"), 1); },
         "checksum mismatch"},
        {"the stored checksum", tool,
         [](std::string& bytes) { bytes[bytes.size() - trailer_size + 8] ^= 1; },
         "checksum mismatch"},
        {"the archive's start", tool,
         [](std::string& bytes) { bytes[bytes.size() - trailer_size] ^= 1; }, "checksum mismatch"},
        {"the trailer cut off", script, [](std::string& bytes) { bytes.resize(bytes.size() - 20); },
         "no archive at its end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box;
        box.add_tools({"pacman"});
        PrivateTmp tmp;
        std::string damaged = folder.path() + "/damaged.run";
        std::string bytes = harness::read_file(c.package);
        auto intact = box.run_as(c.package, {}, "2\n", tmp.environment());
        ASSERT_EQ(intact.status, 0) << intact.err;
        ASSERT_NE(intact.out, "");
        c.damage(bytes);
        harness::write_file(damaged, bytes);
        ASSERT_EQ(chmod(damaged.c_str(), 0755), 0);

        auto result = box.run_as(damaged, {}, "2\n", tmp.environment());
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "setup.run is damaged: " + damaged + ": " + c.what + "\n");
        EXPECT_EQ(tmp.leftovers(), Lines{});
    }
}

}  // namespace
