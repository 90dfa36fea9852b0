// A first-in first-out queue whose empty reads raise as the runtime's queue does.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <utility>

#include "engine/base/Exception.h"

namespace engine {

template <typename T>
class Queue {
public:
    /// Number of elements.
    int32_t get_Count() const noexcept { return static_cast<int32_t>(items.size()); }

    /// Adds `value` at the back.
    void Enqueue(T value) { items.push_back(std::move(value)); }
    /// Takes the front element; raises `InvalidOperationError` when empty.
    T Dequeue() {
        CheckNotEmpty();
        T front = std::move(items.front());
        items.pop_front();
        return front;
    }
    /// The front element; raises `InvalidOperationError` when empty.
    T& Peek() {
        CheckNotEmpty();
        return items.front();
    }
    const T& Peek() const {
        CheckNotEmpty();
        return items.front();
    }
    /// Takes the front element into `value`; false when empty.
    bool TryDequeue(T& value) {
        if (items.empty()) {
            return false;
        }
        value = Dequeue();
        return true;
    }
    bool Contains(const T& value) const {
        return std::find(items.begin(), items.end(), value) != items.end();
    }
    /// Removes every element.
    void Clear() { items.clear(); }

private:
    void CheckNotEmpty() const {
        if (items.empty()) {
            throw InvalidOperationError("Queue empty.");
        }
    }

    std::deque<T> items;
};

}  // namespace engine
