#include "host/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "files.h"
#include "host/failure.h"

namespace {

// A folder of its own that makes the files a case reads.
struct Folder : harness::TempFolder {
    std::string file(const std::string& name, const std::string& content) const {
        harness::write_file(path() + "/" + name, content);
        return path() + "/" + name;
    }
};

// A regular file is read whole, an empty one and a /proc file (which claims
// to be empty) included. Each gives exactly the bytes it holds.
TEST(TextFile, GivesTheWholeContentOfARegularFile) {
    Folder folder;
    const std::string bytes("one\ntwo\0three\r\n\xE2\x80\xA8", 19);
    EXPECT_EQ(host::read_text_file(folder.file("plain", bytes)), bytes);
    const std::string large(3 * 4096 + 17, 'x');
    EXPECT_EQ(host::read_text_file(folder.file("large", large)), large);
    EXPECT_EQ(host::read_text_file(folder.file("empty", "")), "");
    EXPECT_NE(host::read_text_file("/proc/self/status").find("VmRSS:"), std::string::npos);
}

// What stands in a catalogue's place may be no file at all: a FIFO would hold
// the tool at open() forever, /dev/zero or a huge sparse file would take all
// memory. Each is refused at once with the path named.
TEST(TextFile, RefusesWhatIsNotACatalogueFile) {
    Folder folder;
    const std::string fifo = folder.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = folder.path() + "/zero";
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
    const std::string sparse = folder.file("sparse", "");
    ASSERT_EQ(truncate(sparse.c_str(), off_t{1} << 32), 0);
    const std::string just_too_big =
        folder.file("too-big", std::string(host::largest_catalogue + 1, 'x'));

    const std::pair<std::string, std::string> cases[] = {
        {fifo, "not a regular file"},
        {zero, "not a regular file"},
        {sparse, "larger than 16 MiB"},
        {just_too_big, "larger than 16 MiB"},
    };
    for (const auto& [path, why] : cases) {
        try {
            host::read_text_file(path);
            ADD_FAILURE() << "read " << path;
        } catch (const Failure& failure) {
            EXPECT_EQ(std::string(failure.what()), "cannot read " + path + ": " + why);
        }
    }
    EXPECT_EQ(
        host::read_text_file(folder.file("at-limit", std::string(host::largest_catalogue, 'y')))
            .size(),
        host::largest_catalogue);
}

TEST(TextFile, NamesThePathWhenItCannotRead) {
    Folder folder;
    const std::string missing = folder.path() + "/missing";
    try {
        host::read_text_file(missing);
        FAIL() << "read a file that does not exist";
    } catch (const Failure& failure) {
        EXPECT_EQ(std::string(failure.what()),
                  "cannot read " + missing + ": No such file or directory");
    }
    try {
        host::read_text_file(folder.path());
        FAIL() << "read a folder";
    } catch (const Failure& failure) {
        EXPECT_EQ(std::string(failure.what()), "cannot read " + folder.path() + ": Is a directory");
    }
}

}  // namespace

namespace {

// The list of a catalogue stays on screen while the person may rewrite the
// file: the text held must not change or vanish with it.
TEST(TextFile, KeepsItsTextWhenTheFileIsCutShortAfterwards) {
    Folder folder;
    const std::string bytes(3 * 1024 * 1024, 'x');
    std::string path = folder.file("big", bytes);
    std::string text = host::read_text_file(path);
    ASSERT_EQ(truncate(path.c_str(), 0), 0);
    EXPECT_EQ(text, bytes);
}

}  // namespace
