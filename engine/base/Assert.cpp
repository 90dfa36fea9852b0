// The replaceable handler behind ENGINE_ASSERT.
#include "engine/base/Assert.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace engine {
namespace {

void DefaultAssertHandler(const char* expression, const char* file, int line) {
    // The log may be the broken part, so the default handler goes straight to stderr.
    std::fprintf(stderr, "Assertion failed: %s (%s:%d)\n", expression, file, line);
    std::fflush(stderr);
}

std::atomic<AssertHandler> currentHandler{&DefaultAssertHandler};

}  // namespace

AssertHandler SetAssertHandler(AssertHandler handler) noexcept {
    return currentHandler.exchange(handler != nullptr ? handler : &DefaultAssertHandler);
}

void AssertFailed(const char* expression, const char* file, int line) {
    currentHandler.load()(expression, file, line);
    std::abort();
}

}  // namespace engine
