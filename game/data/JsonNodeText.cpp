// The text form: the lenient single-pass parser, the escaping and the writers' shared parts.
#include <utility>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/base/Text.h"
#include "game/data/JsonArray.h"
#include "game/data/JsonNode.h"
#include "game/data/JsonObject.h"
#include "game/data/JsonText.h"

namespace game {

namespace {

// Characters collected for one value. `\u` escapes arrive as UTF-16 units; a high surrogate waits for
// its low half, so a pair becomes one character and a lone half becomes U+FFFD.
class Token {
public:
    void AppendBytes(std::string_view bytes) {
        engine::FlushUtf16(text_, pendingHigh_);
        text_.append(bytes);
    }
    void AppendUnit(char16_t unit) { engine::AppendUtf16Unit(text_, unit, pendingHigh_); }
    bool empty() const { return text_.empty() && pendingHigh_ == 0; }
    std::string Take() {
        engine::FlushUtf16(text_, pendingHigh_);
        std::string out = std::move(text_);
        text_.clear();
        return out;
    }
    void Clear() {
        text_.clear();
        pendingHigh_ = 0;
    }

private:
    std::string text_;
    char16_t pendingHigh_ = 0;
};

// Bytes of the character starting at `i` (one for an invalid sequence).
size_t CharSize(std::string_view text, size_t i) {
    const engine::Utf8Char c = engine::DecodeUtf8Char(text, i);
    return c.size == 0 ? 1 : c.size;
}

class Parser {
public:
    Parser(std::string_view text, bool closedOnly) : text_(text), closedOnly_(closedOnly) {}

    JsonNodePtr Run() {
        for (size_t i = 0; i < text_.size();) {
            i = Step(i);
        }
        if (quoted_) {
            Fail("the quotation marks are out of balance");
        }
        if (closedOnly_ && !open_.empty()) {
            Fail("the text ends inside " + std::to_string(open_.size()) + " open container(s)");
        }
        return current_;
    }

private:
    struct Open {
        JsonNodePtr node;
        int depth;
    };

    [[noreturn]] static void Fail(const std::string& why) {
        throw engine::FormatError("JsonNode::Parse: " + why);
    }

    // Handles the character at `i`; returns the index of the next one.
    size_t Step(size_t i) {
        const char c = text_[i];
        switch (c) {
            case '{':
            case '[':
                if (quoted_) {
                    token_.AppendBytes(text_.substr(i, 1));
                } else {
                    OpenContainer(c == '{');
                }
                return i + 1;
            case '}':
            case ']':
                if (quoted_) {
                    token_.AppendBytes(text_.substr(i, 1));
                } else {
                    CloseContainer(i);
                }
                return i + 1;
            case ':':
                if (quoted_) {
                    token_.AppendBytes(text_.substr(i, 1));
                } else {
                    name_ = token_.Take();
                    quoted_ = false;
                }
                return i + 1;
            case ',':
                if (quoted_) {
                    token_.AppendBytes(text_.substr(i, 1));
                } else {
                    if (!token_.empty()) {
                        CompleteValue();
                    }
                    Reset();
                }
                return i + 1;
            case '"':
                quoted_ = !quoted_;
                return i + 1;
            case ' ':
            case '\t':
                if (quoted_) {
                    token_.AppendBytes(text_.substr(i, 1));
                }
                return i + 1;
            case '\n':
            case '\r':
                return i + 1;
            case '\\':
                return Escape(i);
            default:
                token_.AppendBytes(text_.substr(i, 1));
                return i + 1;
        }
    }

    size_t Escape(size_t i) {
        const size_t next = i + 1;
        if (!quoted_) {
            // Outside quotes a backslash and the character after it are dropped.
            return next < text_.size() ? next + CharSize(text_, next) : next;
        }
        if (next >= text_.size()) {
            Fail("the text ends inside an escape");
        }
        switch (text_[next]) {
            case 't':
                token_.AppendBytes("\t");
                return next + 1;
            case 'r':
                token_.AppendBytes("\r");
                return next + 1;
            case 'n':
                token_.AppendBytes("\n");
                return next + 1;
            case 'b':
                token_.AppendBytes("\b");
                return next + 1;
            case 'f':
                token_.AppendBytes("\f");
                return next + 1;
            case 'u': {
                if (text_.size() - (next + 1) < 4) {
                    Fail("a \\u escape needs four hexadecimal digits");
                }
                unsigned unit = 0;
                for (size_t k = next + 1; k < next + 5; ++k) {
                    const int digit = engine::HexDigitValue(text_[k]);
                    if (digit < 0) {
                        Fail("a \\u escape needs four hexadecimal digits");
                    }
                    unit = unit * 16 + static_cast<unsigned>(digit);
                }
                token_.AppendUnit(static_cast<char16_t>(unit));
                return next + 5;
            }
            default: {
                const size_t size = CharSize(text_, next);
                token_.AppendBytes(text_.substr(next, size));
                return next + size;
            }
        }
    }

