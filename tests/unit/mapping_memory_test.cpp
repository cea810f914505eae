#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <variant>

#include "catalogue/mapping.h"

namespace {

// The most memory, in KiB, a child took while running `work` on its own.
template <typename Work>
long peak_kib_of(Work work) {
    pid_t child = fork();
    if (child == 0) {
        work();
        _exit(0);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return -1;
    }
    return usage.ru_maxrss;
}

// What the reader keeps grows with what the file holds, not with how many
// colons a comment happens to contain.
TEST(ReadMapping, MemoryFollowsEntriesNotColons) {
    std::string text = "{ # " + std::string(12 << 20, ':') + "\n'a.b.C': 'C' }\n";
    long baseline = peak_kib_of([&] {
        volatile auto colons = std::count(text.begin(), text.end(), ':');
        (void)colons;
    });
    long reading = peak_kib_of([&] {
        auto mapping = catalogue::read_mapping(text);
        if (!mapping) _exit(1);
    });
    ASSERT_GT(baseline, 0);
    ASSERT_GT(reading, 0);
    // Sized by colons, the reader took a few hundred MiB for this text.
    EXPECT_LT(reading - baseline, 32 * 1024) << "baseline " << baseline << " KiB";
}

}  // namespace
