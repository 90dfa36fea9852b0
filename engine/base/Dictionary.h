// A hash map that enumerates as the runtime's dictionary does: in entry-slot order, with freed slots
// reused last-freed first, so the order follows from the operations alone and never from the hashes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "engine/base/CollectionChecks.h"
#include "engine/base/DictionaryView.h"

namespace engine {

/// The key relation a `Dictionary` uses unless it names one: `std::hash` and `std::equal_to`. A key type
/// whose equality changes over the key's life (object handles) specializes this with a fixed identity.
template <typename K>
struct DictionaryKeyTraits {
    using Hash = std::hash<K>;
    using Equal = std::equal_to<K>;
};

template <typename K, typename V, typename Hash = typename DictionaryKeyTraits<K>::Hash,
          typename Equal = typename DictionaryKeyTraits<K>::Equal>
class Dictionary {
    struct Slot {
        K key;
        V value;
    };
    struct Entry {
        size_t hash = 0;
        int32_t next = -1;  // next entry of the bucket chain, or of the free list once freed
        std::optional<Slot> slot;
    };

public:
    /// Walks the entries in slot order; the step after a change raises `InvalidOperationError`.
    template <bool Const>
    class Iterator {
    public:
        using Owner = std::conditional_t<Const, const Dictionary, Dictionary>;
        using Mapped = std::conditional_t<Const, const V, V>;

        Iterator(Owner* dictionary, int32_t start)
            : owner(dictionary), position(start), expectedVersion(dictionary->version) {
            SkipFree();
        }

        std::pair<const K&, Mapped&> operator*() const {
            CheckNotModified(expectedVersion, owner->version);
            auto& slot = *owner->entries[static_cast<size_t>(position)].slot;
            return {slot.key, slot.value};
        }
        Iterator& operator++() {
            CheckNotModified(expectedVersion, owner->version);
            ++position;
            SkipFree();
            return *this;
        }
        bool operator==(const Iterator& other) const noexcept { return position == other.position; }

        /// The entry's key, for views over keys.
        const K& Key() const { return (**this).first; }
        /// The entry's value, for views over values.
        Mapped& Value() const { return (**this).second; }

    private:
        void SkipFree() {
            const auto size = static_cast<int32_t>(owner->entries.size());
            while (position < size && !owner->entries[static_cast<size_t>(position)].slot) {
                ++position;
            }
        }

        Owner* owner;
        int32_t position;
        uint64_t expectedVersion;
    };

    /// A live view of the keys or the values, under the same modification rule.
    template <bool Keys, bool Const>
    using View = DictionaryView<Iterator<Const>, Keys>;

    Dictionary() = default;

    /// Number of keys.
    int32_t get_Count() const noexcept { return static_cast<int32_t>(entries.size()) - freeCount; }

    /// Adds a new key; raises `ArgumentError` when the key is present already.
    void Add(const K& key, V value) { Insert(key, std::move(value), true); }
    /// Replaces the value of a present key in place, or adds the key.
    void Set(const K& key, V value) { Insert(key, std::move(value), false); }

    /// The value of `key`; raises `KeyNotFoundError` when absent.
    V& Get(const K& key) { return const_cast<V&>(std::as_const(*this).Get(key)); }
    const V& Get(const K& key) const {
        const int32_t index = FindEntry(key);
        if (index < 0) {
            ThrowMissingKey(key);
        }
        return entries[static_cast<size_t>(index)].slot->value;
    }
    /// The value of `key`, or null when absent (valid until the next change).
    V* Find(const K& key) {
        const int32_t index = FindEntry(key);
        return index < 0 ? nullptr : &entries[static_cast<size_t>(index)].slot->value;
    }
    const V* Find(const K& key) const { return const_cast<Dictionary*>(this)->Find(key); }
    /// Copies the value of `key` into `value`; false (and `value` left alone) when absent.
    bool TryGetValue(const K& key, V& value) const {
        const V* found = Find(key);
        if (found == nullptr) {
            return false;
        }
        value = *found;
        return true;
    }
    bool ContainsKey(const K& key) const { return FindEntry(key) >= 0; }

