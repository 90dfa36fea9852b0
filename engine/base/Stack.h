// A last-in first-out stack whose empty reads raise as the runtime's stack does.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/base/Exception.h"

namespace engine {

template <typename T>
class Stack {
public:
    /// Number of elements.
    int32_t get_Count() const noexcept { return static_cast<int32_t>(items.size()); }

    /// Puts `value` on top.
    void Push(T value) { items.push_back(std::move(value)); }
    /// Takes the top element; raises `InvalidOperationError` when empty.
    T Pop() {
        CheckNotEmpty();
        T top = std::move(items.back());
        items.pop_back();
        return top;
    }
    /// The top element; raises `InvalidOperationError` when empty.
    T& Peek() {
        CheckNotEmpty();
        return items.back();
    }
    const T& Peek() const {
        CheckNotEmpty();
        return items.back();
    }
    /// Takes the top element into `value`; false when empty.
    bool TryPop(T& value) {
        if (items.empty()) {
            return false;
        }
        value = Pop();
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
            throw InvalidOperationError("Stack empty.");
        }
    }

    std::vector<T> items;
};

}  // namespace engine
