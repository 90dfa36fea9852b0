// A multicast event: handlers are delegates, added and removed from any thread, invoked over a snapshot
// so that a handler may add or remove handlers (itself included) while it runs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/base/Delegate.h"

namespace engine {

template <typename... Args>
class Event {
public:
    using Handler = Delegate<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    /// Appends `handler` (a null delegate is ignored). The same handler may be added more than once.
    void Add(Handler handler) {
        if (!handler) {
            return;
        }
        std::lock_guard<std::mutex> lock(mutex);
        auto next = std::make_shared<std::vector<Handler>>(*handlers);
        next->push_back(std::move(handler));
        handlers = std::move(next);
    }

    /// Removes the last entry equal to `handler`; false when there is none.
    bool Remove(const Handler& handler) {
        std::lock_guard<std::mutex> lock(mutex);
        const auto found = std::find(handlers->rbegin(), handlers->rend(), handler);
        if (found == handlers->rend()) {
            return false;
        }
        auto next = std::make_shared<std::vector<Handler>>(*handlers);
        next->erase(next->begin() + (std::distance(found, handlers->rend()) - 1));
        handlers = std::move(next);
        return true;
    }

    /// Removes every handler.
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex);
        handlers = std::make_shared<std::vector<Handler>>();
    }

    /// Number of handlers.
    int32_t get_Count() const {
        std::lock_guard<std::mutex> lock(mutex);
        return static_cast<int32_t>(handlers->size());
    }

    /// Calls the handlers present when the call starts, in the order they were added, on the calling
    /// thread. Changes made meanwhile apply from the next call. A handler's exception stops the call
    /// and propagates, as a multicast delegate's does.
    void Invoke(const Args&... args) const {
        std::shared_ptr<const std::vector<Handler>> snapshot;
        {
            std::lock_guard<std::mutex> lock(mutex);
            snapshot = handlers;
        }
        for (const Handler& handler : *snapshot) {
            handler.Invoke(args...);
        }
    }

private:
    mutable std::mutex mutex;
    std::shared_ptr<const std::vector<Handler>> handlers = std::make_shared<std::vector<Handler>>();
};

}  // namespace engine