    void OpenContainer(bool isObject) {
        JsonNodePtr node = isObject ? JsonNodePtr(JsonObject::New()) : JsonNodePtr(JsonArray::New());
        int depth = 1;
        if (current_ != nullptr) {
            const std::string name = engine::Trim(name_);
            if (current_->get_AsArray() != nullptr) {
                depth = currentDepth_ + 1;
                current_->Add(node);
            } else if (!name.empty()) {
                depth = currentDepth_ + 1;
                current_->Add(name, node);
            }
        }
        if (depth > JsonNode::kMaxDepth) {
            Fail("containers are nested deeper than " + std::to_string(JsonNode::kMaxDepth));
        }
        open_.push_back({node, depth});
        Reset();
        current_ = std::move(node);
        currentDepth_ = depth;
    }

    void CloseContainer(size_t i) {
        if (open_.empty()) {
            Fail("too many closing brackets (at byte " + std::to_string(i) + ")");
        }
        open_.pop_back();
        if (!token_.empty()) {
            name_ = engine::Trim(name_);
            CompleteValue();
        }
        Reset();
        if (!open_.empty()) {
            current_ = open_.back().node;
            currentDepth_ = open_.back().depth;
        }
    }

    void CompleteValue() {
        JsonNodePtr leaf = JsonText::New(token_.Take());
        if (current_ != nullptr && current_->get_AsArray() != nullptr) {
            current_->Add(std::move(leaf));
        } else if (!name_.empty()) {
            if (current_ == nullptr) {
                Fail("the named value \"" + name_ + "\" is outside every container");
            }
            current_->Add(name_, std::move(leaf));
        }
    }

    void Reset() {
        name_.clear();
        token_.Clear();
        quoted_ = false;
    }

    std::string_view text_;
    bool closedOnly_;
    std::vector<Open> open_;
    JsonNodePtr current_;
    int currentDepth_ = 0;
    Token token_;
    std::string name_;
    bool quoted_ = false;
};

}  // namespace

JsonNodePtr JsonNode::Parse(std::string_view text) {
    if (text.empty()) {
        return nullptr;
    }
    return Parser(text, false).Run();
}

JsonNodePtr JsonNode::ParseClosed(std::string_view text) {
    if (text.empty()) {
        return nullptr;
    }
    return Parser(text, true).Run();
}

std::string JsonNode::Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string JsonNode::ToString() const {
    std::string out;
    AppendCompact(out, 1);
    return out;
}

std::string JsonNode::ToString(std::string_view prefix) const {
    std::string out;
    AppendIndented(out, prefix, 1);
    return out;
}

void JsonNode::AppendCompact(std::string& out, int) const {
    out += "JsonNode";
}

void JsonNode::AppendIndented(std::string& out, std::string_view, int depth) const {
    AppendCompact(out, depth);
}

void JsonNode::CheckWriteDepth(int depth) {
    if (depth > kMaxDepth) {
        throw engine::InvalidOperationError("JsonNode: containers are nested deeper than " +
                                            std::to_string(kMaxDepth));
    }
}

void JsonNode::AppendChildCompact(std::string& out, const JsonNodePtr& child, int depth) {
    if (child == nullptr) {
        throw engine::NullReferenceError("JsonNode::ToString: a container holds a missing child");
    }
    child->AppendCompact(out, depth);
}

void JsonNode::AppendChildIndented(std::string& out, const JsonNodePtr& child, std::string_view prefix,
                                   int depth) {
    if (child == nullptr) {
        throw engine::NullReferenceError("JsonNode::ToString: a container holds a missing child");
    }
    child->AppendIndented(out, prefix, depth);
}

}  // namespace game
