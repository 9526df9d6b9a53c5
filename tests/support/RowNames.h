#pragma once
// Names for the rows of INSTANTIATE_TEST_SUITE_P: a failing row is reported by what it is, and one
// row can be run alone (--gtest_filter=*/name).
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace morvel::test {

/// A text made a test name: ASCII letters and digits kept, anything else '_'; "empty" for none.
inline std::string rowName(std::string_view text) {
    if (text.empty()) return "empty";
    std::string out;
    for (unsigned char c : text) out += std::isalnum(c) && c < 0x80 ? static_cast<char>(c) : '_';
    return out;
}

/// The generator for cases that carry their own `name`.
struct ByName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return rowName(info.param.name);
    }
};

}  // namespace morvel::test
