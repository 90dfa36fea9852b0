// ENGINE_ASSERT: broken internal invariants (not outside input, not faults the game relies on).
#pragma once

namespace engine {

/// Called with the failed expression and its place; the default handler logs nothing and aborts.
using AssertHandler = void (*)(const char* expression, const char* file, int line);

/// Replaces the handler (tests install one that throws); returns the previous one.
AssertHandler SetAssertHandler(AssertHandler handler) noexcept;

/// Runs the current handler; if it returns, the process aborts.
[[noreturn]] void AssertFailed(const char* expression, const char* file, int line);

}  // namespace engine

#ifndef ENGINE_ASSERTS
#define ENGINE_ASSERTS 1
#endif

#if ENGINE_ASSERTS
#define ENGINE_ASSERT(expr) ((expr) ? (void)0 : ::engine::AssertFailed(#expr, __FILE__, __LINE__))
#else
#define ENGINE_ASSERT(expr) ((void)0)
#endif
