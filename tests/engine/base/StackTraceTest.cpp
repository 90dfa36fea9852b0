// Stack texts name the calling functions, demangled, and honour the frames to skip.
#include "engine/base/StackTrace.h"

#include <gtest/gtest.h>

#include <string>

namespace engine::stack_test {

// External linkage, so the executable's dynamic symbol table names them.
__attribute__((noinline)) void InnerMarker(int32_t skip, std::string& text) {
    text = StackTrace::Current(skip);
    asm volatile("" ::: "memory");  // keeps the call from becoming a tail call
}

__attribute__((noinline)) void OuterMarker(int32_t skip, std::string& text) {
    InnerMarker(skip, text);
    asm volatile("" ::: "memory");
}

}  // namespace engine::stack_test

namespace engine {
namespace {

TEST(StackTrace, FramesAreDemangledInnermostFirst) {
    std::string text;
    stack_test::OuterMarker(0, text);
    const size_t inner = text.find("engine::stack_test::InnerMarker(int, ");
    const size_t outer = text.find("engine::stack_test::OuterMarker(int, ");
    ASSERT_NE(inner, std::string::npos) << text;
    ASSERT_NE(outer, std::string::npos) << text;
    EXPECT_LT(inner, outer);
    EXPECT_EQ(text.rfind("  at engine::stack_test::InnerMarker(int, ", 0), 0u) << text;  // the caller first
    EXPECT_EQ(text.back(), '\n');
}

TEST(StackTrace, SkipDropsInnerFrames) {
    std::string text;
    stack_test::OuterMarker(1, text);
    EXPECT_EQ(text.find("InnerMarker"), std::string::npos) << text;
    EXPECT_EQ(text.rfind("  at engine::stack_test::OuterMarker(int, ", 0), 0u) << text;
}

}  // namespace
}  // namespace engine
