// Delegate identity: bound methods equal by (object, method), wrapped callables by creation.
#include "engine/base/Delegate.h"

#include <gtest/gtest.h>

#include "engine/base/Exception.h"

namespace engine {
namespace {

// Checks when two delegates count as equal and that calling one reaches its target. The counter's
// methods change or read a total, so a call through a delegate shows up in the object it was bound
// to. Free functions and lambdas cover the other kinds of target, and the last test covers
// delegates and targets that are null.
struct Counter {
    int total = 0;
    void Hit(int n) { total += n; }
    void Other(int n) { total -= n; }
    int Total() const { return total; }
};
struct Special : Counter {};

int Twice(int v) {
    return 2 * v;
}
int Thrice(int v) {
    return 3 * v;
}

TEST(Delegate, BoundMethodsAreEqualByObjectAndMethod) {
    Counter a, b;
    Special s;
    const auto hitA = MakeDelegate(&a, &Counter::Hit);
    EXPECT_TRUE(hitA == MakeDelegate(&a, &Counter::Hit));
    EXPECT_FALSE(hitA == MakeDelegate(&b, &Counter::Hit));
    EXPECT_FALSE(hitA == MakeDelegate(&a, &Counter::Other));
    // Special inherits Hit, so both sides name the same method; equality must also see the same
    // object behind the two pointer types.
    EXPECT_TRUE(MakeDelegate(&s, &Special::Hit) == MakeDelegate(static_cast<Counter*>(&s), &Counter::Hit));
    EXPECT_TRUE(MakeDelegate(&Twice) == MakeDelegate(&Twice));
    EXPECT_FALSE(MakeDelegate(&Twice) == MakeDelegate(&Thrice));

    hitA(5);
    MakeDelegate(&s, &Counter::Hit).Invoke(2);
    EXPECT_EQ(a.total, 5);
    EXPECT_EQ(s.total, 2);
    EXPECT_EQ(MakeDelegate(&a, &Counter::Total)(), 5);
    EXPECT_EQ(MakeDelegate(&Thrice)(4), 12);
}

TEST(Delegate, CallablesAreEqualOnlyToCopiesOfTheirCreation) {
    int calls = 0;
    auto body = [&calls](int n) { calls += n; };
    const auto first = MakeDelegate(body);
    const auto copy = first;
    const auto second = MakeDelegate(body);
    EXPECT_TRUE(first == copy);
    // The same lambda wrapped twice gives two identities, so a caller must keep the delegate
    // itself to match it later.
    EXPECT_FALSE(first == second);
    EXPECT_FALSE(first == MakeDelegate<void(int)>(body));
    copy(3);
    second(4);
    EXPECT_EQ(calls, 7);
}

TEST(Delegate, NullDelegatesAndNullTargets) {
    const Delegate<void(int)> none;
    EXPECT_FALSE(static_cast<bool>(none));
    EXPECT_TRUE(none == Delegate<void(int)>());
    EXPECT_THROW(none(1), NullReferenceError);
    // A typed null pointer lets the template deduce its types, so the failure comes at creation
    // and not at the first call.
    Counter* missing = nullptr;
    EXPECT_THROW(MakeDelegate(missing, &Counter::Hit), ArgumentNullError);
    int (*noFunction)(int) = nullptr;
    EXPECT_THROW(MakeDelegate(noFunction), ArgumentNullError);
}

}  // namespace
}  // namespace engine
