// Strict reading of content files: nlohmann-json's SAX parser over a character-counting stream buffer,
// with a handler that builds the tree, rejects duplicate keys and records where each value starts.
#include "engine/scene/ContentDocument.h"

#include <cmath>
#include <istream>
#include <limits>
#include <streambuf>
#include <utility>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/base/File.h"
#include "engine/base/NumberText.h"
#include "engine/object/FieldPath.h"

namespace engine {
namespace {

// Turns JSON text into a tree plus a table giving the line and column of each value by JSON
// pointer, then offers checked reads that report faults at those places. `Parse` feeds the text
// through a character-counting buffer into the SAX parser, whose events reach a handler; at each
// event the handler asks the buffer where the token began. Both results have to be built in the
// same pass, because the buffer remembers just the last two token starts. The reads and checks
// that follow take a value with its pointer, and the pointer alone decides which position an error
// shows.
std::string PositionText(const std::string& file, int32_t line, int32_t column) {
    return file + ":" + NumberText::Format(line) + ":" + NumberText::Format(column) + ": ";
}

// Serves the text one character at a time (no get area, so every read goes through `uflow`) and keeps
// the position of each character and where the last two tokens started: the parser's callbacks come
// right after a token is read, and a number is read one character past its end.
class CountingBuffer : public std::streambuf {
public:
    struct Mark {
        ContentPosition position;
        // The token's opening character; `ValueStart` uses it to tell a number from the delimiter
        // after it.
        char first = 0;
    };

    // Keeps a view, not a copy: the text has to outlive the buffer.
    explicit CountingBuffer(std::string_view text) : text_(text) {}

    /// Where the token of the value just read starts.
    ContentPosition ValueStart(bool isNumber) const {
        // In `[12,5]` the parser reports 12 after it has read the comma, so the last start is the
        // comma at column 4 and the previous one is the number at column 2. In `[12 ,5]` the blank
        // ends the number without starting a token, so the last start still is the number.
        if (isNumber && lastStart_.first != '-' && (lastStart_.first < '0' || lastStart_.first > '9')) {
            return previousStart_.position;
        }
        return lastStart_.position;
    }
    /// Where the parser stopped: the start of the failing token, or the end when the text ran out. A
    /// fault in a number (read one character past its end) is placed at the number.
    ContentPosition StopPosition(bool inNumber) const {
        // For `{"a":` the five characters read leave `column_` at 5, so the fault is placed at
        // 1:6, just past the text.
        if (atEnd_) {
            return ContentPosition{line_, column_ + 1};
        }
        return inNumber ? ValueStart(true) : lastStart_.position;
    }

protected:
    int_type underflow() override {
        // Peeking leaves the position alone; characters are counted in `uflow`, where they are
        // consumed.
        return at_ < text_.size() ? traits_type::to_int_type(text_[at_]) : traits_type::eof();
    }

    int_type uflow() override {
        if (at_ >= text_.size()) {
            // Set by an attempt to read past the end, not by reading the last character, so a
            // fault found at the last character is still placed at its token.
            atEnd_ = true;
            return traits_type::eof();
        }
        const char c = text_[at_++];
        Consume(c);
        return traits_type::to_int_type(c);
    }

private:
    void Consume(char c) {
        const auto byte = static_cast<unsigned char>(c);
        // UTF-8 continuation bytes (10xxxxxx) belong to the character before them, so a two-byte
        // letter moves the column by one.
        const bool continuation = (byte & 0xC0u) == 0x80u;
        if (!continuation) {
            ++column_;
        }
        // Taken before the line break is handled, so a '\n' belongs to the line it ends. `column_`
        // is 0 at the start of a line, hence the floor of 1 for a continuation byte found there.
        const ContentPosition position{line_, column_ < 1 ? 1 : column_};
        if (c == '\n') {
            ++line_;
            column_ = 0;
        }
        // Inside a string, braces, commas and blanks are plain text and must not start tokens. A
        // quote after a backslash does not end the string: in `"a\"b"` the second quote is passed
        // over because `escaped_` is set, and the third one closes.
        if (inString_) {
            if (escaped_) {
                escaped_ = false;
            } else if (c == '\\') {
                escaped_ = true;
            } else if (c == '"') {
                inString_ = false;
            }
            return;
        }
        switch (c) {
            case '"':
                inString_ = true;
                bare_ = false;
                Start(position, c);
                return;
            case '{':
            case '}':
            case '[':
            case ']':
            case ',':
            case ':':
                bare_ = false;
                Start(position, c);
                return;
            case ' ':
            case '\t':
            case '\n':
            case '\r':
                bare_ = false;
                return;
            default:
                // A run such as `true` or `-12` is one token: its first character records the
                // start and the rest are passed over until a quote, a delimiter or white space
                // clears `bare_`.
                if (!bare_) {
                    Start(position, c);
                }
                bare_ = true;
                return;
        }
    }

