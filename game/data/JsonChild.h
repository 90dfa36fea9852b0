// JsonChild: one child of a JSON container: a node, or a leaf kept as its text or typed value until a
// node is asked for.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "game/data/JsonEncoder.h"
#include "game/data/JsonNode.h"

namespace game {

namespace json_detail {
template <size_t N>
inline std::string FixedString(const char* bytes) {
    return std::string(bytes, N);
}
}  // namespace json_detail

/// `std::string(text)`; a text the string keeps inline (up to 15 bytes, as keys and most leaves are) is
/// copied at a size known when compiled, without a call.
inline std::string JsonString(std::string_view text) {
    using json_detail::FixedString;
    const char* bytes = text.data();
    switch (text.size()) {
        case 0:
            return {};
        case 1:
            return FixedString<1>(bytes);
        case 2:
            return FixedString<2>(bytes);
        case 3:
            return FixedString<3>(bytes);
        case 4:
            return FixedString<4>(bytes);
        case 5:
            return FixedString<5>(bytes);
        case 6:
            return FixedString<6>(bytes);
        case 7:
            return FixedString<7>(bytes);
        case 8:
            return FixedString<8>(bytes);
        case 9:
            return FixedString<9>(bytes);
        case 10:
            return FixedString<10>(bytes);
        case 11:
            return FixedString<11>(bytes);
        case 12:
            return FixedString<12>(bytes);
        case 13:
            return FixedString<13>(bytes);
        case 14:
            return FixedString<14>(bytes);
        case 15:
            return FixedString<15>(bytes);
        default:
            return std::string(text);
    }
}

/// A text lying in a buffer that stays readable for `kSlack` bytes from the text's start (the decoder's
/// buffer ends in that much spare room), so a short text is copied in one move of a fixed size.
struct JsonPaddedText {
    static constexpr size_t kSlack = 16;
    std::string_view text;
};

namespace json_detail {
/// A text of up to `JsonPaddedText::kSlack - 1` bytes, copied as that many and cut to its size.
inline std::string ShortPaddedString(const char* bytes, size_t size) {
    std::string made(bytes, JsonPaddedText::kSlack - 1);
    made.erase(size);
    return made;
}
}  // namespace json_detail

/// `JsonString(padded.text)`; a text the string keeps inline is copied without a call or a branch on
/// its size.
inline std::string JsonString(JsonPaddedText padded) {
    const std::string_view text = padded.text;
    return text.size() < JsonPaddedText::kSlack ? json_detail::ShortPaddedString(text.data(), text.size())
                                                : std::string(text);
}

/// Containers keep their children as these. A parsed or decoded leaf stays unmade (its text, or the
/// int, float, double or bool the binary form held) until something asks for its node; it is then made
/// once and kept, so the same node comes back every time. The writers write unmade leaves directly.
class JsonChild {
public:
    /// A missing child (null node).
    JsonChild() noexcept : kind_(Kind::Node) { new (&node_) JsonNodePtr(); }
    explicit JsonChild(JsonNodePtr node) noexcept : kind_(Kind::Node) {
        new (&node_) JsonNodePtr(std::move(node));
    }
    /// Unmade text leaves and typed leaves (as the binary form gives them).
    static JsonChild Text(std::string text) noexcept {
        JsonChild child(Kind::Text);
        new (&child.text_) std::string(std::move(text));
        return child;
    }
    static JsonChild Text(std::string_view text) {
        JsonChild child(Kind::Text);
        new (&child.text_) std::string(JsonString(text));
        return child;
    }
    static JsonChild Text(JsonPaddedText text) {
        JsonChild child(Kind::Text);
        new (&child.text_) std::string(JsonString(text));
        return child;
    }
    static JsonChild Int(int32_t value) noexcept {
        JsonChild child(Kind::Int);
        child.int_ = value;
        return child;
    }
    static JsonChild Float(float value) noexcept {
        JsonChild child(Kind::Float);
        child.float_ = value;
        return child;
    }
    static JsonChild Double(double value) noexcept {
        JsonChild child(Kind::Double);
        child.double_ = value;
        return child;
    }
    static JsonChild Bool(bool value) noexcept {
        JsonChild child(Kind::Bool);
        child.bool_ = value;
        return child;
    }

    JsonChild(const JsonChild& other);
    JsonChild(JsonChild&& other) noexcept : kind_(Kind::Bool) { MoveFrom(std::move(other)); }
    JsonChild& operator=(const JsonChild& other);
    JsonChild& operator=(JsonChild&& other) noexcept {
        if (this != &other) {
            Destroy();
            MoveFrom(std::move(other));
        }
        return *this;
    }
    ~JsonChild() { Destroy(); }

    /// The child's node, made on the first request for an unmade leaf (`JsonText` with the leaf's text,
    /// or the text its typed write stores).
    const JsonNodePtr& Node() const;
    /// True when the child is this very node (an unmade leaf was never handed out, so it is none).
    bool Is(const JsonNode* node) const noexcept { return kind_ == Kind::Node && node_.get() == node; }

