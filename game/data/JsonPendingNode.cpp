// Pending nodes: reads that stay lenient, and writes that build the missing path on the spot.
#include "game/data/JsonPendingNode.h"

#include "engine/base/Exception.h"
#include "game/data/JsonArray.h"
#include "game/data/JsonObject.h"
#include "game/data/JsonText.h"

namespace game {

// A shared pointer to a pending node is itself not null, so a test for a missing entry has to go
// through this comparison. Two pending nodes for the same key are not equal.
bool JsonPendingNode::Equals(const JsonNodePtr& other) const {
    return other == nullptr || other.get() == this;
}

void JsonPendingNode::Attach(JsonNodePtr node) {
    if (parent_ == nullptr) {
        throw engine::InvalidOperationError(
            "JsonPendingNode: this pending node has already created its entry; read the key again");
    }
    // The node is spent before the parent is written. A pending parent wraps the node in a new
    // container and attaches that in turn: writing 5 through "a" then "b" gives the root an "a"
    // holding an object with "b". This spends "a" as well, so a sibling "c" needs "a" read again
    // from the root.
    const JsonNodePtr parent = std::move(parent_);
    parent_ = nullptr;
    if (key_) {
        parent->Add(*key_, std::move(node));
    } else {
        parent->Add(std::move(node));
    }
}

void JsonPendingNode::Add(std::string_view key, JsonNodePtr node) {
    auto object = JsonObject::New();
    object->Add(key, std::move(node));
    Attach(std::move(object));
}

void JsonPendingNode::Add(JsonNodePtr node) {
    auto array = JsonArray::New();
    array->Add(std::move(node));
    Attach(std::move(array));
}

// The index is dropped: a later write appends, whatever position was read.
JsonNodePtr JsonPendingNode::Get(int32_t) {
    return std::make_shared<JsonPendingNode>(Self(), std::nullopt);
}

JsonNodePtr JsonPendingNode::Get(std::string_view key) {
    return std::make_shared<JsonPendingNode>(Self(), std::string(key));
}

// The value becomes the first element of the new array even for index 5.
void JsonPendingNode::Set(int32_t, JsonNodePtr value) {
    auto array = JsonArray::New();
    array->Add(std::move(value));
    Attach(std::move(array));
}

void JsonPendingNode::Set(std::string_view key, JsonNodePtr value) {
    Add(key, std::move(value));
}

// Reading changes the tree: the entry exists afterwards, and a second typed read through this node
// raises.
int32_t JsonPendingNode::get_AsInt() {
    Attach(JsonText::FromInt(0));
    return 0;
}

void JsonPendingNode::set_AsInt(int32_t value) {
    Attach(JsonText::FromInt(value));
}

float JsonPendingNode::get_AsFloat() {
    Attach(JsonText::FromFloat(0.0f));
    return 0.0f;
}

void JsonPendingNode::set_AsFloat(float value) {
    Attach(JsonText::FromFloat(value));
}

double JsonPendingNode::get_AsDouble() {
    Attach(JsonText::FromDouble(0.0));
    return 0.0;
}

void JsonPendingNode::set_AsDouble(double value) {
    Attach(JsonText::FromDouble(value));
}

bool JsonPendingNode::get_AsBool() {
    Attach(JsonText::FromBool(false));
    return false;
}

void JsonPendingNode::set_AsBool(bool value) {
    Attach(JsonText::FromBool(value));
}

std::shared_ptr<JsonArray> JsonPendingNode::get_AsArray() {
    auto array = JsonArray::New();
    // The pointer is copied, not moved, because the caller receives the same array to fill.
    Attach(array);
    return array;
}

std::shared_ptr<JsonObject> JsonPendingNode::get_AsObject() {
    auto object = JsonObject::New();
    Attach(object);
    return object;
}

// Being static, this also works when a is null, where calling Equals would not.
bool JsonPendingNode::AreEqual(const std::shared_ptr<JsonPendingNode>& a, const JsonNodePtr& b) {
    return b == nullptr || a == b;
}

// Writing a pending node adds no text and, unlike the typed reads, attaches nothing.
void JsonPendingNode::AppendCompact(std::string&, int) const {}

void JsonPendingNode::AppendIndented(std::string&, std::string_view, int) const {}

}  // namespace game