    void Start(ContentPosition position, char c) {
        // Shifted before it is overwritten: `ValueStart` needs the start before last when a
        // delimiter directly follows a number.
        previousStart_ = lastStart_;
        lastStart_ = Mark{position, c};
    }

    std::string_view text_;
    size_t at_ = 0;
    int32_t line_ = 1;
    int32_t column_ = 0;  // characters of the current line read so far
    bool atEnd_ = false;
    bool inString_ = false;
    bool escaped_ = false;
    bool bare_ = false;
    Mark lastStart_;
    Mark previousStart_;
};

// The parser's own text without its "[json.exception...] parse error at line 1, column 2: " lead.
std::string ParserDetail(const std::string& what) {
    std::string detail = what;
    if (!detail.empty() && detail[0] == '[') {
        const size_t close = detail.find("] ");
        if (close != std::string::npos) {
            detail.erase(0, close + 2);
        }
    }
    const std::string lead = "parse error at line ";
    if (detail.compare(0, lead.size(), lead) == 0) {
        const size_t colon = detail.find(": ");
        if (colon != std::string::npos) {
            detail.erase(0, colon + 2);
        }
    } else if (detail.compare(0, 13, "parse error: ") == 0) {
        detail.erase(0, 13);
    }
    return detail;
}

}  // namespace

// The base is initialized first and gets a position text built from `file`, so moving `file` into
// `file_` afterwards takes nothing the base still needs.
ContentError::ContentError(std::string file, int32_t line, int32_t column, std::string pointer,
                           std::string detail)
    : FieldReadError(PositionText(file, line, column), std::move(pointer), std::move(detail)),
      file_(std::move(file)),
      line_(line),
      column_(column) {}

// Builds the document's tree from the parser's events.
class ContentSaxHandler {
public:
    using Json = ContentDocument::Json;
    using Positions = decltype(ContentDocument::positions_);

    ContentSaxHandler(ContentDocument& document, const CountingBuffer& buffer)
        : document_(document), buffer_(buffer) {}

    // The value and container events return true to let the parser go on; faults leave by
    // exception instead.
    bool null() { return Leaf(Json(nullptr), false); }
    bool boolean(bool value) { return Leaf(Json(value), false); }
    bool number_integer(Json::number_integer_t value) { return Leaf(Json(value), true); }
    bool number_unsigned(Json::number_unsigned_t value) { return Leaf(Json(value), true); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return Leaf(Json(value), true); }
    bool string(Json::string_t& value) { return Leaf(Json(std::move(value)), false); }
    // JSON text has no binary values; the parser's SAX interface asks for the method all the same.
    bool binary(Json::binary_t&) { return Leaf(Json(nullptr), false); }

