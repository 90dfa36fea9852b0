// A key-ordered map with the runtime dictionary's rules; string keys sort ordinally (UTF-16 order).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/base/CollectionChecks.h"
#include "engine/base/DictionaryView.h"
#include "engine/base/Text.h"

namespace engine {

/// The default key order: `OrdinalLess` for strings, `<` otherwise.
template <typename K>
struct SortedKeyLess : std::less<K> {};
template <>
struct SortedKeyLess<std::string> : OrdinalLessCompare {};

template <typename K, typename V, typename Less = SortedKeyLess<K>>
class SortedDictionary {
    using Map = std::map<K, V, Less>;

public:
    /// Walks the keys in order; the step after a change raises `InvalidOperationError`.
    template <bool Const>
    class Iterator {
    public:
        using Owner = std::conditional_t<Const, const SortedDictionary, SortedDictionary>;
        using Inner = std::conditional_t<Const, typename Map::const_iterator, typename Map::iterator>;
        using Mapped = std::conditional_t<Const, const V, V>;

        Iterator(Owner* dictionary, Inner start)
            : owner(dictionary), at(start), expectedVersion(dictionary->version) {}

        std::pair<const K&, Mapped&> operator*() const {
            CheckNotModified(expectedVersion, owner->version);
            return {at->first, at->second};
        }
        Iterator& operator++() {
            CheckNotModified(expectedVersion, owner->version);  // before touching a node that may be gone
            ++at;
            return *this;
        }
        bool operator==(const Iterator& other) const noexcept { return at == other.at; }

        /// The entry's key, for views over keys.
        const K& Key() const { return (**this).first; }
        /// The entry's value, for views over values.
        Mapped& Value() const { return (**this).second; }

    private:
        Owner* owner;
        Inner at;
        uint64_t expectedVersion;
    };

    /// A live view of the keys or the values, under the same modification rule.
    template <bool Keys, bool Const>
    using View = DictionaryView<Iterator<Const>, Keys>;

    SortedDictionary() = default;

    /// Number of keys.
    int32_t get_Count() const noexcept { return static_cast<int32_t>(map.size()); }

    /// Adds a new key; raises `ArgumentError` when the key is present already.
    void Add(const K& key, V value) {
        if (!map.try_emplace(key, std::move(value)).second) {
            ThrowDuplicateKey(key);
        }
        ++version;
    }
    /// Replaces the value of a present key, or adds the key.
    void Set(const K& key, V value) {
        map.insert_or_assign(key, std::move(value));
        ++version;
    }

    /// The value of `key`; raises `KeyNotFoundError` when absent.
    V& Get(const K& key) { return const_cast<V&>(std::as_const(*this).Get(key)); }
    const V& Get(const K& key) const {
        const auto it = map.find(key);
        if (it == map.end()) {
            ThrowMissingKey(key);
        }
        return it->second;
    }
    /// The value of `key`, or null when absent (valid until the key is removed).
    V* Find(const K& key) {
        const auto it = map.find(key);
        return it == map.end() ? nullptr : &it->second;
    }
    const V* Find(const K& key) const { return const_cast<SortedDictionary*>(this)->Find(key); }
    /// Copies the value of `key` into `value`; false (and `value` left alone) when absent.
    bool TryGetValue(const K& key, V& value) const {
        const V* found = Find(key);
        if (found == nullptr) {
            return false;
        }
        value = *found;
        return true;
    }
    bool ContainsKey(const K& key) const { return map.find(key) != map.end(); }

    /// Removes `key`; false when it was absent.
    bool Remove(const K& key) {
        if (map.erase(key) == 0) {
            return false;
        }
        ++version;
        return true;
    }
    /// Removes every key.
    void Clear() {
        if (!map.empty()) {
            map.clear();
            ++version;
        }
    }

    Iterator<false> begin() { return Iterator<false>(this, map.begin()); }
    Iterator<false> end() { return Iterator<false>(this, map.end()); }
    Iterator<true> begin() const { return Iterator<true>(this, map.begin()); }
    Iterator<true> end() const { return Iterator<true>(this, map.end()); }

    /// The keys, in order.
    View<true, true> Keys() const { return View<true, true>(this); }
    /// The values, in key order.
    View<false, false> Values() { return View<false, false>(this); }
    View<false, true> Values() const { return View<false, true>(this); }

private:
    Map map;
    uint64_t version = 0;
};

}  // namespace engine
