// The lenient JSON document model: arrays, objects and text leaves, plus the pending node for a missing
// entry.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class BinaryReader;
class BinaryWriter;
class Stream;
}  // namespace engine

namespace game {

class JsonNode;
class JsonArray;
class JsonEncoder;
class JsonObject;

/// Nodes are shared: storing a node in a second container does not copy it.
using JsonNodePtr = std::shared_ptr<JsonNode>;

/// The children of a node in order, as a single-pass range. Holds the node alive; changing the node's
/// elements or pairs while the range is being walked makes the next step raise `InvalidOperationError`.
class JsonChildren {
public:
    /// Produces the next child into `out`; false at the end.
    using Step = std::function<bool(JsonNodePtr& out)>;

    class Iterator {
    public:
        using value_type = JsonNodePtr;
        using difference_type = std::ptrdiff_t;

        Iterator() = default;
        explicit Iterator(Step* step) : step_(step) { Advance(); }
        const JsonNodePtr& operator*() const { return current_; }
        Iterator& operator++() {
            Advance();
            return *this;
        }
        void operator++(int) { Advance(); }
        bool operator==(const Iterator& other) const { return step_ == other.step_; }

    private:
        void Advance() {
            if (step_ != nullptr && !(*step_)(current_)) {
                step_ = nullptr;
            }
        }
        Step* step_ = nullptr;
        JsonNodePtr current_;
    };

    /// An empty sequence.
    JsonChildren() = default;
    explicit JsonChildren(Step step) : step_(std::move(step)) {}

    Iterator begin() { return step_ ? Iterator(&step_) : Iterator(); }
    Iterator end() { return Iterator(); }

private:
    Step step_;
};

/// The base of every node kind. Nodes are always owned through `JsonNodePtr` (make them with the kinds'
/// `New` functions); equality is identity. Reads never fail on missing data: a missing key or position
/// reads as a pending node that compares equal to null and creates the missing containers when written
/// through. Not thread-safe: a tree is used from one thread at a time.
class JsonNode : public std::enable_shared_from_this<JsonNode> {
public:
    /// Deepest nesting of containers the readers accept and the writers write.
    static constexpr int kMaxDepth = 256;

    virtual ~JsonNode() = default;
    JsonNode(const JsonNode&) = delete;
    JsonNode& operator=(const JsonNode&) = delete;

    /// True when `other` is this very node (a pending node also equals null).
    virtual bool Equals(const JsonNodePtr& other) const;
    /// Identity hash.
    virtual int32_t GetHashCode() const;
    /// Compact text form: leaves quoted and escaped, containers with their children, "" for a pending
    /// node. Raises `NullReferenceError` for a container holding a missing child and `InvalidOperationError`
    /// for a tree nested deeper than `kMaxDepth`.
    std::string ToString() const;
    /// Indented text form; `prefix` is the indentation of the node's own closing line. Same failures.
    std::string ToString(std::string_view prefix) const;

    /// Adds `node` under `key` (objects; an empty key gets a fresh unique key), appends it (arrays), or
    /// creates the missing container holding it (pending nodes). Leaves ignore it.
    virtual void Add(std::string_view key, JsonNodePtr node);
    /// `Add` with the empty key: appends to arrays, a fresh unique key in objects.
    virtual void Add(JsonNodePtr node);
    void Add(std::nullptr_t key, JsonNodePtr node) = delete;

    /// The child at `index`: arrays give a pending node past the end, objects null; leaves give null.
    virtual JsonNodePtr Get(int32_t index);
    /// Replaces the child at `index`; arrays append past the end, objects ignore it.
    virtual void Set(int32_t index, JsonNodePtr value);
    /// The child under `key`: a pending node when missing (for arrays always); leaves give null.
    virtual JsonNodePtr Get(std::string_view key);
    /// Replaces or inserts the child under `key`; arrays append and ignore the key.
    virtual void Set(std::string_view key, JsonNodePtr value);
    JsonNodePtr Get(std::nullptr_t key) = delete;
    void Set(std::nullptr_t key, JsonNodePtr value) = delete;

    /// The leaf's text; "" for containers and pending nodes.
    virtual std::string get_Value() const;
    /// Replaces the leaf's text; containers and pending nodes ignore it.
    virtual void set_Value(std::string value);
    /// Number of elements or pairs; 0 for leaves and pending nodes.
    virtual int32_t get_Count() const;

    /// Removes the pair under `key` and returns its value; null when absent or not an object.
    virtual JsonNodePtr Remove(std::string_view key);
    /// Removes the element or pair at `index` and returns it; null when out of range.
    virtual JsonNodePtr Remove(int32_t index);
    /// Removes the first element or pair value that is this very node. Arrays (and the kinds without
    /// children) return `node` either way; objects return null when no pair holds it.
    virtual JsonNodePtr Remove(const JsonNodePtr& node);
    JsonNodePtr Remove(std::nullptr_t key) = delete;

    /// The elements in order (arrays) or the pair values in pair order (objects); empty otherwise.
    virtual JsonChildren get_Children();