    bool start_object(size_t) { return Open(Json::object(), true); }
    bool start_array(size_t) { return Open(Json::array(), false); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool key(Json::string_t& name) {
        Frame& frame = stack_.back();
        // Distinct keys have distinct pointers, so the position table finds a repeat; its entry for
        // the key is filled in when the value comes.
        auto [slot, added] = document_.positions_.try_emplace(JsonPointerChild(frame.pointer, name));
        if (!added) {
            // The parser reports a key before it reads the colon, so the last token start is the
            // key itself and a repeat is placed at its second occurrence.
            const ContentPosition at = buffer_.ValueStart(false);
            throw ContentError(document_.file_, at.line, at.column, slot->first,
                               "duplicate key '" + name + "'");
        }
        // Map iterators survive later insertions, so `Place` can fill in this entry without a
        // second lookup. Until then the entry holds the default 1:1.
        frame.slot = slot;
        frame.key = std::move(name);
        frame.awaitingValue = true;
        return true;
    }

    bool parse_error(size_t, const std::string&, const nlohmann::detail::exception& error) {
        std::string pointer;
        if (!stack_.empty()) {
            const Frame& frame = stack_.back();
            // With a key read and its value outstanding, the fault belongs to that member: `{"a":
            // 1e999}` is reported at "/a". Otherwise it is reported at the innermost open
            // container.
            pointer = frame.awaitingValue ? JsonPointerChild(frame.pointer, frame.key) : frame.pointer;
        }
        // The parser's number overflow (out_of_range 406) comes after the number was read.
        const ContentPosition at = buffer_.StopPosition(error.id == 406);
        throw ContentError(document_.file_, at.line, at.column, pointer, ParserDetail(error.what()));
    }

private:
    struct Frame {
        // Points into the document's tree. Only the innermost container grows, and a child's frame
        // is popped before its parent gets another element, so growth does not move a container
        // that is still open.
        Json* container = nullptr;
        std::string pointer;
        bool isObject = false;
        bool awaitingValue = false;
        // Index of the next array element; stays 0 for an object.
        size_t count = 0;
        std::string key;
        Positions::iterator slot;  // the awaited value's entry in the position table
    };

    // Places a value where the parser is; returns it and its pointer.
    std::pair<Json*, std::string> Place(Json value, ContentPosition at) {
        // An empty stack means this is the root value, whose pointer is the empty string.
        if (stack_.empty()) {
            document_.positions_.emplace("", at);
            document_.root_ = std::move(value);
            return {&document_.root_, ""};
        }
        Frame& frame = stack_.back();
        Json* placed = nullptr;
        std::string pointer;
        if (frame.isObject) {
            pointer = frame.slot->first;
            // Replaces the placeholder that `key` left in the table.
            frame.slot->second = at;
            // The key is known to be new (`key` checked it), so it is appended without the object's
            // own lookup, which walks every member: linear per key, quadratic per object.
            Json::object_t& members = frame.container->get_ref<Json::object_t&>();
            members.Json::object_t::Container::emplace_back(std::move(frame.key), std::move(value));
            placed = &members.back().second;
            // Cleared so that a fault before the next key names the object and not the member just
            // finished.
            frame.awaitingValue = false;
        } else {
            // The index is taken before the count grows: in `[7,8]` the 8 gets "/1".
            pointer = JsonPointerChild(frame.pointer, frame.count);
            frame.container->push_back(std::move(value));
            placed = &frame.container->back();
            ++frame.count;
            document_.positions_.emplace(pointer, at);
        }
        return {placed, std::move(pointer)};
    }

    bool Leaf(Json value, bool isNumber) {
        Place(std::move(value), buffer_.ValueStart(isNumber));
        return true;
    }

    bool Open(Json empty, bool isObject) {
        const ContentPosition at = buffer_.ValueStart(false);
        auto [placed, pointer] = Place(std::move(empty), at);
        // Tested before the push, so the new container is not counted yet: with 256 open, the
        // 257th is refused. It has been placed already because the error needs its pointer; the
        // exception discards the document anyway.
        if (stack_.size() >= ContentDocument::kMaxDepth) {
            throw ContentError(
                document_.file_, at.line, at.column, pointer,
                "nesting deeper than " + NumberText::Format(ContentDocument::kMaxDepth) + " levels");
        }
        Frame frame;
        frame.container = placed;
        frame.pointer = std::move(pointer);
        frame.isObject = isObject;
        stack_.push_back(std::move(frame));
        return true;
    }

    bool Close() {
        stack_.pop_back();
        return true;
    }

    ContentDocument& document_;
    const CountingBuffer& buffer_;
    std::vector<Frame> stack_;
};

// The handler refers to both `document` and `buffer`, so they have to live until the parse ends.
// The result of `sax_parse` is not needed, as the handler's methods return true or throw.
ContentDocument ContentDocument::Parse(std::string_view text, std::string file) {
    ContentDocument document;
    document.file_ = std::move(file);
    CountingBuffer buffer(text);
    std::istream stream(&buffer);
    ContentSaxHandler handler(document, buffer);
    // The `true` makes text after the root value a fault; the `false` keeps comments a fault.
    Json::sax_parse(stream, &handler, Json::input_format_t::json, true, false);
    return document;
}

ContentDocument ContentDocument::Read(const std::string& path, std::string file) {
    const std::vector<uint8_t> bytes = File::ReadAllBytes(path, kMaxFileBytes);
    // The view over `bytes` has to last just for this call: the document keeps the tree, the
    // positions and the name, not the text.
    return Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                 std::move(file));
}

ContentPosition ContentDocument::PositionOf(const std::string& pointer) const {
    // Each round cuts off the last step, so the loop ends: an absent "/objects/3/name" is looked
    // up as "/objects/3" next, and at the latest as "", the root. Without any entry the answer is
    // 1:1.
    std::string at = pointer;
    while (true) {
        const auto found = positions_.find(at);
        if (found != positions_.end()) {
            return found->second;
        }
        const size_t slash = at.rfind('/');
        if (slash == std::string::npos) {
            return ContentPosition{};
        }
        at.erase(slash);
    }
}

std::string ContentDocument::Locate(const std::string& pointer) const {
    const ContentPosition at = PositionOf(pointer);
    return PositionText(file_, at.line, at.column);
}

void ContentDocument::Fail(const std::string& pointer, const std::string& detail) const {
    const ContentPosition at = PositionOf(pointer);
    throw ContentError(file_, at.line, at.column, pointer, detail);
}

JsonFieldReader::Locator ContentDocument::MakeLocator() const {
    // The locator captures `this`: the document must be neither moved nor destroyed while a reader
    // holds it.
    return [this](const std::string& pointer) { return Locate(pointer); };
}

std::string ContentDocument::PeekKind() const {
    if (!root_.is_object()) {
        return "";
    }
    const auto format = root_.find("format");
    if (format == root_.end() || !format->is_string()) {
        return "";
    }
    const std::string& text = format->get_ref<const std::string&>();
    // Without a slash `find` gives npos and the whole text is the kind. The version is not judged
    // here; `CheckFormat` does that.
    return text.substr(0, text.find('/'));
}

int32_t ContentDocument::CheckFormat(std::string_view kind, int32_t latestVersion) const {
    // `Fail` does not return, so each check may rely on the ones above it.
    if (!root_.is_object()) {
        Fail("", "expected an object with a \"format\"");
    }
    const auto format = root_.find("format");
    if (format == root_.end()) {
        Fail("", "the file has no \"format\"");
    }
    if (!format->is_string()) {
        Fail("/format", "expected a format text such as \"" + std::string(kind) + "/1\"");
    }
    const std::string& text = format->get_ref<const std::string&>();
    const size_t slash = text.find('/');
    const std::string fileKind = text.substr(0, slash);
    // The kind is compared before the version, so a prefab handed to a scene reader is reported as
    // the wrong kind, whatever its version.
    if (fileKind != kind) {
        Fail("/format", "expected a " + std::string(kind) + " file, found format '" + text + "'");
    }
    int32_t version = 0;
    const std::string versionText = slash == std::string::npos ? std::string() : text.substr(slash + 1);
    // Asking for digits refuses signs and blanks, and a missing slash leaves the text empty and
    // fails too. With a latest version of 1, "scene/1" passes while "scene/0", "scene/2",
    // "scene/1/2" and "scene" fail.
    const bool digits =
        !versionText.empty() && versionText.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || !NumberText::TryParseInt32(versionText, version) || version < 1 ||
        version > latestVersion) {
        Fail("/format", "format '" + text + "' is not supported (the latest is " + std::string(kind) + "/" +
                            NumberText::Format(latestVersion) + ")");
    }
    return version;
}

