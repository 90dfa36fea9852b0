// Containers made with room for their first children in the node's own heap block: one allocation
// instead of two for a container whose size the reader knows, and for trees read by one thread, one per
// slab of containers.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include <sanitizer/asan_interface.h>

namespace game {

/// Where a container's room lies, as `JsonRoom::Make` found it; the container's constructor takes it.
struct JsonRoomPlace {
    void* start = nullptr;
    uint32_t count = 0;
    size_t bytes = 0;
};

/// Allocator of a container's child vector: its first allocation that fits is the room; later ones, and
/// any of a vector without room, come from the heap.
template <typename T>
class JsonRoomAllocator {
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::false_type;
    using propagate_on_container_move_assignment = std::false_type;
    using propagate_on_container_swap = std::false_type;
    using is_always_equal = std::false_type;

    JsonRoomAllocator() noexcept = default;
    explicit JsonRoomAllocator(const JsonRoomPlace& place) noexcept
        : room_(place.count > 0 ? static_cast<T*>(place.start) : nullptr), capacity_(place.count) {}
    /// Other element types never use the room.
    template <typename U>
    explicit JsonRoomAllocator(const JsonRoomAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        if (room_ != nullptr && !taken_ && n <= capacity_) {
            taken_ = true;
            return room_;
        }
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, size_t n) noexcept {
        if (p == room_) {
            taken_ = false;
            return;
        }
        std::allocator<T>().deallocate(p, n);
    }
    /// A copied vector gets its own heap storage.
    JsonRoomAllocator select_on_container_copy_construction() const noexcept { return {}; }

    friend bool operator==(const JsonRoomAllocator& a, const JsonRoomAllocator& b) noexcept {
        return a.room_ == b.room_;
    }

private:
    T* room_ = nullptr;
    uint32_t capacity_ = 0;
    bool taken_ = false;
};

/// One heap block that the containers read by one thread are cut from in turn, so they take one
/// allocation per slab instead of one each; the trees of several small documents share one. It is freed
/// when the last container cut from it is freed and its reader has let go of it; until then a container
/// kept beyond its tree keeps the slab.
class JsonSlab {
public:
    /// Blocks cut from a slab start at multiples of this.
    static constexpr size_t kAlign = alignof(std::max_align_t);

    /// A new slab of `bytes` (a multiple of `kAlign`) free, held by its reader.
    static JsonSlab* New(size_t bytes) {
        void* block = ::operator new(kHeader + bytes);
        return ::new (block) JsonSlab(static_cast<unsigned char*>(block) + kHeader, bytes);
    }
    JsonSlab(const JsonSlab&) = delete;
    JsonSlab& operator=(const JsonSlab&) = delete;

    size_t Free() const noexcept { return static_cast<size_t>(end_ - next_); }
    /// The next `bytes` (a multiple of `kAlign`, at most `Free()`), held until released. Only the reader
    /// cuts. The block's hold is one of those the reader took up front, so cutting needs no atomic
    /// operation even while blocks cut earlier are released on other threads.
    void* Cut(size_t bytes) noexcept {
        ++cuts_;
        unsigned char* block = next_;
        next_ += bytes;
        if constexpr (kGapped) {
            // A poisoned gap after each block, so AddressSanitizer sees an overrun into the next one.
            const size_t gap = std::min(kAlign, Free());
            ASAN_POISON_MEMORY_REGION(next_, gap);
            next_ += gap;
        }
        return block;
    }
    /// Lets go of one block; the last hold freed frees the slab.
    void Release() noexcept { Drop(1); }
    /// The reader lets go of the holds it has not handed to blocks.
    void LetGo() noexcept { Drop(kReaderHolds - cuts_); }

private:
    static constexpr size_t kHeader = 32;
#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool kGapped = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    static constexpr bool kGapped = true;
#else
    static constexpr bool kGapped = false;
#endif
#else
    static constexpr bool kGapped = false;
#endif
    // More than a slab can ever be cut into.
    static constexpr uint32_t kReaderHolds = uint32_t{1} << 30;

    JsonSlab(unsigned char* start, size_t bytes) noexcept : next_(start), end_(start + bytes) {}
    ~JsonSlab() = default;

    void Drop(uint32_t holds) noexcept {
        if (holds_.fetch_sub(holds, std::memory_order_acq_rel) == holds) {
            this->~JsonSlab();
            ::operator delete(static_cast<void*>(this));
        }
    }

