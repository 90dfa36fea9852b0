// The game-file rules: a strict read of what the lenient parser reads, then per-file checks.
#include "tests/support/GameFileLint.h"

#include <exception>
#include <optional>
#include <set>

#include "engine/base/EnumTable.h"
#include "engine/base/File.h"
#include "engine/base/Text.h"
#include "engine/input/KeyCode.h"
#include "engine/scene/ContentDocument.h"
#include "game/data/JsonArray.h"
#include "game/data/JsonObject.h"
#include "game/input/GameInput.h"
#include "platform/inputkit/InputControlType.h"

namespace testkit {

namespace {

using Json = nlohmann::ordered_json;

// Turns one key into a JSON pointer step: "a/b~c" becomes "/a~1b~0c". Working character by
// character keeps the "~" of a fresh "~1" from being escaped again. An empty key gives a lone "/".
std::string PointerStep(const std::string& key) {
    std::string step = "/";
    for (const char c : key) {
        step += c == '~' ? std::string("~0") : c == '/' ? std::string("~1") : std::string(1, c);
    }
    return step;
}

// Goes through the strict tree depth first and extends the pointer by one step per level. Numbers
// and booleans pass without a finding.
void WalkStrict(const engine::ContentDocument& document, const Json& value, const std::string& pointer,
                std::vector<std::string>& findings) {
    const auto find = [&](const std::string& at, const std::string& what) {
        // The root has the empty pointer: `Locate` is given it as it is, while the message shows
        // "/" so that the place is not blank.
        findings.push_back(document.Locate(at) + (at.empty() ? "/" : at) + ": " + what);
    };
    if (value.is_object()) {
        for (const auto& [key, child] : value.items()) {
            const std::string at = pointer + PointerStep(key);
            // An empty key gets one finding, not two, and blanks inside a key are allowed: "a b"
            // passes, " a" does not. A bad key does not stop the walk; its value is still checked
            // below.
            if (key.empty()) {
                find(at, "an empty key");
            } else if (engine::Trim(key) != key) {
                find(at, "blanks at the ends of the key \"" + key + "\"");
            }
            WalkStrict(document, child, at, findings);
        }
    } else if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i) {
            WalkStrict(document, value[i], pointer + "/" + std::to_string(i), findings);
        }
    } else if (value.is_string() && value.get<std::string>().empty()) {
        find(pointer, "an empty string");
    } else if (value.is_null()) {
        find(pointer, "the unquoted word null (only numbers, true and false may stand unquoted)");
    }
}

// Walks both trees in step. A difference in shape ends the comparison of that branch, so one
// misread container does not bring a finding for each value inside it; the sibling branches go on.
void Compare(const Json& strict, const game::JsonNodePtr& lenient, const std::string& pointer,
             const std::string& file, std::vector<std::string>& findings) {
    const auto find = [&](const std::string& what) {
        findings.push_back(file + ": " + (pointer.empty() ? "/" : pointer) + ": the lenient reader " + what);
    };
    // Must come first, since the code below calls methods on `lenient`. A strict null that the
    // lenient reader does read as something gets no finding from this function; `WalkStrict` has
    // reported it already.
    if (game::JsonNode::IsNull(lenient)) {
        find("reads nothing here");
        return;
    }
    if (strict.is_object()) {
        const auto object = std::dynamic_pointer_cast<game::JsonObject>(lenient);
        // The equal counts are what let `pair` advance once per strict member below without
        // passing the end of the lenient object.
        if (object == nullptr || object->get_Count() != static_cast<int32_t>(strict.size())) {
            find("reads no object of " + std::to_string(strict.size()) + " members");
            return;
        }
        auto pair = object->begin();
        for (const auto& [key, child] : strict.items()) {
            // Order counts as well as names: keys "a", "b" read back as "b", "a" give a finding at
            // the first pair. The comparison then stops, because the later pairs would no longer
            // belong together.
            if ((*pair).first != key) {
                find("reads the key \"" + (*pair).first + "\" for \"" + key + "\"");
                return;
            }
            Compare(child, (*pair).second, pointer + PointerStep(key), file, findings);
            ++pair;
        }
    } else if (strict.is_array()) {
        const auto array = std::dynamic_pointer_cast<game::JsonArray>(lenient);
        if (array == nullptr || array->get_Count() != static_cast<int32_t>(strict.size())) {
            find("reads no array of " + std::to_string(strict.size()) + " items");
            return;
        }
        for (size_t i = 0; i < strict.size(); ++i) {
            Compare(strict[i], array->Get(static_cast<int32_t>(i)), pointer + "/" + std::to_string(i), file,
                    findings);
        }
    } else if (lenient->get_Count() > 0 || std::dynamic_pointer_cast<game::JsonObject>(lenient) != nullptr ||
               std::dynamic_pointer_cast<game::JsonArray>(lenient) != nullptr) {
        // Reached when the strict value is neither object nor array. The count alone would miss an
        // empty container, which has no children, so the condition also tests for the two
        // container types.
        find("reads a container for a value");
    } else if (strict.is_string()) {
        if (lenient->get_Value() != strict.get<std::string>()) {
            find("reads \"" + lenient->get_Value() + "\"");
        }
    } else if (strict.is_boolean()) {
        if (lenient->get_Value() != (strict.get<bool>() ? "true" : "false")) {
            find("reads \"" + lenient->get_Value() + "\" for a boolean");
        }
    } else if (strict.is_number()) {
        // Compares as double without a tolerance, so a strict integer 3 equals a lenient 3.0,
        // while a number that loses digits in the lenient reader is reported.
        if (lenient->get_AsDouble() != strict.get<double>()) {
            find("reads the number as \"" + lenient->get_Value() + "\"");
        }
    }
}

