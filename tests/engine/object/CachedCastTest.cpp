// CachedCast gives what dynamic_cast gives: hits at any offset, misses, ambiguous and cross casts, from
// the first cast on, repeated, and after more types than its table holds.
#include "engine/object/CachedCast.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace engine {
namespace {

// Compares CachedCast with dynamic_cast on the same pointer, for small class trees that put the
// target at different places in the object. Each comparison is repeated, so an answer found on the
// first call and one given later must both be right. The last test then casts objects of a hundred
// distinct types to several targets, returning to each pairing in later rounds.
struct Base {
    virtual ~Base() = default;
    int base = 0;
};
struct Other {
    virtual ~Other() = default;
    int other = 0;
};
struct Derived : Base {
    int derived = 0;
};
struct OtherFirst : Other, Derived {  // its Base lies after Other: a T not at the object's start
    int own = 0;
};
struct Left : Base {};
struct Right : Base {};
struct Twice : Left, Right {};  // two Base parts: where the pointer lies decides the cast

template <int N>
struct Numbered : Derived {};

template <typename T, typename From>
void ExpectSameAsDynamicCast(From* object, const char* what) {
    // The first round may have to find the answer and later ones may reuse it, so a wrong stored
    // result would show only from the second round on.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(CachedCast<T>(object), dynamic_cast<T*>(object)) << what << ", round " << round;
    }
}

TEST(CachedCastTest, AgreesWithDynamicCast) {
    Base base;
    Derived derived;
    OtherFirst otherFirst;
    Twice twice;
    // Twice holds two Base parts, so a direct conversion to Base is ambiguous and has to go
    // through one side.
    Base* viaLeft = static_cast<Left*>(&twice);
    Base* viaRight = static_cast<Right*>(&twice);
    // The second pass repeats every cast after all the other type pairs have been used.
    for (int pass = 0; pass < 2; ++pass) {
        ExpectSameAsDynamicCast<Derived>(static_cast<Base*>(&base), "a Base is no Derived");
        ExpectSameAsDynamicCast<Derived>(static_cast<Base*>(&derived), "a Derived");
        ExpectSameAsDynamicCast<Derived>(static_cast<Base*>(&otherFirst), "a Derived after another base");
        ExpectSameAsDynamicCast<Other>(static_cast<Base*>(&otherFirst), "a cross cast");
        ExpectSameAsDynamicCast<OtherFirst>(static_cast<Base*>(&otherFirst), "down to the whole object");
        ExpectSameAsDynamicCast<const Derived>(static_cast<const Base*>(&otherFirst), "through const");
        ExpectSameAsDynamicCast<Left>(viaLeft, "Twice from its left Base");
        ExpectSameAsDynamicCast<Left>(viaRight, "Twice from its right Base");
        ExpectSameAsDynamicCast<Right>(viaLeft, "across Twice");
        ExpectSameAsDynamicCast<Twice>(viaRight, "Twice whole");
        EXPECT_EQ(CachedCast<Derived>(static_cast<Base*>(nullptr)), nullptr);
    }
    // The loop only requires agreement, which two null results would also satisfy. This pins the
    // cast across to the Left part as a hit.
    EXPECT_EQ(CachedCast<Left>(viaRight), static_cast<Left*>(&twice));
}

// The unique_ptrs in owned keep the objects alive, so it must outlive the returned pointers. It is
// expected to be empty on entry, because everything in it is returned.
template <int... N>
std::vector<Base*> MakeNumbered(std::vector<std::unique_ptr<Base>>& owned, std::integer_sequence<int, N...>) {
    (owned.push_back(std::make_unique<Numbered<N>>()), ...);
    std::vector<Base*> objects;
    for (const auto& object : owned) {
        objects.push_back(object.get());
    }
    return objects;
}

// True when both casts agree, including when both are null: of the hundred objects one is a hit
// for a given N and the others are misses.
template <int N>
bool IsNumbered(Base* object) {
    return CachedCast<Numbered<N>>(object) == dynamic_cast<Numbered<N>*>(object);
}

TEST(CachedCastTest, MoreTypesThanTheTableHolds) {
    std::vector<std::unique_ptr<Base>> owned;
    const std::vector<Base*> objects = MakeNumbered(owned, std::make_integer_sequence<int, 100>());
    Base plain;
    for (int round = 0; round < 3; ++round) {
        for (Base* object : objects) {
            EXPECT_EQ(CachedCast<Derived>(object), dynamic_cast<Derived*>(object));
            EXPECT_TRUE(IsNumbered<7>(object));
            EXPECT_TRUE(IsNumbered<77>(object));
            // A miss between the hits, so an answer for one type must not leak to the next cast to
            // the same target.
            EXPECT_EQ(CachedCast<Derived>(&plain), nullptr);
        }
    }
}

}  // namespace
}  // namespace engine
