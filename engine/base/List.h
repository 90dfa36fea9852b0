// A growable array with the runtime list's checks: checked indices, and enumerations that fail once
// the list changes under them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/CollectionChecks.h"
#include "engine/base/Exception.h"

namespace engine {

template <typename T>
class List {
    static_assert(!std::is_same_v<T, bool>, "List<bool> would hand out proxies; use List<uint8_t>");

public:
    /// Walks the list in index order; the step after a change to the list raises `InvalidOperationError`.
    template <bool Const>
    class Iterator {
    public:
        using Owner = std::conditional_t<Const, const List, List>;
        using Reference = std::conditional_t<Const, const T&, T&>;

        Iterator(Owner* list, int32_t start) : owner(list), position(start), expectedVersion(list->version) {}

        Reference operator*() const {
            CheckNotModified(expectedVersion, owner->version);
            return owner->at(position);
        }
        Iterator& operator++() {
            CheckNotModified(expectedVersion, owner->version);
            ++position;
            return *this;
        }
        bool operator==(const Iterator& other) const noexcept { return position == other.position; }

    private:
        Owner* owner;
        int32_t position;
        uint64_t expectedVersion;
    };

    List() = default;
    List(std::initializer_list<T> values) : items(values) {}
    explicit List(std::vector<T> values) : items(std::move(values)) {}

    /// Number of elements.
    int32_t get_Count() const noexcept { return static_cast<int32_t>(items.size()); }

    /// Element `index`; raises `ArgumentOutOfRangeError` outside 0..Count-1.
    T& at(int32_t index) {
        CheckIndexInRange(index, get_Count());
        return items[static_cast<size_t>(index)];
    }
    const T& at(int32_t index) const {
        CheckIndexInRange(index, get_Count());
        return items[static_cast<size_t>(index)];
    }
    T& operator[](int32_t index) { return at(index); }
    const T& operator[](int32_t index) const { return at(index); }

    /// Replaces element `index` (a change for running enumerations, as the runtime's indexer is).
    void Set(int32_t index, T value) {
        at(index) = std::move(value);
        ++version;
    }

    /// Appends one element.
    void Add(T value) {
        items.push_back(std::move(value));
        ++version;
    }
    /// Appends every element of `other` in order (`other` may be this list).
    void AddRange(const List& other) {
        std::vector<T> copy = other.items;
        items.insert(items.end(), std::make_move_iterator(copy.begin()), std::make_move_iterator(copy.end()));
        ++version;
    }
    /// Inserts before `index` (0..Count, else `ArgumentOutOfRangeError`).
    void Insert(int32_t index, T value) {
        CheckIndexInRange(index, get_Count() + 1);
        items.insert(items.begin() + index, std::move(value));
        ++version;
    }
    /// Removes element `index` (0..Count-1, else `ArgumentOutOfRangeError`).
    void RemoveAt(int32_t index) {
        CheckIndexInRange(index, get_Count());
        items.erase(items.begin() + index);
        ++version;
    }
    /// Removes `count` elements from `index`; the range must lie inside the list.
    void RemoveRange(int32_t index, int32_t count) {
        if (index < 0 || count < 0 || static_cast<int64_t>(index) + count > get_Count()) {
            throw ArgumentOutOfRangeError("Range " + std::to_string(index) + "+" + std::to_string(count) +
                                          " is outside the list of " + std::to_string(get_Count()));
        }
        items.erase(items.begin() + index, items.begin() + index + count);
        ++version;
    }
    /// Removes the first element equal to `value`; false when there is none.
    bool Remove(const T& value) {
        const int32_t index = IndexOf(value);
        if (index < 0) {
            return false;
        }
        RemoveAt(index);
        return true;
    }
    /// Removes every element matching `match`, keeping the order of the rest; returns how many went.
    template <typename Predicate>
    int32_t RemoveAll(Predicate match) {
        const auto end = std::remove_if(items.begin(), items.end(), match);  // the rest keep their order
        const auto removed = static_cast<int32_t>(items.end() - end);
        items.erase(end, items.end());
        ++version;
        return removed;
    }
    /// Removes every element.
    void Clear() {
        items.clear();
        ++version;
    }

    /// Index of the first element equal to `value`, -1 when absent.
    int32_t IndexOf(const T& value) const {
        const auto it = std::find(items.begin(), items.end(), value);
        return it == items.end() ? -1 : static_cast<int32_t>(it - items.begin());
    }
    bool Contains(const T& value) const { return IndexOf(value) >= 0; }

    /// Sorts stably by `less` (equal elements keep their order).
    template <typename Less = std::less<T>>
    void Sort(Less less = Less()) {
        std::stable_sort(items.begin(), items.end(), less);
        ++version;
    }
    void Reverse() {
        std::reverse(items.begin(), items.end());
        ++version;
    }

    /// The elements, for algorithms that only read.
    const std::vector<T>& Items() const noexcept { return items; }

    Iterator<false> begin() { return Iterator<false>(this, 0); }
    Iterator<false> end() { return Iterator<false>(this, get_Count()); }
    Iterator<true> begin() const { return Iterator<true>(this, 0); }
    Iterator<true> end() const { return Iterator<true>(this, get_Count()); }

private:
    static void CheckIndexInRange(int32_t index, int32_t limit) {
        if (index < 0 || index >= limit) {
            throw ArgumentOutOfRangeError("Index " + std::to_string(index) + " is outside the list of " +
                                          std::to_string(limit));
        }
    }

    std::vector<T> items;
    uint64_t version = 0;
};

}  // namespace engine