// The strict document, or nothing and a finding.
std::optional<engine::ContentDocument> ReadStrict(const std::string& path, const std::string& file,
                                                  std::vector<std::string>& findings) {
    // Turns a failed read into a single finding that carries the exception's own message. The
    // callers then return at once, since they have no tree to check.
    try {
        return engine::ContentDocument::Read(path, file);
    } catch (const std::exception& error) {
        findings.push_back(error.what());
        return std::nullopt;
    }
}

// Only whether one of the two enumerations knows the name matters; the parsed values are dropped.
bool NamesKeyOrControl(const std::string& name) {
    engine::KeyCode key = engine::KeyCode::None;
    inputkit::InputControlType control = inputkit::InputControlType::None;
    return engine::EnumTryParseName(name, key) || engine::EnumTryParseName(name, control);
}

}  // namespace

std::vector<std::string> GameFileLint::Lint(const std::string& path, const std::string& file) {
    std::vector<std::string> findings;
    const std::optional<engine::ContentDocument> read = ReadStrict(path, file, findings);
    if (!read.has_value()) {
        return findings;
    }
    const engine::ContentDocument& document = *read;
    WalkStrict(document, document.get_root(), "", findings);
    try {
        // Reads the file a second time, with the lenient parser. If that throws, the failure joins
        // the findings of the strict walk instead of replacing them.
        const game::JsonNodePtr lenient = game::JsonNode::Parse(engine::File::ReadAllText(path));
        std::vector<std::string> differences = CompareTrees(document.get_root(), lenient, file);
        findings.insert(findings.end(), differences.begin(), differences.end());
    } catch (const std::exception& error) {
        findings.push_back(file + ": the lenient reader fails: " + error.what());
    }
    return findings;
}

std::vector<std::string> GameFileLint::CompareTrees(const Json& strict, const game::JsonNodePtr& lenient,
                                                    const std::string& file) {
    std::vector<std::string> findings;
    Compare(strict, lenient, "", file, findings);
    return findings;
}

