// Object operations: keyed and positional access over the insertion-ordered pairs, and the writers.
#include "game/data/JsonObject.h"

#include <cstring>

#include "engine/base/CollectionChecks.h"
#include "engine/base/Guid.h"
#include "game/data/JsonPendingNode.h"

namespace game {

namespace {

/// The buckets for up to `entries` pairs.
size_t BucketsFor(size_t entries) noexcept {
    // BucketOf masks the hash with the table size minus one, so the result must stay a power of
    // two. 9 entries give 16 buckets, 17 give 32.
    size_t buckets = 16;
    while (buckets < entries) {
        buckets *= 2;
    }
    return buckets;
}

}  // namespace

JsonObject::Iterator::Iterator(const JsonObject* owner, size_t position)
    : owner_(owner), position_(position), version_(owner->version_) {
    // The first position may be free, so begin() has to move on to a used one. If none is left,
    // the walk stops at entries_.size(), where end() stands.
    SkipFree();
}

void JsonObject::Iterator::SkipFree() noexcept {
    while (position_ < owner_->entries_.size() && !owner_->IsUsed(owner_->entries_[position_])) {
        ++position_;
    }
}

std::pair<const std::string&, const JsonNodePtr&> JsonObject::Iterator::operator*() const {
    engine::CheckNotModified(version_, owner_->version_);
    const Entry& entry = owner_->entries_[position_];
    return {entry.key, entry.value.Node()};
}

JsonObject::Iterator& JsonObject::Iterator::operator++() {
    // The version is compared before position_ moves, so a walk over a changed object raises
    // instead of going on over reused positions.
    engine::CheckNotModified(version_, owner_->version_);
    ++position_;
    SkipFree();
    return *this;
}

std::shared_ptr<JsonObject> JsonObject::New() {
    return std::make_shared<JsonObject>();
}

std::shared_ptr<JsonObject> JsonObject::New(size_t pairs) {
    // The count only sizes the room. An object made without it grows its vector on the heap as
    // pairs arrive.
    if (pairs == 0 || pairs > UINT32_MAX) {
        return New();
    }
    return MakeWithRoom<JsonObject, Entry>(static_cast<uint32_t>(pairs));
}

std::shared_ptr<JsonObject> JsonObject::New(size_t pairs, JsonSlabs& slabs) {
    // Zero is let through here, unlike in the overload above: even without room for pairs, the
    // node's own block can be cut from a slab.
    if (pairs > UINT32_MAX) {
        return New();
    }
    return MakeWithRoom<JsonObject, Entry>(static_cast<uint32_t>(pairs), &slabs);
}

JsonObject::JsonObject(const JsonRoomPlace& room) : entries_(JsonRoomAllocator<Entry>(room)) {
    // This must be the first allocation of entries_: the allocator gives out the room once, so
    // growing pair by pair would take it for a tiny capacity and then move to the heap.
    entries_.reserve(room.count);
    // An object that will be looked up by hash from its ninth pair on gets its final table at once.
    if (room.count > kWalkedPairs) {
        buckets_.assign(BucketsFor(room.count), -1);
    }
}

int32_t JsonObject::FindEntry(std::string_view key) const noexcept {
    // No table means a small object. A clear bit in keyBits_ proves the key absent, but a set bit
    // proves nothing: removed keys leave theirs behind, and keys of equal size and end bytes, such
    // as "name" and "nice", share one.
    if (buckets_.empty()) {
        if ((keyBits_ & KeyBit(key)) == 0) {
            return -1;
        }
        // Sizes and first bytes rule out most keys before a comparison of the bytes.
        for (size_t i = 0; i < entries_.size(); ++i) {
            const Entry& entry = entries_[i];
            // The test for an empty key comes before key[0] and memcmp, since an empty view has no
            // first byte to read.
            if (entry.key.size() == key.size() && IsUsed(entry) &&
                (key.empty() ||
                 (entry.key[0] == key[0] && std::memcmp(entry.key.data(), key.data(), key.size()) == 0))) {
                return static_cast<int32_t>(i);
            }
        }
        return -1;
    }
    return FindInChain(buckets_[BucketOf(key)], key);
}

void JsonObject::Rehash(size_t buckets) {
    buckets_.assign(buckets, -1);
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        // The link of a free entry belongs to the free list. Chaining it here would break that
        // list and let lookups reach removed pairs.
        if (!IsUsed(entry)) {
            continue;
        }
        int32_t& head = buckets_[BucketOf(entry.key)];
        entry.value.link = head;
        head = static_cast<int32_t>(i);
    }
}

