// Stack: last in, first out; empty reads raise.
#include "engine/base/Stack.h"

#include <gtest/gtest.h>

#include "engine/base/Exception.h"

namespace engine {
namespace {

// Takes one stack from empty through three pushes and back to empty. Peek leaves the top in place,
// so the following Pop returns the same 3, and TryPop reports emptiness as false where Pop raises.
TEST(Stack, PopsInReverseOrderAndRaisesWhenEmpty) {
    Stack<int> s;
    EXPECT_THROW(s.Pop(), InvalidOperationError);
    EXPECT_THROW(s.Peek(), InvalidOperationError);
    s.Push(1);
    s.Push(2);
    s.Push(3);
    EXPECT_TRUE(s.Contains(2));
    EXPECT_EQ(s.Peek(), 3);
    EXPECT_EQ(s.Pop(), 3);
    EXPECT_EQ(s.Pop(), 2);
    int value = 0;
    EXPECT_TRUE(s.TryPop(value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(s.TryPop(value));
    EXPECT_THROW(s.Pop(), InvalidOperationError);
}

}  // namespace
}  // namespace engine