// Works in two passes: the strict tree gives findings with an exact place for each bad name, then
// the file is loaded through `BuildBindingTable` to compare the resulting keyboard tables.
std::vector<std::string> GameFileLint::CheckBindings(const std::string& path, const std::string& file) {
    std::vector<std::string> findings;
    const std::optional<engine::ContentDocument> read = ReadStrict(path, file, findings);
    if (!read.has_value()) {
        return findings;
    }
    const engine::ContentDocument& document = *read;
    const auto find = [&](const std::string& at, const std::string& what) {
        findings.push_back(document.Locate(at) + at + ": " + what);
    };
    for (const auto& [slot, actions] : document.get_root().items()) {
        const std::string at = PointerStep(slot);
        if (!actions.is_object()) {
            continue;  // the load below names it
        }
        // Reports 1 to 5 entries; 0 and 6 or more pass. The entries are counted as written, before
        // their names are checked.
        if (!actions.empty() && actions.size() < 6) {
            find(at,
                 std::to_string(actions.size()) +
                     " bindings, which the built-in table replaces: list 6 or more, or none for the built-in "
                     "table");
        }
        for (const auto& [action, binding] : actions.items()) {
            const std::string bindingAt = at + PointerStep(action);
            if (binding.is_string() && !NamesKeyOrControl(binding.get<std::string>())) {
                find(bindingAt, "\"" + binding.get<std::string>() + "\" names no key or control");
            }
            inputkit::InputControlType axis = inputkit::InputControlType::None;
            // Element 1 of an array is the axis control; an array with fewer than two elements has
            // none to check. The string test comes first because `get` throws on another type, so
            // a number there becomes a finding.
            if (binding.is_array() && binding.size() > 1 &&
                (!binding[1].is_string() || !engine::EnumTryParseName(binding[1].get<std::string>(), axis))) {
                find(bindingAt + "/1", "names no axis control");
            }
        }
    }
    try {
        const auto root = std::dynamic_pointer_cast<game::JsonObject>(
            game::JsonNode::Parse(engine::File::ReadAllText(path)));
        if (root == nullptr) {
            findings.push_back(file + ": no object at the root");
            return findings;
        }
        const game::BindingTable table = game::GameInput::BuildBindingTable(*root);
        // An empty object makes the same function return its built-in table, so this rule needs no
        // copy of the defaults.
        const game::BindingTable builtIn = game::GameInput::BuildBindingTable(*game::JsonObject::New());
        // Only the two keyboard slots have to equal the built-in table; differences in other slots
        // are not reported.
        for (const game::DeviceSlot slot : {game::DeviceSlot::Keyboard1, game::DeviceSlot::Keyboard2}) {
            if (table.at(slot) != builtIn.at(slot)) {
                findings.push_back(file + ": " + engine::EnumName(slot) + " differs from the built-in table");
            }
        }
    } catch (const std::exception& error) {
        findings.push_back(file + ": does not load: " + error.what());
    }
    return findings;
}

std::vector<std::string> GameFileLint::CheckLabels(const std::string& path, const std::string& file) {
    std::vector<std::string> findings;
    const std::optional<engine::ContentDocument> read = ReadStrict(path, file, findings);
    if (!read.has_value()) {
        return findings;
    }
    const engine::ContentDocument& document = *read;
    const Json& root = document.get_root();
    if (!root.is_object()) {
        findings.push_back(document.Locate("") + "/: no object at the root");
        return findings;
    }
    std::set<std::string> kinds;
    // Collects the names of the values 1 to 4, leaving out 0. If a kind with a higher number is
    // added, this bound must grow, or its labels are reported as belonging to no device kind.
    for (int32_t value = 1; value <= 4; ++value) {
        kinds.insert(engine::EnumName(static_cast<game::DeviceKind>(value)));
    }
    for (const auto& [kind, labels] : root.items()) {
        const std::string at = PointerStep(kind);
        // Ticks off each kind as it is met, so what remains in the set at the end was not in the
        // file. A kind whose labels turn out to be no object is ticked off too and is not reported
        // as missing as well.
        if (kinds.erase(kind) == 0) {
            findings.push_back(document.Locate(at) + at + ": \"" + kind + "\" is no device kind");
        }
        if (!labels.is_object()) {
            findings.push_back(document.Locate(at) + at + ": the labels are no object");
            continue;
        }
        for (const auto& [key, label] : labels.items()) {
            if (!label.is_string()) {
                findings.push_back(document.Locate(at + PointerStep(key)) + at + PointerStep(key) +
                                   ": the label is no text");
            }
        }
    }
    // Missing kinds come in alphabetical order, as the set sorts them, and carry only the file
    // name because they have no place in the file.
    for (const std::string& missing : kinds) {
        findings.push_back(file + ": no labels for the device kind " + missing);
    }
    return findings;
}

}  // namespace testkit