    /// The text read as an int32 (blanks around, optional sign, digits); 0 when it is not one.
    virtual int32_t get_AsInt();
    /// Stores the value's decimal text.
    virtual void set_AsInt(int32_t value);
    /// The text read as a float (blanks, a leading or trailing sign, "," groups, exponent, "NaN",
    /// "Infinity"); 0 when it is not one.
    virtual float get_AsFloat();
    /// Stores the value with up to 7 significant digits ("0.1", "1", "1E+20", "1E-05").
    virtual void set_AsFloat(float value);
    /// As `get_AsFloat` for a double.
    virtual double get_AsDouble();
    /// Stores the value with up to 15 significant digits.
    virtual void set_AsDouble(double value);
    /// True or false for those words (any case, blanks around); else true for any non-empty text.
    virtual bool get_AsBool();
    /// Stores `kTrueText` or `kFalseText`.
    virtual void set_AsBool(bool value);
    /// This node when it is an array, else null (a pending node creates the array).
    virtual std::shared_ptr<JsonArray> get_AsArray();
    /// This node when it is an object, else null (a pending node creates the object).
    virtual std::shared_ptr<JsonObject> get_AsObject();

    /// Writes the binary form of this node (pending nodes write nothing). Raises `NullReferenceError`
    /// for a missing child, `InvalidOperationError` for a pending child or a tree deeper than
    /// `kMaxDepth`, and what the writer raises.
    void Serialize(engine::BinaryWriter& writer) const;

    /// The texts `set_AsBool` stores; frozen, files hold them.
    static constexpr std::string_view kTrueText = "true";
    static constexpr std::string_view kFalseText = "false";

    /// Parses the text form (lenient; most malformed input gives a partial tree). Returns the outermost
    /// container read, or null when the text opens none. Raises `FormatError` for too many closing
    /// brackets, unbalanced quotation marks, a bad escape, a named value outside every container and
    /// nesting deeper than `kMaxDepth`.
    static JsonNodePtr Parse(std::string_view text);
    /// As `Parse`, and also raises `FormatError` when the text ends before every container it opened
    /// is closed (a cut-off file), which `Parse` returns as a partial tree.
    static JsonNodePtr ParseClosed(std::string_view text);
    /// The text with the seven JSON escapes applied (quotation mark, backslash, \b \t \n \f \r).
    static std::string Escape(std::string_view text);
    /// A new text leaf holding `text`.
    static JsonNodePtr FromString(std::string text);
    /// The node read as text: nullopt for null and pending nodes, else `get_Value()`.
    static std::optional<std::string> TextOf(const JsonNodePtr& node);
    /// The model's equality: true when `b` is null and `a` is a pending node, else identity (two nulls
    /// are equal).
    static bool AreEqual(const JsonNodePtr& a, const JsonNodePtr& b);
    /// `AreEqual(node, nullptr)`: the node is missing (null or pending).
    static bool IsNull(const JsonNodePtr& node) { return AreEqual(node, nullptr); }

    /// Reads one node in the binary form. Raises `FormatError` for an unknown tag, a bad string length or
    /// nesting deeper than `kMaxDepth`, `EndOfStreamError` when the bytes end inside a node (counts
    /// larger than the bytes left fail before anything is allocated for them). The reader's stream is
    /// left just after the node.
    static JsonNodePtr Deserialize(engine::BinaryReader& reader);
    /// Writes the binary form to `stream`, which stays open.
    void SaveToStream(engine::Stream& stream) const;
    /// Writes the binary form to the file at `path` (temporary file, then rename), creating its folder.
    /// The old file is kept when writing fails.
    void SaveToFile(const std::string& path) const;
    /// The binary form as Base64 text.
    std::string SaveToBase64() const;
    /// Reads one node from `stream`, which is closed afterwards, also on failure.
    static JsonNodePtr LoadFromStream(engine::Stream& stream);
    /// Reads one node from the file at `path`; `FileNotFoundError` when it is missing. First removes the
    /// temporary files that savers killed mid-save left beside it.
    static JsonNodePtr LoadFromFile(const std::string& path);
    /// Reads one node from Base64 text; `FormatError` when the text is not Base64.
    static JsonNodePtr LoadFromBase64(std::string_view text);

protected:
    friend class JsonChild;
    friend struct JsonLeafEncoding;

    /// One level of indentation of the indented text form.
    static constexpr std::string_view kIndentUnit = "  ";

    JsonNode() = default;

    /// The typed conversions between a leaf's text and a value, as the typed reads and writes apply them.
    static int32_t IntOfText(std::string_view text);
    static float FloatOfText(std::string_view text);
    static double DoubleOfText(std::string_view text);
    static bool BoolOfText(std::string_view text);
    static std::string TextOfInt(int32_t value);
    static std::string TextOfFloat(float value);
    static std::string TextOfDouble(double value);
    static std::string TextOfBool(bool value);

    /// Compact text of this node at nesting `depth` (the node's own depth, 1 for a root container).
    virtual void AppendCompact(std::string& out, int depth) const;
    /// Indented text of this node.
    virtual void AppendIndented(std::string& out, std::string_view prefix, int depth) const;
    /// Binary form of this node.
    virtual void Write(JsonEncoder& out, int depth) const;
    /// Asks the processor to fetch the start of this container's children, which a walk reads soon.
    virtual void PrefetchChildren() const {}

    /// A strong handle to this node.
    JsonNodePtr Self();

    /// Appends `Escape(text)` to `out`.
    static void AppendEscaped(std::string& out, std::string_view text);
    /// Raises `InvalidOperationError` when a container at `depth` is nested too deeply to write.
    static void CheckWriteDepth(int depth);
    /// Writes `child` of a container into the compact text, failing on a missing child.
    static void AppendChildCompact(std::string& out, const JsonNodePtr& child, int depth);
    static void AppendChildIndented(std::string& out, const JsonNodePtr& child, std::string_view prefix,
                                    int depth);
    static void WriteChild(JsonEncoder& out, const JsonNodePtr& child, int depth);
};

}  // namespace game