template <typename Key, typename Make>
void JsonObject::Put(Key&& key, Make&& make) {
    // The lookup comes before the key is moved from and before make() runs, so the child is built
    // only once its destination is known.
    const int32_t existing = FindEntry(key);
    ++version_;
    if (existing >= 0) {
        entries_[static_cast<size_t>(existing)].value.Replace(make());
        return;
    }
    int32_t index;
    if (freeCount_ > 0) {
        // The most recently freed position goes first.
        index = freeList_;
        Entry& entry = entries_[static_cast<size_t>(index)];
        // The next free position is read out before the value is assigned below, because the link
        // is stored inside that value.
        freeList_ = entry.value.link;
        --freeCount_;
        if constexpr (std::is_same_v<std::decay_t<Key>, std::string>) {
            entry.key = std::move(key);
        } else {
            entry.key = key;
        }
        entry.value = make();
    } else {
        index = static_cast<int32_t>(entries_.size());
        entries_.emplace_back(std::forward<Key>(key), make);
    }
    Entry& entry = entries_[static_cast<size_t>(index)];
    // Flag and link are set after the value is in place, as a freshly made child knows nothing of
    // its position. The link of -1 stays when the object has no table.
    entry.value.flags = kUsed;
    entry.value.link = -1;
    keyBits_ |= KeyBit(entry.key);
    const size_t count = entries_.size() - static_cast<size_t>(freeCount_);
    // The ninth used pair creates a table of 16 buckets, and the seventeenth position doubles it
    // to 32. Rehash links the new entry too, so just the other branch links it by hand. Reusing a
    // free position leaves entries_.size() as it was and needs no larger table.
    if (count > kWalkedPairs && entries_.size() > buckets_.size()) {
        Rehash(BucketsFor(entries_.size()));
    } else if (!buckets_.empty()) {
        int32_t& head = buckets_[BucketOf(entry.key)];
        entry.value.link = head;
        head = index;
    }
}

void JsonObject::SetChild(std::string key, JsonChild child) {
    Put(std::move(key), [&child] { return std::move(child); });
}

void JsonObject::SetChildAt(std::string_view key, JsonChild child) {
    Put(key, [&child] { return std::move(child); });
}

void JsonObject::RemoveEntry(int32_t index) {
    Entry& entry = entries_[static_cast<size_t>(index)];
    if (!buckets_.empty()) {
        // Walking by pointer to the link lets the head of a chain and a later entry be unlinked in
        // the same way. It must happen while the key and link are intact: the key selects the
        // bucket, and the link leads to the rest of the chain.
        for (int32_t* link = &buckets_[BucketOf(entry.key)]; *link >= 0;
             link = &entries_[static_cast<size_t>(*link)].value.link) {
            if (*link == index) {
                *link = entry.value.link;
                break;
            }
        }
    }
    entry.key.clear();
    entry.value = JsonChild();
    // The position joins the front of the free list. After removing positions 0 and then 1, the
    // next new key takes 1 and the one after it 0. The entry itself stays in entries_, so other
    // indices and links remain valid.
    entry.value.link = freeList_;
    freeList_ = index;
    ++freeCount_;
    ++version_;
}

