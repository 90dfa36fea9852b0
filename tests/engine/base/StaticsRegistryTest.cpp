// StaticsRegistry: resets run in name order, re-registration replaces, a failing reset stops none.
#include "engine/base/StaticsRegistry.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
namespace {

// Removes the test's own entries even when an expectation fails midway.
struct Registered {
    std::vector<std::string> names;
    // A name may be listed twice or already be gone. Unregister then just returns false, so the
    // cleanup needs no bookkeeping.
    ~Registered() {
        for (const std::string& name : names) {
            StaticsRegistry::Unregister(name);
        }
    }
    void Add(const std::string& name, std::function<void()> reset) {
        names.push_back(name);
        StaticsRegistry::Register(name, std::move(reset));
    }
};

TEST(StaticsRegistry, ResetsRunInOrdinalNameOrder) {
    std::string order;
    Registered scope;
    // The registry is shared by the whole process and may already hold other entries, so the count
    // is compared with this starting value.
    const int before = StaticsRegistry::get_Count();
    scope.Add("test.b", [&] { order += "b"; });
    scope.Add("test.a", [&] { order += "a"; });
    scope.Add("test.B", [&] { order += "B"; });
    scope.Add("test.a", [&] { order += "A"; });  // replaces the first "test.a"
    EXPECT_EQ(StaticsRegistry::get_Count(), before + 3);
    StaticsRegistry::ResetAll();
    // Capitals sort before small letters in ordinal order, so "test.B" runs first. The replaced
    // reset adds "A" and its predecessor's "a" never appears.
    EXPECT_EQ(order, "BAb");
}

TEST(StaticsRegistry, EveryResetRunsWhenOneThrows) {
    std::string order;
    Registered scope;
    scope.Add("test.1", [&] { order += "1"; });
    scope.Add("test.2", [&] {
        order += "2";
        throw std::runtime_error("first");
    });
    scope.Add("test.3", [&] {
        order += "3";
        throw std::logic_error("second");
    });
    scope.Add("test.4", [&] { order += "4"; });
    // The first exception is raised again after all resets have run. The later logic_error is not
    // a runtime_error, so it would fail this check.
    EXPECT_THROW(StaticsRegistry::ResetAll(), std::runtime_error);
    EXPECT_EQ(order, "1234");
    EXPECT_TRUE(StaticsRegistry::Unregister("test.2"));
    EXPECT_FALSE(StaticsRegistry::Unregister("test.2"));
}

}  // namespace
}  // namespace engine
