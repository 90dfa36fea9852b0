// The main of every test binary: a fixed C locale, asserts that throw, and statics reset between tests.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>

#include "engine/base/Assert.h"
#include "engine/base/StaticsRegistry.h"

namespace {

[[noreturn]] void ThrowingAssert(const char* expression, const char* file, int line) {
    throw std::logic_error(std::string("ENGINE_ASSERT failed: ") + expression + " at " + file + ":" +
                           std::to_string(line));
}

// Every test starts from the statics a fresh process has. A reset that fails leaves later tests on
// unknown state, so the run stops there.
class StaticsResetListener : public testing::EmptyTestEventListener {
public:
    void OnTestEnd(const testing::TestInfo& test) override {
        try {
            engine::StaticsRegistry::ResetAll();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "StaticsRegistry::ResetAll failed after %s.%s: %s\n", test.test_suite_name(),
                         test.name(), e.what());
            std::abort();
        } catch (...) {
            std::fprintf(stderr, "StaticsRegistry::ResetAll failed after %s.%s\n", test.test_suite_name(),
                         test.name());
            std::abort();
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C");
    engine::SetAssertHandler(&ThrowingAssert);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new StaticsResetListener);
    return RUN_ALL_TESTS();
}
