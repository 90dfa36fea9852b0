// InlineVector: a list of plain values whose first few live inside the owner, the rest in the block pool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/object/BlockPool.h"

namespace engine {

/// For the short lists every object keeps (components, running routines): the usual few items cost no
/// block of their own and are read in the owner's own cache lines. Iterators are pointers and go stale
/// on growth, as a vector's do.
template <typename T, uint32_t N>
class InlineVector {
    static_assert(std::is_trivially_copyable_v<T> && N > 0);

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    // User-provided, so a const owner may be default-made; the inline room needs no zeros.
    InlineVector() noexcept {}
    ~InlineVector() {
        if (data_ != inline_) {
            BlockPool::Free(data_, capacity_ * sizeof(T));
        }
    }
    InlineVector(const InlineVector&) = delete;
    InlineVector& operator=(const InlineVector&) = delete;

    T* data() noexcept { return data_; }
    const T* data() const noexcept { return data_; }
    size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    T* begin() noexcept { return data_; }
    T* end() noexcept { return data_ + size_; }
    const T* begin() const noexcept { return data_; }
    const T* end() const noexcept { return data_ + size_; }
    T& operator[](size_t index) noexcept { return data_[index]; }
    const T& operator[](size_t index) const noexcept { return data_[index]; }
    T& front() noexcept { return data_[0]; }
    const T& front() const noexcept { return data_[0]; }
    T& back() noexcept { return data_[size_ - 1]; }
    const T& back() const noexcept { return data_[size_ - 1]; }

    void push_back(T value) {
        if (size_ == capacity_) {
            Grow();
        }
        data_[size_++] = value;
    }
    /// Removes the item at `at`, keeping the order of the rest; returns where the next one now is.
    T* erase(const T* at) noexcept {
        T* place = data_ + (at - data_);
        std::memmove(static_cast<void*>(place), place + 1,
                     static_cast<size_t>(end() - place - 1) * sizeof(T));
        --size_;
        return place;
    }
    void clear() noexcept { size_ = 0; }
    /// Takes `other`'s items (appended here, in order); `other` is left empty.
    void TakeFrom(InlineVector& other) {
        for (const T& value : other) {
            push_back(value);
        }
        other.clear();
    }
    /// Removes every item equal to `value`, keeping the order of the rest.
    void Remove(const T& value) noexcept {
        uint32_t kept = 0;
        for (uint32_t i = 0; i < size_; ++i) {
            if (!(data_[i] == value)) {
                data_[kept++] = data_[i];
            }
        }
        size_ = kept;
    }

private:
    void Grow() {
        const uint32_t capacity = capacity_ * 2;
        auto* grown = static_cast<T*>(BlockPool::Allocate(capacity * sizeof(T)));
        std::memcpy(static_cast<void*>(grown), data_, size_ * sizeof(T));
        if (data_ != inline_) {
            BlockPool::Free(data_, capacity_ * sizeof(T));
        }
        data_ = grown;
        capacity_ = capacity;
    }

    T* data_ = inline_;
    uint32_t size_ = 0;
    uint32_t capacity_ = N;
    T inline_[N];
};

}  // namespace engine
