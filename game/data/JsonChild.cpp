// Container children: unmade leaves, made on request, written directly.
#include "game/data/JsonChild.h"

#include <bit>
#include <new>

#include "engine/base/Exception.h"
#include "game/data/JsonEncoder.h"
#include "game/data/JsonPendingNode.h"
#include "game/data/JsonText.h"

namespace game {

JsonChild::JsonChild(const JsonChild& other) : link(other.link), flags(other.flags), kind_(other.kind_) {
    if (kind_ == Kind::Node) {
        new (&node_) JsonNodePtr(other.node_);
    } else if (kind_ == Kind::Text) {
        new (&text_) std::string(other.text_);
        plain_ = other.plain_;
    } else {
        CopyValue(other);
    }
}

JsonChild& JsonChild::operator=(const JsonChild& other) {
    if (this != &other) {
        JsonChild copy(other);
        Destroy();
        MoveFrom(std::move(copy));
    }
    return *this;
}

std::string JsonChild::LeafText() const {
    switch (kind_) {
        case Kind::Text:
            return text_;
        case Kind::Int:
            return JsonNode::TextOfInt(int_);
        case Kind::Float:
            return JsonNode::TextOfFloat(float_);
        case Kind::Double:
            return JsonNode::TextOfDouble(double_);
        case Kind::Bool:
            return JsonNode::TextOfBool(bool_);
        case Kind::Encoded:
            return std::string(encoded_.text, encoded_.size);
        case Kind::Node:
            break;
    }
    return {};
}

const JsonNodePtr& JsonChild::Node() const {
    if (kind_ != Kind::Node) {
        JsonNodePtr made = kind_ == Kind::Text ? JsonText::New(std::move(text_)) : JsonText::New(LeafText());
        auto* self = const_cast<JsonChild*>(this);
        self->Destroy();
        new (&node_) JsonNodePtr(std::move(made));
        kind_ = Kind::Node;
    }
    return node_;
}

void JsonChild::AppendText(std::string& out, std::string_view prefix, bool indented, int depth) const {
    if (kind_ == Kind::Node) {
        if (indented) {
            JsonNode::AppendChildIndented(out, node_, prefix, depth);
        } else {
            JsonNode::AppendChildCompact(out, node_, depth);
        }
        return;
    }
    out += '"';
    if (kind_ == Kind::Text) {
        JsonNode::AppendEscaped(out, text_);
    } else if (kind_ == Kind::Encoded) {
        out.append(encoded_.text, encoded_.size);
    } else {
        // Numbers and the two words hold nothing to escape.
        out += LeafText();
    }
    out += '"';
}

void JsonChild::WriteNumber(JsonEncoder& out) const {
    WriteSettled(out, LeafText());
}

void JsonChild::WriteSettled(JsonEncoder& out, const std::string& text) const {
    const JsonLeafEncoding encoding = JsonLeafEncoding::Of(text);
    // The leaf's text changes only through its node, made from this child, so the choice holds until then.
    if (encoding.tag == JsonTag::kText) {
        out.Byte(JsonTag::kText);
        out.String(text);
        if (kind_ != Kind::Text) {
            std::string kept(text);
            new (&text_) std::string(std::move(kept));
            kind_ = Kind::Text;
        }
        plain_ = true;
        return;
    }
    uint64_t bits = 0;
    switch (encoding.tag) {
        case JsonTag::kInt:
            bits = static_cast<uint32_t>(encoding.intValue);
            break;
        case JsonTag::kFloat:
            bits = std::bit_cast<uint32_t>(encoding.floatValue);
            break;
        case JsonTag::kDouble:
            bits = std::bit_cast<uint64_t>(encoding.doubleValue);
            break;
        default:
            bits = encoding.boolValue ? 1 : 0;
            break;
    }
    out.Typed(encoding.tag, bits, JsonTag::WidthOf(encoding.tag));
    if (text.size() > kEncodedText) {
        return;
    }
    // The text may lie in the string that goes, so it is set aside first; copied back in the same way,
    // the copy's loads meet stores of their own widths (a wider load stalls on narrower stores). A text
    // below 16 bytes moves as 16: a string's storage spans at least that many.
    const size_t size = text.size();
    char kept[kEncodedText];
    if (size < 16) {
        std::memcpy(kept, text.data(), 16);
    } else {
        JsonEncoder::CopyShort(kept, text.data(), size);
    }
    auto* self = const_cast<JsonChild*>(this);
    self->Destroy();
    new (&encoded_) Encoded;
    encoded_.bits = bits;
    encoded_.tag = encoding.tag;
    encoded_.size = static_cast<uint8_t>(size);
    if (size < 16) {
        std::memcpy(encoded_.text, kept, 16);
    } else {
        JsonEncoder::CopyShort(encoded_.text, kept, size);
    }
    kind_ = Kind::Encoded;
}

}  // namespace game
