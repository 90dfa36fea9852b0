// ECMAScript regular expressions over UTF-8 text, reporting positions and lengths in UTF-16 units.
#pragma once

#include <cstdint>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class RegexOptions : uint32_t {
    None = 0,
    IgnoreCase = 1,
};

/// One group of a match: where it lies in the input (UTF-16 index and length) and its text.
struct RegexGroup {
    bool success = false;
    int32_t index = 0;
    int32_t length = 0;
    std::string value;
};

/// A match; groups[0] is the whole match, the rest the capture groups in pattern order.
struct RegexMatch {
    bool success = false;
    int32_t index = 0;
    int32_t length = 0;
    std::string value;
    std::vector<RegexGroup> groups;
};

/// Matching runs over code points, so '.' and classes never take half a character.
class Regex {
public:
    /// Compiles `pattern` (ECMAScript syntax); a bad pattern raises `ArgumentError`.
    explicit Regex(std::string_view pattern, RegexOptions options = RegexOptions::None);

    /// Whether the pattern matches anywhere in `input`.
    bool IsMatch(std::string_view input) const;
    /// The first match at or after UTF-16 index `startIndex` (0..length, else `ArgumentOutOfRangeError`);
    /// `success` is false when there is none.
    RegexMatch Match(std::string_view input, int32_t startIndex = 0) const;
    /// Every match from left to right; after an empty match the search moves on by one character.
    std::vector<RegexMatch> Matches(std::string_view input) const;
    /// Every match replaced by `replacement`, where "$0" / "$&" is the match, "$n" / "${n}" group n and
    /// "$$" a dollar sign; other "$" text stays as written.
    std::string Replace(std::string_view input, std::string_view replacement) const;
    /// The pieces between matches, captured groups included between them.
    std::vector<std::string> Split(std::string_view input) const;

    /// The pattern as given.
    const std::string& get_Pattern() const noexcept { return pattern; }

private:
    std::string pattern;
    std::wregex compiled;
};

}  // namespace engine
