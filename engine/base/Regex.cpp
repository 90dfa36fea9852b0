// std::wregex over the input's code points, with the offsets mapped back to UTF-16 units and bytes.
#include "engine/base/Regex.h"

#include "engine/base/Exception.h"
#include "engine/base/Text.h"

namespace engine {
namespace {

// Runs std::wregex over a decoded copy of the UTF-8 input, so one wchar_t stands for one code
// point. CodePoints keeps, beside that copy, tables that turn a code point position into a byte
// offset or a UTF-16 index. Match, Matches, Replace and Split search the copy and go through these
// tables to cut text from the original input and to report positions. IsMatch needs no positions
// and uses the text alone. Match results hold iterators into the copy, so it has to outlive them.
static_assert(sizeof(wchar_t) == 4, "code-point matching needs a 32-bit wchar_t");

// The input as code points, with the byte offset and UTF-16 index of every code point boundary.
struct CodePoints {
    std::wstring text;
    std::vector<size_t> bytes;   // size + 1 entries
    std::vector<int32_t> units;  // size + 1 entries

    // For a two-byte letter, a four-byte emoji and "x", bytes becomes 0, 2, 6, 7 and units becomes
    // 0, 1, 3, 4.
    explicit CodePoints(std::string_view input) {
        text.reserve(input.size());
        bytes.reserve(input.size() + 1);
        units.reserve(input.size() + 1);
        int32_t unit = 0;
        size_t i = 0;
        while (i < input.size()) {
            const Utf8Char c = DecodeUtf8Char(input, i);
            bytes.push_back(i);
            units.push_back(unit);
            text.push_back(static_cast<wchar_t>(c.codePoint));
            // Code points from 0x10000 up take a surrogate pair in UTF-16, hence two units.
            unit += c.codePoint >= 0x10000 ? 2 : 1;
            i += c.size;
        }
        // The closing entry lets a match that ends at the end of the input be looked up like any
        // other. It also means both tables hold an entry for an empty input, which Match relies on
        // when it calls back().
        bytes.push_back(input.size());
        units.push_back(unit);
    }
};

std::wstring ToWide(std::string_view text) {
    return CodePoints(text).text;
}

// `text` must be the very string that was searched, since the iterators in `sub` are subtracted
// from its begin(). A group that took no part in the match keeps its defaults: no success, index 0
// and an empty value.
RegexGroup GroupOf(const std::wsmatch::value_type& sub, const std::wstring& text, const CodePoints& points,
                   std::string_view input) {
    RegexGroup group;
    if (!sub.matched) {
        return group;
    }
    const auto from = static_cast<size_t>(sub.first - text.begin());
    const auto to = static_cast<size_t>(sub.second - text.begin());
    group.success = true;
    group.index = points.units[from];
    group.length = points.units[to] - points.units[from];
    group.value = std::string(input.substr(points.bytes[from], points.bytes[to] - points.bytes[from]));
    return group;
}

// Expects a successful match, so that groups[0] exists. Groups that did not take part are stored
// too, which keeps each group's number equal to its place in the vector.
RegexMatch MatchOf(const std::wsmatch& m, const CodePoints& points, std::string_view input) {
    RegexMatch match;
    for (size_t g = 0; g < m.size(); ++g) {
        match.groups.push_back(GroupOf(m[g], points.text, points, input));
    }
    const RegexGroup& whole = match.groups[0];
    match.success = true;
    match.index = whole.index;
    match.length = whole.length;
    match.value = whole.value;
    return match;
}

// Calls `fn` for each match from left to right. The match it receives belongs to the iterator, so
// `fn` must copy what it wants to keep.
template <typename Fn>
void ForEachMatch(const std::wregex& regex, const CodePoints& points, Fn fn) {
    try {
        for (std::wsregex_iterator it(points.text.begin(), points.text.end(), regex), end; it != end; ++it) {
            fn(*it);
        }
    } catch (const std::regex_error& e) {
        throw InvalidOperationError(std::string("Regex matching failed: ") + e.what());
    }
}

}  // namespace

Regex::Regex(std::string_view text, RegexOptions options) : pattern(text) {
    auto flags = std::regex_constants::ECMAScript;
    if ((static_cast<uint32_t>(options) & static_cast<uint32_t>(RegexOptions::IgnoreCase)) != 0) {
        flags |= std::regex_constants::icase;
    }
    try {
        // The locale has to be set before assign, because imbue leaves a regex that matches
        // nothing until a pattern is assigned. The classic locale keeps matching independent of
        // the global one.
        compiled.imbue(std::locale::classic());
        compiled.assign(ToWide(text), flags);
    } catch (const std::regex_error& e) {
        throw ArgumentError("Invalid pattern \"" + pattern + "\": " + e.what());
    }
}

bool Regex::IsMatch(std::string_view input) const {
    const std::wstring text = ToWide(input);
    try {
        return std::regex_search(text, compiled);
    } catch (const std::regex_error& e) {
        throw InvalidOperationError(std::string("Regex matching failed: ") + e.what());
    }
}

RegexMatch Regex::Match(std::string_view input, int32_t startIndex) const {
    const CodePoints points(input);
    // The last unit entry is the input's UTF-16 length. A start equal to it is allowed and
    // searches an empty range, where a pattern such as "x*" can still match.
    if (startIndex < 0 || startIndex > points.units.back()) {
        throw ArgumentOutOfRangeError("Start index " + std::to_string(startIndex) + " is outside the input");
    }
    size_t start = 0;
    // Advances to the last code point boundary whose unit index is not above startIndex: with
    // units 0, 2, 3 and startIndex 2, start becomes 1.
    while (start + 1 < points.units.size() && points.units[start + 1] <= startIndex) {
        ++start;
    }
    // When the search starts inside the text, the flag tells the matcher that the character before
    // the start may be read, so "\b" can judge the boundary there.
    std::wsmatch m;
    const auto flags =
        start > 0 ? std::regex_constants::match_prev_avail : std::regex_constants::match_default;
    try {
        if (!std::regex_search(points.text.begin() + static_cast<std::ptrdiff_t>(start), points.text.end(), m,
                               compiled, flags)) {
            return RegexMatch{};
        }
    } catch (const std::regex_error& e) {
        throw InvalidOperationError(std::string("Regex matching failed: ") + e.what());
    }
    return MatchOf(m, points, input);
}

std::vector<RegexMatch> Regex::Matches(std::string_view input) const {
    const CodePoints points(input);
    std::vector<RegexMatch> matches;
    ForEachMatch(compiled, points,
                 [&](const std::wsmatch& m) { matches.push_back(MatchOf(m, points, input)); });
    return matches;
}

std::string Regex::Replace(std::string_view input, std::string_view replacement) const {
    const CodePoints points(input);
    std::string out;
    size_t copied = 0;  // byte offset of the input copied so far
    ForEachMatch(compiled, points, [&](const std::wsmatch& m) {
        const RegexMatch match = MatchOf(m, points, input);
        // Byte offsets come from the raw match, as match.index counts UTF-16 units and cannot be
        // used to cut the input.
        const size_t from = points.bytes[static_cast<size_t>(m[0].first - points.text.begin())];
        const size_t to = points.bytes[static_cast<size_t>(m[0].second - points.text.begin())];
        out.append(input.substr(copied, from - copied));
        copied = to;
        const size_t groupCount = match.groups.size();
        for (size_t i = 0; i < replacement.size(); ++i) {
            const char c = replacement[i];
            if (c != '$' || i + 1 >= replacement.size()) {
                out.push_back(c);
                continue;
            }
            const char next = replacement[i + 1];
            if (next == '$') {
                out.push_back('$');
                ++i;
            } else if (next == '&') {
                out.append(match.value);
                ++i;
            } else if (next >= '0' && next <= '9') {
                size_t group = static_cast<size_t>(next - '0');
                size_t used = 1;
                // A second digit counts only if that group exists. With groups 0 to 2, "$12" gives
                // group 1 followed by a plain "2"; with 13 or more entries it gives group 12.
                if (i + 2 < replacement.size() && replacement[i + 2] >= '0' && replacement[i + 2] <= '9') {
                    const size_t two = group * 10 + static_cast<size_t>(replacement[i + 2] - '0');
                    if (two < groupCount) {
                        group = two;
                        used = 2;
                    }
                }
                if (group < groupCount) {
                    out.append(match.groups[group].value);
                    i += used;
                } else {
                    // Only the dollar sign is written here; the following characters are then
                    // copied by later rounds of the loop, so an unknown group stays as written.
                    out.push_back(c);
                }
            } else if (next == '{') {
                const size_t close = replacement.find('}', i + 2);
                size_t group = 0;
                bool digits = close != std::string_view::npos && close > i + 2;
                for (size_t k = i + 2; digits && k < close; ++k) {
                    // k - i starts at 2, so at most four digits are accepted and the number cannot
                    // overflow; "${12345}" stays as written.
                    digits = replacement[k] >= '0' && replacement[k] <= '9' && k - i < 6;
                    group = group * 10 + static_cast<size_t>(replacement[k] - '0');
                }
                if (digits && group < groupCount) {
                    out.append(match.groups[group].value);
                    i = close;
                } else {
                    out.push_back(c);
                }
            } else {
                out.push_back(c);
            }
        }
    });
    // Adds the text after the last match, or the whole input when nothing matched.
    out.append(input.substr(copied));
    return out;
}

std::vector<std::string> Regex::Split(std::string_view input) const {
    const CodePoints points(input);
    std::vector<std::string> pieces;
    size_t copied = 0;
    ForEachMatch(compiled, points, [&](const std::wsmatch& m) {
        const size_t from = points.bytes[static_cast<size_t>(m[0].first - points.text.begin())];
        const size_t to = points.bytes[static_cast<size_t>(m[0].second - points.text.begin())];
        pieces.emplace_back(input.substr(copied, from - copied));
        // Captured groups go between the pieces, and those that took no part are left out: "a,b"
        // split by "(,)" gives "a", "," and "b".
        for (size_t g = 1; g < m.size(); ++g) {
            if (m[g].matched) {
                pieces.push_back(GroupOf(m[g], points.text, points, input).value);
            }
        }
        copied = to;
    });
    // The rest is added even when empty, so the result has at least one piece, and a separator at
    // the end yields a final empty one.
    pieces.emplace_back(input.substr(copied));
    return pieces;
}

}  // namespace engine
