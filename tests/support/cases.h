#pragma once

// What the parameterized tests share: each case carries a label that names
// its test and stands for it when a check fails, rather than its bytes.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace harness {

// The first member of a case: `struct MarkCase : harness::Labelled { ... }`,
// written `MarkCase{"label", ...}`.
struct Labelled {
    const char* label;

    friend std::ostream& operator<<(std::ostream& out, const Labelled& c) { return out << c.label; }
};

// Names each test of INSTANTIATE_TEST_SUITE_P after its case's label, or
// after the case itself where the case is a word.
struct CaseName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        if constexpr (std::is_base_of_v<Labelled, Case>) {
            return info.param.label;
        } else {
            return std::string(info.param);
        }
    }
};

}  // namespace harness