void ContentDocument::RequireObject(const Json& value, const std::string& pointer,
                                    std::string_view what) const {
    if (!value.is_object()) {
        Fail(pointer, "expected " + std::string(what) + " (an object), found " + DescribeJson(value));
    }
}

void ContentDocument::RequireArray(const Json& value, const std::string& pointer,
                                   std::string_view what) const {
    if (!value.is_array()) {
        Fail(pointer, "expected " + std::string(what) + " (an array), found " + DescribeJson(value));
    }
}

void ContentDocument::CheckKeys(const Json& value, const std::string& pointer,
                                std::initializer_list<std::string_view> allowed) const {
    CheckKeys(value, pointer, std::span<const std::string_view>(allowed.begin(), allowed.size()));
}

void ContentDocument::CheckKeys(const Json& value, const std::string& pointer,
                                std::span<const std::string_view> allowed) const {
    // Expects an object; callers check that first.
    for (const auto& [key, member] : value.items()) {
        bool known = false;
        for (std::string_view name : allowed) {
            known = known || key == name;
        }
        if (!known) {
            std::string list;
            for (std::string_view name : allowed) {
                list += (list.empty() ? "" : ", ") + std::string(name);
            }
            // The position table holds where values start, so the error points at the unknown
            // key's value, not at the key.
            Fail(JsonPointerChild(pointer, key), "unknown key '" + key + "' (known: " + list + ")");
        }
    }
}

