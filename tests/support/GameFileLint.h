// GameFileLint: the rules the game's own data files (read by the lenient `JsonNode` parser) must pass.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/data/JsonNode.h"

namespace testkit {

/// Each rule returns its findings ("<file>:<line>:<column>: <pointer>: <what>", or "<file>: <what>"),
/// empty when the file passes; `file` names the file in them.
class GameFileLint {
public:
    /// Strict JSON (no comments, trailing commas or duplicate keys, valid UTF-8), no empty strings or
    /// keys, no blanks at key ends, no `null` (the lenient parser would silently change such data); then
    /// the lenient parse of the same text gives the same tree.
    static std::vector<std::string> Lint(const std::string& path, const std::string& file);
    /// Where the lenient tree `lenient` differs from the strict tree `strict` (object keys in order,
    /// array lengths, texts; numbers and booleans by value).
    static std::vector<std::string> CompareTrees(const nlohmann::ordered_json& strict,
                                                 const game::JsonNodePtr& lenient, const std::string& file);
    /// A bindings file: it loads; every slot object has 6 or more members or none (then it means the
    /// built-in table); key names are key codes or control types, axis names control types; the keyboard
    /// slots load into the built-in keyboard tables.
    static std::vector<std::string> CheckBindings(const std::string& path, const std::string& file);
    /// A control-label file: one object of texts per device kind, nothing else.
    static std::vector<std::string> CheckLabels(const std::string& path, const std::string& file);
};

}  // namespace testkit
