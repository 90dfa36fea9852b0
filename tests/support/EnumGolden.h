// Golden name-number tables for enumerations whose names files store: every line "Name number".
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/EnumTable.h"
#include "engine/base/File.h"
#include "engine/base/NumberText.h"
#include "engine/base/Text.h"

namespace testkit {

/// Checks `E` against the golden file: each listed name reads to its number and back, and no number in
/// [0, `end`) has a name the file does not list (an added member must be added to the file on purpose).
template <typename E>
void ExpectEnumMatchesGolden(const std::string& path, int32_t end) {
    std::vector<std::pair<std::string, int32_t>> golden;
    for (const std::string& line : engine::Split(engine::File::ReadAllText(path), '\n')) {
        if (line.empty()) {
            continue;
        }
        const size_t space = line.find(' ');
        ASSERT_NE(space, std::string::npos) << line;
        golden.emplace_back(line.substr(0, space), engine::NumberText::ParseInt32(line.substr(space + 1)));
    }
    std::vector<bool> listed(static_cast<size_t>(end), false);
    for (const auto& [name, number] : golden) {
        E parsed{};
        EXPECT_TRUE(engine::EnumTryParseName(name, parsed)) << name;
        EXPECT_EQ(static_cast<int32_t>(parsed), number) << name;
        EXPECT_EQ(engine::EnumName(static_cast<E>(number)), name) << number;
        ASSERT_TRUE(number >= 0 && number < end) << name;
        listed[static_cast<size_t>(number)] = true;
    }
    for (int32_t number = 0; number < end; ++number) {
        if (!listed[static_cast<size_t>(number)]) {
            EXPECT_EQ(engine::EnumName(static_cast<E>(number)), engine::NumberText::Format(number))
                << "a number the golden file does not list has a name";
        }
    }
}

}  // namespace testkit
