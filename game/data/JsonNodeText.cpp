// The text form: the lenient single-pass parser, the escaping and the writers' shared parts.
#include <utility>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/base/Text.h"
#include "game/data/JsonArray.h"
#include "game/data/JsonChild.h"
#include "game/data/JsonNode.h"
#include "game/data/JsonObject.h"
#include "game/data/JsonText.h"

namespace game {

namespace {

// A text the parser took: bytes of the input, or of its spill buffer (texts that escapes changed). Kept
// as offsets, so the buffer may grow while the pieces wait.
struct Piece {
    size_t offset = 0;
    size_t size = 0;
    bool spilled = false;
};

// Characters collected for one value. `\u` escapes arrive as UTF-16 units; a high surrogate waits for
// its low half, so a pair becomes one character and a lone half becomes U+FFFD. While the token is one
// run of the input it is only a view of it, copied once when taken.
class Token {
public:
    /// Bytes of the input (`bytes` lies within it).
    void AppendInput(std::string_view bytes) {
        if (!buffered_) {
            if (view_.empty()) {
                view_ = bytes;
                return;
            }
            if (view_.data() + view_.size() == bytes.data()) {
                view_ = std::string_view(view_.data(), view_.size() + bytes.size());
                return;
            }
        }
        AppendBytes(bytes);
    }
    void AppendBytes(std::string_view bytes) {
        Buffer();
        engine::FlushUtf16(text_, pendingHigh_);
        text_.append(bytes);
    }
    void AppendUnit(char16_t unit) {
        Buffer();
        engine::AppendUtf16Unit(text_, unit, pendingHigh_);
    }
    bool empty() const { return view_.empty() && text_.empty() && pendingHigh_ == 0; }
    /// The token's text, taken: a view of the input, or the buffered text copied to the end of `spill`.
    Piece TakePiece(std::string_view input, std::string& spill) {
        if (!buffered_) {
            if (view_.empty()) {
                return {};
            }
            const Piece piece{static_cast<size_t>(view_.data() - input.data()), view_.size(), false};
            view_ = {};
            return piece;
        }
        engine::FlushUtf16(text_, pendingHigh_);
        const Piece piece{spill.size(), text_.size(), true};
        spill.append(text_);
        Clear();
        return piece;
    }
    void Clear() {
        view_ = {};
        text_.clear();
        pendingHigh_ = 0;
        buffered_ = false;
    }

private:
    void Buffer() {
        if (!buffered_) {
            text_.assign(view_);
            view_ = {};
            buffered_ = true;
        }
    }

    std::string_view view_;
    std::string text_;
    char16_t pendingHigh_ = 0;
    bool buffered_ = false;
};

// Bytes of the character starting at `i` (one for an invalid sequence).
size_t CharSize(std::string_view text, size_t i) {
    const engine::Utf8Char c = engine::DecodeUtf8Char(text, i);
    return c.size == 0 ? 1 : c.size;
}

// Bytes that end a run of plain bytes: in quotes, and outside them.
struct StopTable {
    bool quoted[256] = {};
    bool plain[256] = {};
    constexpr StopTable() {
        for (const unsigned char c : {'"', '\\', '\n', '\r'}) {
            quoted[c] = true;
        }
        for (const unsigned char c : {'{', '[', '}', ']', ':', ',', '"', ' ', '\t', '\n', '\r', '\\'}) {
            plain[c] = true;
        }
    }
};
constexpr StopTable kStops;

class Parser {
public:
    Parser(std::string_view text, bool closedOnly) : text_(text), closedOnly_(closedOnly) {}

