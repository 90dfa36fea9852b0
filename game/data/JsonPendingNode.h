// The pending node: stands for a missing entry and creates it (and the containers around it) when written.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "game/data/JsonNode.h"

namespace game {

/// What reading a missing key or position gives. It equals null, reads as "" and 0, and on the first
/// write through it builds the missing node and attaches it to its parent (which may itself be pending,
/// so a whole missing path is created). After attaching it is spent: a second write through the same
/// pending node raises `InvalidOperationError`. Never stored in a container.
class JsonPendingNode final : public JsonNode {
public:
    using JsonNode::Add;
    using JsonNode::Get;
    using JsonNode::Set;

    /// A pending node for `key` (nullopt: positional, or reached through an array) of `parent`.
    JsonPendingNode(JsonNodePtr parent, std::optional<std::string> key)
        : parent_(std::move(parent)), key_(std::move(key)) {}

    /// Equal to null and to itself.
    bool Equals(const JsonNodePtr& other) const override;
    /// Attaches a new object holding (`key`, `node`).
    void Add(std::string_view key, JsonNodePtr node) override;
    /// Attaches a new array holding `node`.
    void Add(JsonNodePtr node) override;
    /// A further pending node below this one.
    JsonNodePtr Get(int32_t index) override;
    JsonNodePtr Get(std::string_view key) override;
    /// Attaches a new array holding `value`.
    void Set(int32_t index, JsonNodePtr value) override;
    /// Attaches a new object holding (`key`, `value`).
    void Set(std::string_view key, JsonNodePtr value) override;
    /// Typed reads attach a leaf holding 0, 0, 0 or false and return that value.
    int32_t get_AsInt() override;
    void set_AsInt(int32_t value) override;
    float get_AsFloat() override;
    void set_AsFloat(float value) override;
    double get_AsDouble() override;
    void set_AsDouble(double value) override;
    bool get_AsBool() override;
    void set_AsBool(bool value) override;
    /// Attaches a new empty array and returns it.
    std::shared_ptr<JsonArray> get_AsArray() override;
    /// Attaches a new empty object and returns it.
    std::shared_ptr<JsonObject> get_AsObject() override;

    /// The pending node's own comparison: equal to null always, otherwise identity.
    static bool AreEqual(const std::shared_ptr<JsonPendingNode>& a, const JsonNodePtr& b);

protected:
    void AppendCompact(std::string& out, int depth) const override;
    void AppendIndented(std::string& out, std::string_view prefix, int depth) const override;

private:
    /// Attaches `node` to the parent (under the key when there is one) and spends this pending node.
    void Attach(JsonNodePtr node);

    JsonNodePtr parent_;
    std::optional<std::string> key_;
};

}  // namespace game