void ContentDocument::RequireKey(const Json& value, const std::string& pointer, std::string_view key) const {
    // A key holding null counts as present. The error goes to the object itself, since an absent
    // key has no position.
    if (!value.contains(key)) {
        Fail(pointer, "missing key '" + std::string(key) + "'");
    }
}

std::string ContentDocument::ReadString(const Json& value, const std::string& pointer) const {
    if (!value.is_string()) {
        Fail(pointer, "expected a string, found " + DescribeJson(value));
    }
    return value.get<std::string>();
}

std::string ContentDocument::ReadName(const Json& value, const std::string& pointer) const {
    std::string text = ReadString(value, pointer);
    if (text.empty()) {
        Fail(pointer, "expected a name, found an empty string");
    }
    return text;
}

bool ContentDocument::ReadBool(const Json& value, const std::string& pointer) const {
    if (!value.is_boolean()) {
        Fail(pointer, "expected a boolean, found " + DescribeJson(value));
    }
    return value.get<bool>();
}

int32_t ContentDocument::ReadInt32(const Json& value, const std::string& pointer, int32_t min,
                                   int32_t max) const {
    // The parser stores 1.0 and 1e2 as floats, so they are refused here although their values are
    // whole.
    if (!value.is_number_integer()) {
        Fail(pointer, "expected an integer, found " + DescribeJson(value));
    }
    // An unsigned value beyond the int64 range would turn negative when read as int64. Comparing
    // as unsigned first and putting max + 1 in its place keeps it out: with a max of 31,
    // 18446744073709551615 becomes 32 and is refused, where it would otherwise read as -1.
    const bool tooBig = value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(max);
    const int64_t number = tooBig ? static_cast<int64_t>(max) + 1 : value.get<int64_t>();
    if (number < min || number > max) {
        Fail(pointer,
             "expected an integer from " + NumberText::Format(min) + " to " + NumberText::Format(max));
    }
    return static_cast<int32_t>(number);
}

double ContentDocument::ReadNumber(const Json& value, const std::string& pointer) const {
    if (!value.is_number()) {
        Fail(pointer, "expected a number, found " + DescribeJson(value));
    }
    // Integers are accepted too and converted. Numbers too large for a double were already refused
    // by the parser.
    return value.get<double>();
}

float ContentDocument::ReadFloat(const Json& value, const std::string& pointer) const {
    const double number = ReadNumber(value, pointer);
    // Tested before the cast, which has no finite float to give for a number such as 1e39; the
    // limit is about 3.4e38 on either side of zero.
    if (std::fabs(number) > static_cast<double>(std::numeric_limits<float>::max())) {
        Fail(pointer, "the number " + NumberText::FormatG15(number) + " is out of range");
    }
    return static_cast<float>(number);
}

std::string ContentText(const nlohmann::ordered_json& root) {
    // An ordered tree is written in its stored key order. `dump` raises an exception for a string
    // that is not valid UTF-8.
    return root.dump(2) + "\n";
}

}  // namespace engine
