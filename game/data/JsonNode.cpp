// The defaults every node kind inherits, the typed conversions and the model's equality.
#include "game/data/JsonNode.h"

#include <functional>

#include "engine/base/Exception.h"
#include "engine/base/NumberText.h"
#include "engine/base/Text.h"
#include "game/data/JsonArray.h"
#include "game/data/JsonObject.h"
#include "game/data/JsonPendingNode.h"
#include "game/data/JsonText.h"

namespace game {

using engine::NumberStyle;
using engine::NumberText;

// Supplies the behaviour a node kind gets when it overrides nothing: lookups and child removal
// give null, stores are dropped, and the text is empty. The typed accessors hold no value of their
// own. Each read passes the virtual `get_Value` through an `...OfText` conversion, and each write
// passes a `TextOf...` result to the virtual `set_Value`, so a kind that overrides just those two
// gets all the typed forms. Missing entries are recognised in `AreEqual`, on which `TextOf` relies
// through `IsNull`.
bool JsonNode::Equals(const JsonNodePtr& other) const {
    return other.get() == this;
}

int32_t JsonNode::GetHashCode() const {
    // Folds the upper half of the hash into the lower, so that bits lost in the narrowing to 32
    // still count.
    const auto hash = static_cast<uint64_t>(std::hash<const void*>{}(this));
    return static_cast<int32_t>(static_cast<uint32_t>(hash ^ (hash >> 32)));
}

void JsonNode::Add(std::string_view, JsonNodePtr) {}

void JsonNode::Add(JsonNodePtr node) {
    Add(std::string_view(), std::move(node));
}

JsonNodePtr JsonNode::Get(int32_t) {
    return nullptr;
}

void JsonNode::Set(int32_t, JsonNodePtr) {}

JsonNodePtr JsonNode::Get(std::string_view) {
    return nullptr;
}

void JsonNode::Set(std::string_view, JsonNodePtr) {}

std::string JsonNode::get_Value() const {
    return {};
}

void JsonNode::set_Value(std::string) {}

int32_t JsonNode::get_Count() const {
    return 0;
}

JsonNodePtr JsonNode::Remove(std::string_view) {
    return nullptr;
}

JsonNodePtr JsonNode::Remove(int32_t) {
    return nullptr;
}

// Hands back the argument though nothing was removed, so the result does not tell whether the node
// was a child.
JsonNodePtr JsonNode::Remove(const JsonNodePtr& node) {
    return node;
}

JsonChildren JsonNode::get_Children() {
    return {};
}

int32_t JsonNode::IntOfText(std::string_view text) {
    int32_t value = 0;
    return NumberText::TryParseInt32(text, value) ? value : 0;
}

float JsonNode::FloatOfText(std::string_view text) {
    float value = 0.0f;
    return NumberText::TryParseFloat(text, value, NumberStyle::Any) ? value : 0.0f;
}

double JsonNode::DoubleOfText(std::string_view text) {
    double value = 0.0;
    return NumberText::TryParseDouble(text, value, NumberStyle::Any) ? value : 0.0;
}

bool JsonNode::BoolOfText(std::string_view text) {
    const std::string trimmed = engine::Trim(text);
    if (engine::OrdinalEqualsIgnoreCase(trimmed, kTrueText)) {
        return true;
    }
    if (engine::OrdinalEqualsIgnoreCase(trimmed, kFalseText)) {
        return false;
    }
    // Tests the untrimmed text, so "0" and a single blank both read as true and only "" reads as
    // false.
    return !text.empty();
}

std::string JsonNode::TextOfInt(int32_t value) {
    return NumberText::Format(value);
}

std::string JsonNode::TextOfFloat(float value) {
    // Rounding to 7 digits can change the value: 16777216 is stored as "1.677722E+07" and reads
    // back as 16777220.
    return NumberText::FormatG7(value);
}

std::string JsonNode::TextOfDouble(double value) {
    return NumberText::FormatG15(value);
}

std::string JsonNode::TextOfBool(bool value) {
    return std::string(value ? kTrueText : kFalseText);
}

int32_t JsonNode::get_AsInt() {
    return IntOfText(get_Value());
}

void JsonNode::set_AsInt(int32_t value) {
    set_Value(TextOfInt(value));
}

float JsonNode::get_AsFloat() {
    return FloatOfText(get_Value());
}

void JsonNode::set_AsFloat(float value) {
    set_Value(TextOfFloat(value));
}

double JsonNode::get_AsDouble() {
    return DoubleOfText(get_Value());
}

void JsonNode::set_AsDouble(double value) {
    set_Value(TextOfDouble(value));
}

bool JsonNode::get_AsBool() {
    return BoolOfText(get_Value());
}

void JsonNode::set_AsBool(bool value) {
    set_Value(TextOfBool(value));
}

std::shared_ptr<JsonArray> JsonNode::get_AsArray() {
    return nullptr;
}

std::shared_ptr<JsonObject> JsonNode::get_AsObject() {
    return nullptr;
}

JsonNodePtr JsonNode::FromString(std::string text) {
    return JsonText::New(std::move(text));
}

std::optional<std::string> JsonNode::TextOf(const JsonNodePtr& node) {
    // Must precede the call below: a null handle cannot be dereferenced, and a pending node would
    // give "" instead of nullopt.
    if (IsNull(node)) {
        return std::nullopt;
    }
    return node->get_Value();
}

bool JsonNode::AreEqual(const JsonNodePtr& a, const JsonNodePtr& b) {
    // Only `a` is tested for being pending, so the argument order matters. With a null `a` the
    // cast gives null, and two nulls meet in the comparison below.
    if (b == nullptr && dynamic_cast<const JsonPendingNode*>(a.get()) != nullptr) {
        return true;
    }
    return a == b;
}

JsonNodePtr JsonNode::Self() {
    // Needs a `shared_ptr` that already owns the node; called from a constructor, it would throw
    // `std::bad_weak_ptr`.
    return shared_from_this();
}

}  // namespace game
