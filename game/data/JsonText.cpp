// Text leaves: construction from typed values and the quoted text form.
#include "game/data/JsonText.h"

namespace game {

// Builds text leaves and writes them as quoted JSON text. Each typed factory starts from an empty
// leaf and passes the value to the inherited typed setter, so conversion rules stay in one place.
std::shared_ptr<JsonText> JsonText::New(std::string text) {
    return std::make_shared<JsonText>(std::move(text));
}

std::shared_ptr<JsonText> JsonText::FromInt(int32_t value) {
    auto leaf = New();
    leaf->set_AsInt(value);
    return leaf;
}

std::shared_ptr<JsonText> JsonText::FromFloat(float value) {
    auto leaf = New();
    leaf->set_AsFloat(value);
    return leaf;
}

std::shared_ptr<JsonText> JsonText::FromDouble(double value) {
    auto leaf = New();
    leaf->set_AsDouble(value);
    return leaf;
}

std::shared_ptr<JsonText> JsonText::FromBool(bool value) {
    auto leaf = New();
    leaf->set_AsBool(value);
    return leaf;
}

std::string JsonText::get_Value() const {
    return text_;
}

void JsonText::set_Value(std::string value) {
    text_ = std::move(value);
}

// Numbers and booleans come out quoted too, since the leaf keeps only text: the int 5 is written
// as "5", quotes included.
void JsonText::AppendCompact(std::string& out, int) const {
    out += '"';
    AppendEscaped(out, text_);
    out += '"';
}

void JsonText::AppendIndented(std::string& out, std::string_view, int depth) const {
    AppendCompact(out, depth);
}

}  // namespace game
