// Queue: first in, first out; empty reads raise.
#include "engine/base/Queue.h"

#include <gtest/gtest.h>

#include "engine/base/Exception.h"

namespace engine {
namespace {

// Drives one queue through empty, filled and drained states. Adding 4 after two removals checks
// that order holds when additions and removals are mixed, and the Try form returns false where
// Dequeue would raise.
TEST(Queue, DequeuesInArrivalOrderAndRaisesWhenEmpty) {
    Queue<int> q;
    EXPECT_THROW(q.Dequeue(), InvalidOperationError);
    EXPECT_THROW(q.Peek(), InvalidOperationError);
    q.Enqueue(1);
    q.Enqueue(2);
    q.Enqueue(3);
    EXPECT_EQ(q.Peek(), 1);
    EXPECT_EQ(q.Dequeue(), 1);
    EXPECT_EQ(q.Dequeue(), 2);
    q.Enqueue(4);
    int value = 0;
    EXPECT_TRUE(q.TryDequeue(value));
    EXPECT_EQ(value, 3);
    EXPECT_EQ(q.Dequeue(), 4);
    EXPECT_FALSE(q.TryDequeue(value));
    EXPECT_EQ(q.get_Count(), 0);
}

}  // namespace
}  // namespace engine