    /// Asks the processor to fetch the child's node, which a walk of the tree reads soon.
    void Prefetch() const noexcept {
        if (kind_ == Kind::Node) {
            // A container's fields that its writer reads span two cache lines, and a container the readers
            // made holds its first children in the same heap block just after them: six lines take both
            // for most small containers, without waiting for the fields to tell where the children lie.
            const auto* at = reinterpret_cast<const char*>(node_.get());
            for (int line = 0; line < 6; ++line) {
                __builtin_prefetch(at + 64 * line);
            }
        }
    }
    /// The same for the start of a container child's own children (its node should be fetched by now).
    void PrefetchChildren() const {
        if (kind_ == Kind::Node && node_ != nullptr) {
            node_->PrefetchChildren();
        }
    }

    /// The child's text form at nesting `depth`; `prefix` and `indented` as `JsonNode::ToString`. A
    /// missing child raises `NullReferenceError`.
    void AppendText(std::string& out, std::string_view prefix, bool indented, int depth) const;
    /// The child's binary form; a missing or pending child raises as `JsonNode::Serialize` does. Inline,
    /// so a container's loop writes its leaves without a call each.
    void Write(JsonEncoder& out, int depth) const {
        switch (kind_) {
            case Kind::Node:
                JsonNode::WriteChild(out, node_, depth);
                return;
            case Kind::Int:
                // An int's text is its canonical form, which reads back to it.
                out.Typed(JsonTag::kInt, static_cast<uint32_t>(int_), 4);
                return;
            case Kind::Bool:
                out.Typed(JsonTag::kBool, bool_ ? 1 : 0, 1);
                return;
            case Kind::Encoded:
                out.Typed(encoded_.tag, encoded_.bits, JsonTag::WidthOf(encoded_.tag));
                return;
            case Kind::Text:
                if (plain_ || JsonLeafEncoding::IsPlainText(text_)) {
                    plain_ = true;
                    out.Byte(JsonTag::kText);
                    out.String(text_);
                } else {
                    WriteSettled(out, text_);
                }
                return;
            case Kind::Float:
            case Kind::Double:
                WriteNumber(out);
                return;
        }
    }

private:
    // `Encoded`: a leaf whose binary encoding was found to be typed, kept with the text it stands for and
    // the value its encoding writes, so writing it again chooses nothing.
    enum class Kind : uint8_t { Node, Text, Int, Float, Double, Bool, Encoded };

    /// The longest text a typed write gives ("-1.23456789012345E-308").
    static constexpr size_t kEncodedText = 22;
    struct Encoded {
        uint64_t bits;  // the value as written: an int's or float's 4 bytes, a double's 8, a bool's 1
        uint8_t tag;
        uint8_t size;
        char text[kEncodedText];
    };

    /// A child of `kind` whose value the caller places.
    explicit JsonChild(Kind kind) noexcept : kind_(kind), double_(0.0) {}

public:
    /// Kept for the owning container (its free list and lookup chains, its flags); a copy takes them along,
    /// `Replace` keeps them.
    int32_t link = -1;
    uint8_t flags = 0;

    /// Takes `child`'s content, keeping this slot's `link` and `flags`.
    void Replace(JsonChild child) noexcept {
        const int32_t keptLink = link;
        const uint8_t keptFlags = flags;
        *this = std::move(child);
        link = keptLink;
        flags = keptFlags;
    }

private:
    void Destroy() noexcept {
        if (kind_ == Kind::Node) {
            node_.~JsonNodePtr();
        } else if (kind_ == Kind::Text) {
            text_.~basic_string();
        }
        kind_ = Kind::Bool;
    }
    void MoveFrom(JsonChild&& other) noexcept {
        if (other.kind_ == Kind::Node) {
            new (&node_) JsonNodePtr(std::move(other.node_));
        } else if (other.kind_ == Kind::Text) {
            new (&text_) std::string(std::move(other.text_));
            plain_ = other.plain_;
        } else {
            CopyValue(other);
        }
        kind_ = other.kind_;
        link = other.link;
        flags = other.flags;
    }
    /// Copies the value of a typed or encoded leaf (the typed members lie in the bytes of `double_`).
    void CopyValue(const JsonChild& other) noexcept {
        if (other.kind_ == Kind::Encoded) {
            std::memcpy(&encoded_, &other.encoded_, sizeof encoded_);
        } else {
            std::memcpy(&double_, &other.double_, sizeof double_);
        }
    }
    /// The text an unmade leaf stands for.
    std::string LeafText() const;
    /// Writes the unmade leaf standing for `text` in its encoding, and keeps that encoding: a typed one
    /// turns the leaf `Encoded`, the text one marks a text leaf `plain_`.
    void WriteSettled(JsonEncoder& out, const std::string& text) const;
    /// `WriteSettled` for a float or double leaf, through the text its typed write stores (which decides the
    /// encoding: a whole float reads back as an int).
    void WriteNumber(JsonEncoder& out) const;

    mutable Kind kind_;
    /// A `Text` leaf known to take the text encoding.
    mutable bool plain_ = false;
    union {  // after `link`, `flags`, `kind_` and `plain_`, all in 40 bytes
        mutable JsonNodePtr node_;
        mutable std::string text_;
        mutable Encoded encoded_;
        int32_t int_;
        float float_;
        double double_;
        bool bool_;
    };
};

}  // namespace game
