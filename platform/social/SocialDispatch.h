// SocialDispatch: holds the social service's answers back to the next frame's coroutine phase.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/social/SocialPlatform.h"

namespace social {

/// Answers never reach game code inside the call that asked: each waits for the coroutine phase of the
/// first frame after the one in which it was given (after a frame ends, the next one). Main thread only.
class SocialDispatch {
public:
    /// Queues `callback` for that phase, hooking into the running player on first use. Raises
    /// `InvalidOperationError` when no player runs (nothing would ever deliver it).
    static void Post(std::function<void()> callback);
    /// A completion for a platform that posts `callback` with the answer; only the first answer counts.
    /// An empty `callback` gives a completion that does nothing.
    template <typename Answer>
    static std::function<void(Answer)> Defer(std::function<void(Answer)> callback) {
        if (!callback) {
            return [](Answer) {};
        }
        auto answered = std::make_shared<bool>(false);
        return [answered, callback = std::move(callback)](Answer answer) {
            if (*answered) {
                return;
            }
            *answered = true;
            Post([callback, kept = std::decay_t<Answer>(answer)] { callback(kept); });
        };
    }
    /// Callbacks waiting.
    static size_t get_pendingCount();
    /// Runs the callbacks that are due, in the order given, each a catch boundary (the phase hook).
    static void RunDue();
};

}  // namespace social
