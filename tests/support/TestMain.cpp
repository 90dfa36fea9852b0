// The main of every test binary: a fixed C locale, asserts that throw, and statics reset between tests.
#include <gtest/gtest.h>

#include <clocale>
#include <stdexcept>
#include <string>

#include "engine/base/Assert.h"

namespace {

[[noreturn]] void ThrowingAssert(const char* expression, const char* file, int line) {
    throw std::logic_error(std::string("ENGINE_ASSERT failed: ") + expression + " at " + file + ":" +
                           std::to_string(line));
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C");
    engine::SetAssertHandler(&ThrowingAssert);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
