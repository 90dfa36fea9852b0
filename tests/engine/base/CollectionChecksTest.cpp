// The collection checks: key errors name the key where it has a text form, and a moved change count raises.
#include "engine/base/CollectionChecks.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/Exception.h"

namespace engine {
namespace {

// Triggers the collection checks and compares their exact messages. Opaque is an empty type
// without a text form, used as a key that cannot be named.
struct Opaque {};

// Returns the message of the expected error. An exception of another type is not caught here and
// fails the calling test.
template <typename Error, typename F>
std::string MessageOf(F raise) {
    try {
        raise();
    } catch (const Error& e) {
        return e.message();
    }
    ADD_FAILURE() << "nothing was raised";
    return {};
}

TEST(CollectionChecks, KeyErrorsNameTheKeyWhenItHasAText) {
    EXPECT_EQ(MessageOf<ArgumentError>([] { ThrowDuplicateKey(std::string("name")); }),
              "An item with the same key has already been added: \"name\"");
    EXPECT_EQ(MessageOf<KeyNotFoundError>([] { ThrowMissingKey(-42); }),
              "The given key was not present in the dictionary: -42");
    // Without a text form the message ends before the colon, with no placeholder for the key.
    EXPECT_EQ(MessageOf<KeyNotFoundError>([] { ThrowMissingKey(Opaque{}); }),
              "The given key was not present in the dictionary");
}

TEST(CollectionChecks, OnlyAMovedChangeCountRaises) {
    EXPECT_NO_THROW(CheckNotModified(3, 3));
    EXPECT_EQ(MessageOf<InvalidOperationError>([] { CheckNotModified(3, 4); }),
              "Collection was modified; enumeration operation may not execute.");
}

}  // namespace
}  // namespace engine
