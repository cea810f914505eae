#include "host/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "host/failure.h"

namespace {

// A folder of its own, removed with everything in it at the end.
class Folder {
  public:
    Folder() {
        std::string pattern = ::testing::TempDir() + "text_file_XXXXXX";
        path_ = mkdtemp(pattern.data());
    }
    ~Folder() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name, const std::string& content) const {
        std::ofstream(path_ + "/" + name, std::ios::binary) << content;
        return path_ + "/" + name;
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// A regular file is read whole at once; an empty one, a pipe and a /proc file (which
// claims to be empty) are read. Each gives exactly the bytes it holds.
TEST(TextFile, GivesTheWholeContentOfEveryKindOfFile) {
    Folder folder;
    const std::string bytes("one\ntwo\0three\r\n\xE2\x80\xA8", 19);
    EXPECT_EQ(host::read_text_file(folder.file("plain", bytes)), bytes);
    const std::string large(3 * 4096 + 17, 'x');
    EXPECT_EQ(host::read_text_file(folder.file("large", large)), large);
    EXPECT_EQ(host::read_text_file(folder.file("empty", "")), "");

    const std::string fifo = folder.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << large << bytes; });
    std::string through_pipe(host::read_text_file(fifo));
    writer.join();
    EXPECT_EQ(through_pipe, large + bytes);

    EXPECT_NE(host::read_text_file("/proc/self/status").find("VmRSS:"), std::string::npos);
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
