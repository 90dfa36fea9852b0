// ContentDocument: one engine content file read strictly, with the line and column of every value.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/object/JsonFieldReader.h"

namespace engine {

/// A content fault: "<file>:<line>:<column>: <pointer>: <detail>". Derives from `FieldReadError`, so
/// the field reader passes one raised by a nested file through unchanged.
class ContentError : public FieldReadError {
public:
    ContentError(std::string file, int32_t line, int32_t column, std::string pointer, std::string detail);
    const char* TypeName() const noexcept override { return "ContentError"; }

    const std::string& get_file() const noexcept { return file_; }
    int32_t get_line() const noexcept { return line_; }
    int32_t get_column() const noexcept { return column_; }

private:
    std::string file_;
    int32_t line_;
    int32_t column_;
};

/// Where a value starts: 1-based line and column, the column counted in characters (not bytes).
struct ContentPosition {
    int32_t line = 1;
    int32_t column = 1;
};

/// The parsed tree of one file with each value's position by JSON pointer. Parsing is strict: no
/// comments, trailing commas or duplicate keys, valid UTF-8, nesting at most `kMaxDepth` deep.
class ContentDocument {
public:
    using Json = nlohmann::ordered_json;

    static constexpr size_t kMaxDepth = 256;
    static constexpr size_t kMaxFileBytes = 64u * 1024u * 1024u;

    /// Parses `text`; `file` names it in errors. A syntax fault raises `ContentError` at the place the
    /// parser stopped, naming the pointer of the value it was in.
    static ContentDocument Parse(std::string_view text, std::string file);
    /// Reads and parses the file at `path` (named `file` in errors). A missing file raises
    /// `FileNotFoundError`; an unreadable one, one above `kMaxFileBytes` or one that is not a regular
    /// file (a named pipe, a device) `IOError` naming the path.
    static ContentDocument Read(const std::string& path, std::string file);

    const std::string& get_file() const noexcept { return file_; }
    const Json& get_root() const noexcept { return root_; }

    /// Where the value at `pointer` starts; for a pointer naming no value (a key that is absent), where
    /// its nearest enclosing value starts.
    ContentPosition PositionOf(const std::string& pointer) const;
    /// "<file>:<line>:<column>: " for `pointer`.
    std::string Locate(const std::string& pointer) const;
    /// Raises the `ContentError` for `pointer`.
    [[noreturn]] void Fail(const std::string& pointer, const std::string& detail) const;
    /// A locator for `JsonFieldReader` placing its errors in this document.
    JsonFieldReader::Locator MakeLocator() const;

    /// Checks the envelope's "format": "<kind>/<version>" with this kind and a version from 1 to
    /// `latestVersion`; returns the version. Raises `ContentError` at "/format" otherwise.
    int32_t CheckFormat(std::string_view kind, int32_t latestVersion) const;
    /// The kind part of "format" ("" when the root is not an object or has no format text).
    std::string PeekKind() const;

    /// Checked reads of values of this document; each raises `ContentError` at `pointer` naming what
    /// was expected and what was found.
    void RequireObject(const Json& value, const std::string& pointer, std::string_view what) const;
    void RequireArray(const Json& value, const std::string& pointer, std::string_view what) const;
    /// Rejects the first key of object `value` that is not in `allowed`.
    void CheckKeys(const Json& value, const std::string& pointer,
                   std::initializer_list<std::string_view> allowed) const;
    void CheckKeys(const Json& value, const std::string& pointer,
                   std::span<const std::string_view> allowed) const;
    /// Rejects an object lacking `key`.
    void RequireKey(const Json& value, const std::string& pointer, std::string_view key) const;
    std::string ReadString(const Json& value, const std::string& pointer) const;
    /// A string that is not empty.
    std::string ReadName(const Json& value, const std::string& pointer) const;
    bool ReadBool(const Json& value, const std::string& pointer) const;
    /// An integer from `min` to `max`.
    int32_t ReadInt32(const Json& value, const std::string& pointer, int32_t min, int32_t max) const;
    /// A finite number.
    double ReadNumber(const Json& value, const std::string& pointer) const;
    /// A finite number within the float range, as a float.
    float ReadFloat(const Json& value, const std::string& pointer) const;

private:
    friend class ContentSaxHandler;

    std::string file_;
    Json root_;
    std::map<std::string, ContentPosition> positions_;
};

/// The text content files are written as: two-space indents, a final line break.
std::string ContentText(const nlohmann::ordered_json& root);

}  // namespace engine