    std::atomic<uint32_t> holds_{kReaderHolds};
    uint32_t cuts_ = 0;
    unsigned char* next_;
    unsigned char* end_;
};

/// The slabs one reader cuts its containers from. The slab being cut is kept for the thread's next
/// reader, so many small documents read one after another share slabs instead of taking a block per
/// container; up to one slab (64 KB) stays held per thread that has read. Slabs are kept below the size
/// from which glibc maps fresh pages for every block; a container needing more than a quarter of one
/// takes a block of its own.
class JsonSlabs {
public:
    JsonSlabs() noexcept : current_(std::exchange(Kept().slab, nullptr)) {}
    JsonSlabs(const JsonSlabs&) = delete;
    JsonSlabs& operator=(const JsonSlabs&) = delete;
    ~JsonSlabs() {
        KeptSlab& kept = Kept();
        if (kept.slab == nullptr) {
            kept.slab = current_;
        } else if (current_ != nullptr) {
            current_->LetGo();
        }
    }

    /// A slab with `bytes` (at most a quarter of a slab's room) free, or null for a container that takes
    /// a block of its own.
    JsonSlab* For(size_t bytes) {
        if (bytes > kRoom / 4) {
            return nullptr;
        }
        if (current_ == nullptr || current_->Free() < bytes) {
            if (current_ != nullptr) {
                current_->LetGo();
            }
            current_ = JsonSlab::New(kRoom);
        }
        return current_;
    }

private:
    static constexpr size_t kRoom = 64 * 1024 - 64;

    /// The thread's slab between readers.
    struct KeptSlab {
        JsonSlab* slab = nullptr;
        KeptSlab() = default;
        KeptSlab(const KeptSlab&) = delete;
        KeptSlab& operator=(const KeptSlab&) = delete;
        ~KeptSlab() {
            if (slab != nullptr) {
                slab->LetGo();
            }
        }
    };
    static KeptSlab& Kept() noexcept {
        thread_local KeptSlab kept;
        return kept;
    }

    JsonSlab* current_ = nullptr;
};

/// What a container's node and its control block take at most in front of its room.
inline constexpr size_t kJsonHeadBound = 256;

/// Allocator for `std::allocate_shared` that asks for `place.bytes` more than the node's block and
/// reports where they start in `place`. The block is cut from `slab` when one is given. The
/// control block keeps a copy, which only frees (the place is gone by then).
template <typename T>
class JsonBlockAllocator {
public:
    using value_type = T;

    JsonBlockAllocator(JsonRoomPlace* place, JsonSlab* slab) noexcept : place_(place), slab_(slab) {}
    template <typename U>
    JsonBlockAllocator(const JsonBlockAllocator<U>& other) noexcept
        : place_(other.place_), slab_(other.slab_) {}

    T* allocate(size_t n) {
        // The slab was picked with the head room free beside the room (`MakeWithRoom`), so a block given
        // a slab is always cut from it and `deallocate` can tell by the slab alone. (`allocate_shared`
        // asks for one control block.)
        static_assert(sizeof(T) <= kJsonHeadBound);
        constexpr size_t kAlign = JsonSlab::kAlign;
        const size_t head = (n * sizeof(T) + kAlign - 1) / kAlign * kAlign;
        const size_t bytes = head + place_->bytes;
        unsigned char* block;
        if (slab_ != nullptr) {
            block = static_cast<unsigned char*>(slab_->Cut((bytes + kAlign - 1) / kAlign * kAlign));
        } else {
            block = static_cast<unsigned char*>(::operator new(bytes));
        }
        // The block is written through at once, and recycled heap memory is rarely cached: its lines are
        // asked for together rather than one store miss after another.
        const size_t prefetched = std::min(bytes, kPrefetchedBytes);
        for (size_t line = 0; line < prefetched; line += 64) {
            __builtin_prefetch(block + line, 1);
        }
        place_->start = block + head;
        return reinterpret_cast<T*>(block);
    }
    void deallocate(T* p, size_t) noexcept {
        if (slab_ != nullptr) {
            slab_->Release();
        } else {
            ::operator delete(static_cast<void*>(p));
        }
    }

    friend bool operator==(const JsonBlockAllocator&, const JsonBlockAllocator&) noexcept { return true; }

private:
    template <typename U>
    friend class JsonBlockAllocator;

    static constexpr size_t kPrefetchedBytes = 1024;

    JsonRoomPlace* place_;
    JsonSlab* slab_;
};

/// A new `Node` (constructed from a `JsonRoomPlace`) whose block holds room for `count` elements of
/// `Element` (`count` fits 32 bits), cut from one of `slabs` when given.
template <typename Node, typename Element>
std::shared_ptr<Node> MakeWithRoom(uint32_t count, JsonSlabs* slabs = nullptr) {
    static_assert(alignof(Element) <= alignof(std::max_align_t));
    JsonRoomPlace place;
    place.count = count;
    place.bytes = size_t{count} * sizeof(Element);
    JsonSlab* slab = slabs != nullptr ? slabs->For(place.bytes + kJsonHeadBound) : nullptr;
    return std::allocate_shared<Node>(JsonBlockAllocator<Node>(&place, slab), place);
}

}  // namespace game
