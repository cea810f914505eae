// The family table: each row holds all a family needs, so that nothing
// elsewhere falls back on a family it does not name.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "actions/family/families.h"

namespace {

using actions::Family;

TEST(Families, EveryRowIsWhole) {
    std::set<std::string_view> words;
    for (const Family* family : actions::families()) {
        SCOPED_TRACE(std::string(family->word));
        EXPECT_TRUE(words.insert(family->word).second) << "a second row of that word";
        EXPECT_FALSE(family->probes.empty());
        EXPECT_NE(family->names, nullptr);
        EXPECT_NE(family->added_packages, nullptr);
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(SETUP_SOURCE_DIR) /
                                                     family->menu_file));
        // Every vendor once, with packages to install or to pick from.
        for (const auto& packages : family->drivers) {
            EXPECT_NE(actions::find_driver(packages.driver), nullptr) << packages.driver;
        }
        EXPECT_EQ(family->drivers.size(), actions::drivers.size());
        for (const auto& driver : actions::drivers) {
            const auto& packages = actions::driver_packages(*family, driver);
            EXPECT_GE(packages.packages.size(), packages.pick_one ? 2u : 1u) << driver.word;
        }
    }
}

// One rule for export and apply alike: pacman's queries say "none" with
// status 1 and nothing printed; every tool says it with status 0.
TEST(Families, AQueryFoundNothingOnlyByItsOwnSign) {
    struct Case {
        bool none_on_status_1;
        int status;
        const char* output;
        bool nothing;
    };
    const Case cases[] = {
        {false, 0, "", true},      {false, 0, " \n", true}, {false, 0, "vim\n", false},
        {false, 1, "", false},     {true, 1, "", true},     {true, 1, "\n", true},
        {true, 1, "vim\n", false}, {true, 2, "", false},    {true, 129, "", false},
        {true, 0, "", true},
    };
    for (const auto& c : cases) {
        actions::PackageQuery query{actions::program({"tool"}), false, text::names_in,
                                    c.none_on_status_1};
        EXPECT_EQ(actions::found_nothing(query, c.status, c.output), c.nothing)
            << c.none_on_status_1 << " " << c.status << " \"" << c.output << "\"";
    }
}

}  // namespace