int32_t JsonObject::EntryAt(int32_t position) const noexcept {
    if (position < 0 || position >= get_Count()) {
        return -1;
    }
    int32_t seen = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        // Only used entries advance seen. With positions used, free, used, position 1 gives index
        // 2. This walks from the start, so a loop over all indices costs quadratic time where an
        // Iterator costs linear.
        if (IsUsed(entries_[i]) && seen++ == position) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

void JsonObject::AddChild(std::string key, JsonChild child) {
    // SetChild would store the empty key as it is, and a second such pair would replace the first.
    // Fresh keys let repeated additions without a key coexist.
    if (key.empty()) {
        SetChild(engine::Guid::NewGuid().ToString(), std::move(child));
    } else {
        SetChild(std::move(key), std::move(child));
    }
}

void JsonObject::Add(std::string_view key, JsonNodePtr node) {
    AddChild(std::string(key), JsonChild(std::move(node)));
}

JsonNodePtr JsonObject::Get(int32_t index) {
    const int32_t at = EntryAt(index);
    return at < 0 ? nullptr : entries_[static_cast<size_t>(at)].value.Node();
}

void JsonObject::Set(int32_t index, JsonNodePtr value) {
    const int32_t at = EntryAt(index);
    if (at >= 0) {
        entries_[static_cast<size_t>(at)].value.Replace(JsonChild(std::move(value)));
        ++version_;
    }
}

JsonNodePtr JsonObject::Get(std::string_view key) {
    const int32_t at = FindEntry(key);
    if (at >= 0) {
        return entries_[static_cast<size_t>(at)].value.Node();
    }
    // The object is not changed by a missed read. The pending node shares ownership of it and
    // copies the key, so it can be written after the caller's view is gone.
    return std::make_shared<JsonPendingNode>(Self(), std::string(key));
}

void JsonObject::Set(std::string_view key, JsonNodePtr value) {
    SetChild(std::string(key), JsonChild(std::move(value)));
}

int32_t JsonObject::get_Count() const {
    return static_cast<int32_t>(entries_.size()) - freeCount_;
}

JsonNodePtr JsonObject::Remove(std::string_view key) {
    const int32_t at = FindEntry(key);
    if (at < 0) {
        return nullptr;
    }
    // The value is held in its own pointer first, since RemoveEntry resets the entry.
    JsonNodePtr removed = entries_[static_cast<size_t>(at)].value.Node();
    RemoveEntry(at);
    return removed;
}

JsonNodePtr JsonObject::Remove(int32_t index) {
    const int32_t at = EntryAt(index);
    if (at < 0) {
        return nullptr;
    }
    JsonNodePtr removed = entries_[static_cast<size_t>(at)].value.Node();
    RemoveEntry(at);
    return removed;
}

JsonNodePtr JsonObject::Remove(const JsonNodePtr& node) {
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (IsUsed(entries_[i]) && entries_[i].value.Is(node.get())) {
            RemoveEntry(static_cast<int32_t>(i));
            return node;
        }
    }
    return nullptr;
}

JsonChildren JsonObject::get_Children() {
    auto self = std::static_pointer_cast<JsonObject>(Self());
    auto it = self->begin();
    // The iterator keeps just a raw pointer to its owner, so the closure holds self to keep the
    // object alive as long as the children are being read. A change between calls is noticed when
    // the next pair is read.
    return JsonChildren([self, it](JsonNodePtr& out) mutable {
        if (it == self->end()) {
            return false;
        }
        out = (*it).second;
        ++it;
        return true;
    });
}

std::shared_ptr<JsonObject> JsonObject::get_AsObject() {
    return std::static_pointer_cast<JsonObject>(Self());
}

void JsonObject::AppendCompact(std::string& out, int depth) const {
    CheckWriteDepth(depth);
    out += '{';
    // A flag rather than the index decides on the comma, because free positions may come before
    // the first used pair or after the last.
    bool first = true;
    for (const Entry& entry : entries_) {
        if (!IsUsed(entry)) {
            continue;
        }
        if (!first) {
            out += ',';
        }
        first = false;
        out += '"';
        AppendEscaped(out, entry.key);
        out += "\":";
        entry.value.AppendText(out, {}, false, depth + 1);
    }
    out += '}';
}

void JsonObject::AppendIndented(std::string& out, std::string_view prefix, int depth) const {
    CheckWriteDepth(depth);
    // Children get inner as their prefix, so the closing brace of a nested container lines up with
    // its key. The opening brace takes no prefix as it follows the key on the same line.
    const std::string inner = std::string(prefix) + std::string(kIndentUnit);
    out += '{';
    bool first = true;
    for (const Entry& entry : entries_) {
        if (!IsUsed(entry)) {
            continue;
        }
        if (!first) {
            out += ',';
        }
        first = false;
        out += '\n';
        out += inner;
        out += '"';
        AppendEscaped(out, entry.key);
        out += "\": ";
        entry.value.AppendText(out, inner, true, depth + 1);
    }
    // This line break is written for an empty object too, whose braces therefore stand on two
    // lines.
    out += '\n';
    out += prefix;
    out += '}';
}

}  // namespace game
