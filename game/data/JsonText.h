// The leaf kind of the JSON model: a value kept as text, numbers and booleans included.
#pragma once

#include <memory>
#include <string>

#include "game/data/JsonNode.h"

namespace game {

/// A text leaf. Typed values are stored as their text (the int 5 as "5") and converted on every read.
class JsonText final : public JsonNode {
public:
    /// A new leaf holding `text`.
    static std::shared_ptr<JsonText> New(std::string text = {});
    /// New leaves holding the text of a typed value, as the typed writes store it.
    static std::shared_ptr<JsonText> FromInt(int32_t value);
    static std::shared_ptr<JsonText> FromFloat(float value);
    static std::shared_ptr<JsonText> FromDouble(double value);
    static std::shared_ptr<JsonText> FromBool(bool value);

    std::string get_Value() const override;
    void set_Value(std::string value) override;

    /// The leaf's text (the same as `get_Value`, without a copy).
    const std::string& text() const { return text_; }

    /// Writes the binary form of a leaf holding `text`: the first typed encoding whose typed write gives
    /// back exactly `text`, else the text.
    static void WriteLeaf(JsonEncoder& out, std::string_view text);

    explicit JsonText(std::string text) : text_(std::move(text)) {}

protected:
    void AppendCompact(std::string& out, int depth) const override;
    void AppendIndented(std::string& out, std::string_view prefix, int depth) const override;
    void Write(JsonEncoder& out, int depth) const override;

private:
    std::string text_;
};

}  // namespace game