    /// Removes `key`; false when it was absent. The freed slot is the first one the next add takes.
    bool Remove(const K& key) {
        if (buckets.empty()) {
            return false;
        }
        const size_t hash = Hash{}(key);
        int32_t* link = &buckets[BucketOf(hash, buckets.size())];
        while (*link >= 0) {
            Entry& entry = entries[static_cast<size_t>(*link)];
            if (entry.hash == hash && Equal{}(entry.slot->key, key)) {
                const int32_t index = *link;
                *link = entry.next;
                entry.slot.reset();
                entry.next = freeList;
                freeList = index;
                ++freeCount;
                ++version;
                return true;
            }
            link = &entry.next;
        }
        return false;
    }

    /// Removes every key.
    void Clear() {
        if (entries.empty()) {
            return;
        }
        entries.clear();
        std::fill(buckets.begin(), buckets.end(), -1);
        freeList = -1;
        freeCount = 0;
        ++version;
    }

    Iterator<false> begin() { return Iterator<false>(this, 0); }
    Iterator<false> end() { return Iterator<false>(this, static_cast<int32_t>(entries.size())); }
    Iterator<true> begin() const { return Iterator<true>(this, 0); }
    Iterator<true> end() const { return Iterator<true>(this, static_cast<int32_t>(entries.size())); }

    /// The keys, in enumeration order.
    View<true, true> Keys() const { return View<true, true>(this); }
    /// The values, in enumeration order.
    View<false, false> Values() { return View<false, false>(this); }
    View<false, true> Values() const { return View<false, true>(this); }

private:
    int32_t FindEntry(const K& key) const {
        if (buckets.empty()) {
            return -1;
        }
        const size_t hash = Hash{}(key);
        for (int32_t i = buckets[BucketOf(hash, buckets.size())]; i >= 0;
             i = entries[static_cast<size_t>(i)].next) {
            const Entry& entry = entries[static_cast<size_t>(i)];
            if (entry.hash == hash && Equal{}(entry.slot->key, key)) {
                return i;
            }
        }
        return -1;
    }

    void Insert(const K& key, V value, bool add) {
        const int32_t existing = FindEntry(key);
        if (existing >= 0) {
            if (add) {
                ThrowDuplicateKey(key);
            }
            entries[static_cast<size_t>(existing)].slot->value = std::move(value);
            ++version;
            return;
        }
        const size_t hash = Hash{}(key);
        int32_t index;
        if (freeCount > 0) {
            index = freeList;
            freeList = entries[static_cast<size_t>(index)].next;
            --freeCount;
        } else {
            if (entries.size() >= buckets.size()) {
                Rehash(buckets.empty() ? 4 : buckets.size() * 2);
            }
            index = static_cast<int32_t>(entries.size());
            entries.emplace_back();
        }
        Entry& entry = entries[static_cast<size_t>(index)];
        entry.hash = hash;
        entry.slot.emplace(Slot{key, std::move(value)});
        int32_t& head = buckets[BucketOf(hash, buckets.size())];
        entry.next = head;
        head = index;
        ++version;
    }

    // Rebuilds the bucket chains only; entry slots, and with them the enumeration order, stay put.
    void Rehash(size_t bucketCount) {
        buckets.assign(bucketCount, -1);
        for (size_t i = 0; i < entries.size(); ++i) {
            Entry& entry = entries[i];
            if (entry.slot) {
                int32_t& head = buckets[BucketOf(entry.hash, bucketCount)];
                entry.next = head;
                head = static_cast<int32_t>(i);
            }
        }
    }

    // Spreads weak hashes (std::hash of an integer is the integer) over a power-of-two bucket count.
    static size_t BucketOf(size_t hash, size_t bucketCount) noexcept {
        uint64_t h = hash;
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        return static_cast<size_t>(h) & (bucketCount - 1);
    }

    std::vector<Entry> entries;
    std::vector<int32_t> buckets;  // power-of-two count; -1 marks an empty chain
    int32_t freeList = -1;
    int32_t freeCount = 0;
    uint64_t version = 0;
};

}  // namespace engine