    JsonNodePtr Run() {
        const size_t size = text_.size();
        for (size_t i = 0; i < size;) {
            // Runs of bytes that only join the token go in at once; blanks between tokens are passed over.
            if (!quoted_) {
                while (i < size &&
                       (text_[i] == ' ' || text_[i] == '\n' || text_[i] == '\r' || text_[i] == '\t')) {
                    ++i;
                }
                if (i == size) {
                    break;
                }
            }
            const bool* stops = quoted_ ? kStops.quoted : kStops.plain;
            size_t end = i;
            while (end < size && !stops[static_cast<unsigned char>(text_[end])]) {
                ++end;
            }
            if (end > i) {
                token_.AppendInput(text_.substr(i, end - i));
                i = end;
                continue;
            }
            i = Step(i);
        }
        if (quoted_) {
            Fail("the quotation marks are out of balance");
        }
        if (closedOnly_ && !open_.empty()) {
            Fail("the text ends inside " + std::to_string(open_.size()) + " open container(s)");
        }
        // Containers left open keep what they got.
        if (open_.empty()) {
            return closed_;
        }
        JsonNodePtr innermost = Pop(true);
        while (!open_.empty()) {
            Pop();
        }
        return innermost;
    }

private:
    /// An open container. Its children wait in `pending_` from `firstPending` on (their texts in the
    /// input or in `spill_` from `spillMark` on); the node is made at the close, with room for exactly
    /// them, each key and leaf made where it is stored, and goes to its place among its parent's
    /// waiting children (`parentSlot`), or into the closed outermost container (`intoClosed`).
    struct Open {
        bool isArray;
        bool intoClosed;
        int depth;
        size_t firstPending;
        size_t spillMark;
        size_t parentSlot;
        Piece key;  // for `intoClosed`
    };
    /// A child waiting for its container's close: a container (`node`, filled when it closes), or a
    /// text leaf. Arrays ignore the key.
    struct Pending {
        Piece key;
        Piece text;
        JsonNodePtr node;
        bool container;
    };
    static constexpr size_t kNoSlot = static_cast<size_t>(-1);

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
                    token_.AppendInput(text_.substr(i, 1));
                } else {
                    OpenContainer(c == '{');
                }
                return i + 1;
            case '}':
            case ']':
                if (quoted_) {
                    token_.AppendInput(text_.substr(i, 1));
                } else {
                    CloseContainer(i);
                }
                return i + 1;
            case ':':
                if (quoted_) {
                    token_.AppendInput(text_.substr(i, 1));
                } else {
                    name_ = token_.TakePiece(text_, spill_);
                    quoted_ = false;
                }
                return i + 1;
            case ',':
                if (quoted_) {
                    token_.AppendInput(text_.substr(i, 1));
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
                    token_.AppendInput(text_.substr(i, 1));
                }
                return i + 1;
            case '\n':
            case '\r':
                return i + 1;
            case '\\':
                return Escape(i);
            default:
                token_.AppendInput(text_.substr(i, 1));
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
                token_.AppendInput(text_.substr(next, size));
                return next + size;
            }
        }
    }

    void OpenContainer(bool isObject) {
        Open open{};
        open.isArray = !isObject;
        open.depth = 1;
        open.parentSlot = kNoSlot;
        if (started_) {
            TrimName();
            if (currentIsArray_) {
                open.depth = currentDepth_ + 1;
                AddContainer({}, open);
            } else if (name_.size != 0) {
                open.depth = currentDepth_ + 1;
                AddContainer(name_, open);
            }
        }
        if (open.depth > JsonNode::kMaxDepth) {
            Fail("containers are nested deeper than " + std::to_string(JsonNode::kMaxDepth));
        }
        Reset();
        open.firstPending = pending_.size();
        open.spillMark = spill_.size();
        started_ = true;
        currentIsArray_ = open.isArray;
        currentDepth_ = open.depth;
        open_.push_back(open);
    }

    void CloseContainer(size_t i) {
        if (open_.empty()) {
            Fail("too many closing brackets (at byte " + std::to_string(i) + ")");
        }
        if (!token_.empty()) {
            TrimName();
            CompleteValue();
        }
        Pop();
        Reset();
        if (!open_.empty()) {
            currentIsArray_ = open_.back().isArray;
            currentDepth_ = open_.back().depth;
        }
    }

    /// Closes the innermost container: makes and fills it and puts it in its place. The outermost one
    /// stays the current container once closed (later values still go to it). Returns the node when
    /// `keep` says so.
    JsonNodePtr Pop(bool keep = false) {
        const Open open = open_.back();
        open_.pop_back();
        JsonNodePtr node = Build(open);
        JsonNodePtr kept = keep ? node : nullptr;
        if (open.parentSlot != kNoSlot) {
            pending_[open.parentSlot].node = std::move(node);
        } else if (open.intoClosed) {
            if (closedIsArray_) {
                static_cast<JsonArray&>(*closed_).AddChild(JsonChild(node));
            } else {
                static_cast<JsonObject&>(*closed_).SetNode(View(open.key), node);
            }
        }
        if (open_.empty()) {
            closed_ = std::move(node);
            closedIsArray_ = open.isArray;
        }
        return kept;
    }

    /// The node of `open`, holding the children waiting for it, in order, as its `Add` would have taken
    /// them.
    JsonNodePtr Build(const Open& open) {
        const size_t first = open.firstPending;
        const size_t count = pending_.size() - first;
        JsonNodePtr node;
        if (open.isArray) {
            auto array = JsonArray::New(count);
            for (size_t k = first; k < pending_.size(); ++k) {
                Pending& pending = pending_[k];
                if (pending.container) {
                    array->AddChild(JsonChild(std::move(pending.node)));
                } else {
                    array->AddText(View(pending.text));
                }
            }
            node = std::move(array);
        } else {
            auto object = JsonObject::New(count);
            for (size_t k = first; k < pending_.size(); ++k) {
                Pending& pending = pending_[k];
                if (pending.container) {
                    object->SetNode(View(pending.key), std::move(pending.node));
                } else {
                    object->SetText(View(pending.key), View(pending.text));
                }
            }
            node = std::move(object);
        }
        pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(first), pending_.end());
        spill_.resize(open.spillMark);
        return node;
    }

    void CompleteValue() {
        if (started_ && currentIsArray_) {
            AddToCurrent({}, token_.TakePiece(text_, spill_));
        } else if (name_.size != 0) {
            if (!started_) {
                Fail("the named value \"" + std::string(View(name_)) + "\" is outside every container");
            }
            AddToCurrent(name_, token_.TakePiece(text_, spill_));
        }
    }

    /// Gives the current container a text leaf: a container still open takes it at its close; the
    /// outermost container after it closed (values after it still go to it) at once.
    void AddToCurrent(Piece key, Piece text) {
        if (!open_.empty()) {
            pending_.push_back(Pending{key, text, nullptr, false});
        } else if (closedIsArray_) {
            static_cast<JsonArray&>(*closed_).AddText(View(text));
        } else {
            static_cast<JsonObject&>(*closed_).SetText(View(key), View(text));
        }
    }

    /// As `AddToCurrent` for the container `open` just opened: it takes a place among the waiting
    /// children, or goes into the closed outermost container when it closes.
    void AddContainer(Piece key, Open& open) {
        if (!open_.empty()) {
            pending_.push_back(Pending{key, {}, nullptr, true});
            open.parentSlot = pending_.size() - 1;
        } else {
            open.intoClosed = true;
            open.key = key;
        }
    }

    std::string_view View(const Piece& piece) const {
        return std::string_view((piece.spilled ? spill_.data() : text_.data()) + piece.offset, piece.size);
    }

    /// `engine::Trim` of the name, without a copy when the name plainly needs none.
    void TrimName() {
        const std::string_view name = View(name_);
        const auto plain = [](char c) { return c > ' ' && c < '\x7f'; };
        if (name.empty() || (plain(name.front()) && plain(name.back()))) {
            return;
        }
        const std::string trimmed = engine::Trim(name);
        name_ = Piece{spill_.size(), trimmed.size(), true};
        spill_.append(trimmed);
    }

    void Reset() {
        name_ = {};
        token_.Clear();
        quoted_ = false;
    }

    std::string_view text_;
    bool closedOnly_;
    std::vector<Open> open_;
    std::vector<Pending> pending_;
    bool started_ = false;  // a container was opened
    JsonNodePtr closed_;    // the outermost container, once closed
    bool closedIsArray_ = false;
    bool currentIsArray_ = false;
    int currentDepth_ = 0;
    Token token_;
    Piece name_;
    std::string spill_;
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
    AppendEscaped(out, text);
    return out;
}

void JsonNode::AppendEscaped(std::string& out, std::string_view text) {
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char* escaped = nullptr;
        switch (text[i]) {
            case '"':
                escaped = "\\\"";
                break;
            case '\\':
                escaped = "\\\\";
                break;
            case '\b':
                escaped = "\\b";
                break;
            case '\t':
                escaped = "\\t";
                break;
            case '\n':
                escaped = "\\n";
                break;
            case '\f':
                escaped = "\\f";
                break;
            case '\r':
                escaped = "\\r";
                break;
            default:
                continue;
        }
        out.append(text, start, i - start);
        out += escaped;
        start = i + 1;
    }
    out.append(text, start, std::string_view::npos);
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
