// Enumerations with the game's numbers and a name table: names to text and text back to values.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/base/Exception.h"
#include "engine/base/NumberText.h"
#include "engine/base/Text.h"

namespace engine {

/// The names and values of one enumeration in declaration order (built by `ENUM_TABLE`).
class EnumTable {
public:
    struct Entry {
        std::string_view name;
        int64_t value;
    };

    constexpr EnumTable(std::string_view name, std::span<const Entry> table)
        : typeName(name), entries(table) {}

    /// The first declared name of `value`; a value without a name gives its decimal text.
    std::string NameOf(int64_t value) const {
        for (const Entry& e : entries) {
            if (e.value == value) {
                return std::string(e.name);
            }
        }
        return NumberText::Format(value);
    }

    /// The value named exactly `name` (case-sensitive); false when no entry has that name.
    bool TryValueOf(std::string_view name, int64_t& value) const noexcept {
        for (const Entry& e : entries) {
            if (e.name == name) {
                value = e.value;
                return true;
            }
        }
        return false;
    }

    /// The enumeration's name, for error texts.
    std::string_view get_TypeName() const noexcept { return typeName; }

private:
    std::string_view typeName;
    std::span<const Entry> entries;
};

/// The name of `value` (`ENUM_TABLE` enumerations); an undefined value gives its decimal text.
template <typename E>
std::string EnumName(E value) {
    return EnumTableOf(static_cast<E*>(nullptr)).NameOf(static_cast<int64_t>(value));
}

/// A declared name (exact case) or any integer text, with white space around it. Other text raises
/// `ArgumentError`; an integer beyond the int32 range raises `OverflowError`.
template <typename E>
E EnumParse(std::string_view text) {
    const EnumTable& table = EnumTableOf(static_cast<E*>(nullptr));
    const std::string trimmed = Trim(text);
    if (!trimmed.empty() &&
        ((trimmed[0] >= '0' && trimmed[0] <= '9') || trimmed[0] == '-' || trimmed[0] == '+')) {
        try {
            return static_cast<E>(NumberText::ParseInt32(trimmed));  // OverflowError passes through
        } catch (const FormatError&) {
        }
    }
    int64_t value = 0;
    if (table.TryValueOf(trimmed, value)) {
        return static_cast<E>(value);
    }
    throw ArgumentError("Requested value \"" + std::string(text) + "\" was not found in " +
                        std::string(table.get_TypeName()));
}

/// Sets `value` when `text` is exactly a declared name (no trimming, case-sensitive, no numbers).
template <typename E>
bool EnumTryParseName(std::string_view text, E& value) noexcept {
    int64_t found = 0;
    if (EnumTableOf(static_cast<E*>(nullptr)).TryValueOf(text, found)) {
        value = static_cast<E>(found);
        return true;
    }
    return false;
}

}  // namespace engine

#define ENGINE_PP_PARENS ()
#define ENGINE_PP_EXPAND(...) \
    ENGINE_PP_EXPAND4(ENGINE_PP_EXPAND4(ENGINE_PP_EXPAND4(ENGINE_PP_EXPAND4(__VA_ARGS__))))
#define ENGINE_PP_EXPAND4(...) \
    ENGINE_PP_EXPAND3(ENGINE_PP_EXPAND3(ENGINE_PP_EXPAND3(ENGINE_PP_EXPAND3(__VA_ARGS__))))
#define ENGINE_PP_EXPAND3(...) \
    ENGINE_PP_EXPAND2(ENGINE_PP_EXPAND2(ENGINE_PP_EXPAND2(ENGINE_PP_EXPAND2(__VA_ARGS__))))
#define ENGINE_PP_EXPAND2(...) \
    ENGINE_PP_EXPAND1(ENGINE_PP_EXPAND1(ENGINE_PP_EXPAND1(ENGINE_PP_EXPAND1(__VA_ARGS__))))
#define ENGINE_PP_EXPAND1(...) __VA_ARGS__
#define ENGINE_PP_FOR_EACH(macro, ...) \
    __VA_OPT__(ENGINE_PP_EXPAND(ENGINE_PP_FOR_EACH_STEP(macro, __VA_ARGS__)))
#define ENGINE_PP_FOR_EACH_STEP(macro, first, ...) \
    macro first __VA_OPT__(ENGINE_PP_FOR_EACH_AGAIN ENGINE_PP_PARENS(macro, __VA_ARGS__))
#define ENGINE_PP_FOR_EACH_AGAIN() ENGINE_PP_FOR_EACH_STEP

#define ENGINE_ENUM_ENUMERATOR(name, value) name = value,
#define ENGINE_ENUM_ENTRY(name, value) ::engine::EnumTable::Entry{#name, value},

/// ENUM_TABLE(Facing, (Left, -1), (Right, 1)) declares `enum class Facing : int32_t` with those numbers
/// and its name table, so `EnumName`, `EnumParse<Facing>` and `EnumTryParseName` work for it and
/// composite formats print its names. Use at namespace scope; up to 256 entries.
#define ENUM_TABLE(Type, ...)                                                                             \
    enum class Type : int32_t { ENGINE_PP_FOR_EACH(ENGINE_ENUM_ENUMERATOR, __VA_ARGS__) };                \
    inline const ::engine::EnumTable& EnumTableOf(Type*) {                                                \
        static constexpr ::engine::EnumTable::Entry entries[] = {                                         \
            ENGINE_PP_FOR_EACH(ENGINE_ENUM_ENTRY, __VA_ARGS__)};                                          \
        static constexpr ::engine::EnumTable table{#Type,                                                 \
                                                   std::span<const ::engine::EnumTable::Entry>(entries)}; \
        return table;                                                                                     \
    }
