// The object kind of the JSON model: keyed children in insertion order, freed positions reused.
#pragma once

#include <memory>
#include <string>

#include "engine/base/Dictionary.h"
#include "game/data/JsonNode.h"

namespace game {

/// Pairs of key text and child node. Keys compare ordinally. Enumeration follows insertion order, except
/// that a removed pair leaves its position free and the next new key takes the most recently freed one;
/// replacing a value keeps its position.
class JsonObject final : public JsonNode {
public:
    using JsonNode::Add;
    using JsonNode::Get;
    using JsonNode::Remove;
    using JsonNode::Set;

    /// A new empty object.
    static std::shared_ptr<JsonObject> New();

    /// An empty key: `node` goes under a fresh random key (36-character hyphenated hex); a present key:
    /// its value is replaced in place; else a new pair.
    void Add(std::string_view key, JsonNodePtr node) override;
    /// The value of the pair at `index` in enumeration order; null when out of range.
    JsonNodePtr Get(int32_t index) override;
    /// Replaces the value of the pair at `index`; nothing when out of range.
    void Set(int32_t index, JsonNodePtr value) override;
    /// The value under `key`, or a new pending node (parent this object, that key) when missing.
    JsonNodePtr Get(std::string_view key) override;
    /// Replaces the value under `key` (the empty key included), or adds a new pair.
    void Set(std::string_view key, JsonNodePtr value) override;
    int32_t get_Count() const override;
    /// Removes the pair under `key` and returns its value; null when absent.
    JsonNodePtr Remove(std::string_view key) override;
    /// Removes the pair at `index` in enumeration order and returns its value; null when out of range.
    JsonNodePtr Remove(int32_t index) override;
    /// Removes the first pair whose value is `node` itself and returns `node`; null when none holds it.
    JsonNodePtr Remove(const JsonNodePtr& node) override;
    /// The pair values in enumeration order.
    JsonChildren get_Children() override;
    std::shared_ptr<JsonObject> get_AsObject() override;

    /// Pair iteration (key, value) in enumeration order; changing the object while iterating raises
    /// `InvalidOperationError` at the next step.
    auto begin() const { return pairs.begin(); }
    auto end() const { return pairs.end(); }

    JsonObject() = default;

protected:
    void AppendCompact(std::string& out, int depth) const override;
    void AppendIndented(std::string& out, std::string_view prefix, int depth) const override;
    void Write(engine::BinaryWriter& writer, int depth) const override;

private:
    /// The key of the pair at `index`, or null when out of range.
    const std::string* KeyAt(int32_t index) const;

    engine::Dictionary<std::string, JsonNodePtr> pairs;
};

}  // namespace game
