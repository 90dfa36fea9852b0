// The preference file: a key-ordered JSON object of typed texts, rewritten whole on every change.
#include "engine/system/PlayerPrefs.h"

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <variant>

#include "engine/base/Directory.h"
#include "engine/base/Exception.h"
#include "engine/base/File.h"
#include "engine/base/Log.h"
#include "engine/base/NumberText.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/base/Text.h"
#include "engine/system/Application.h"

namespace engine {

namespace {

// Keeps preferences in memory as typed values and mirrors them in one JSON file marked with this
// format name, which Parse requires. Reads go through Find, which opens the store on first use.
// Changes go through Commit, which edits a copy, writes the whole file and only then replaces the
// entries in memory. A file that can't be read is moved aside if possible, and the store starts
// empty.
constexpr std::string_view kFormat = "prefs/1";

using Value = std::variant<std::string, int32_t, float>;
using Entries = std::map<std::string, Value, OrdinalLessCompare>;

// An absent `folder` means not opened yet; a present one with no entries is a valid, empty store.
struct Store {
    std::optional<std::string> folder;
    Entries entries;
};

Store& TheStore() {
    static Store store;
    return store;
}

std::string FilePath(const std::string& folder) {
    return folder + "/" + std::string(PlayerPrefs::kFileName);
}

// The short form when it reads back as the same float, else nine significant digits, which always do.
std::string FloatText(float value) {
    std::string text = NumberText::FormatG7(value);
    float back = 0.0f;
    // The second test accepts NaN, which never equals itself. 0.1f passes as "0.1"; 16777216
    // shortened to seven digits reads back as 16777220, so it takes the nine-digit form.
    if (NumberText::TryParseFloat(text, back) && (back == value || (back != back && value != value))) {
        return text;
    }
    return NumberText::FormatGeneral(value, 9);
}

std::string Serialize(const Entries& entries) {
    // ordered_json keeps insertion order, so the file follows the map's key order. Numbers are
    // stored as text, with "type" telling Parse how to read them.
    nlohmann::ordered_json items = nlohmann::ordered_json::object();
    for (const auto& [key, value] : entries) {
        nlohmann::ordered_json item = nlohmann::ordered_json::object();
        if (const auto* text = std::get_if<std::string>(&value)) {
            item["type"] = "string";
            item["value"] = *text;
        } else if (const auto* number = std::get_if<int32_t>(&value)) {
            item["type"] = "int";
            item["value"] = NumberText::Format(*number);
        } else {
            item["type"] = "float";
            item["value"] = FloatText(std::get<float>(value));
        }
        items[key] = std::move(item);
    }
    nlohmann::ordered_json root = nlohmann::ordered_json::object();
    root["format"] = kFormat;
    root["entries"] = std::move(items);
    // The replace handler substitutes invalid UTF-8 in a key or text; the default one would throw
    // and make the write fail.
    return root.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

// The entries of a store file; raises FormatError (or what the JSON reader raises) when it is not one.
Entries Parse(const std::string& fileText) {
    const nlohmann::json root = nlohmann::json::parse(fileText);
    // The order matters: value() throws on anything but an object, and [] on a const object needs
    // the key to exist, so contains() comes before it.
    if (!root.is_object() || root.value("format", "") != kFormat || !root.contains("entries") ||
        !root["entries"].is_object()) {
        throw FormatError("not a " + std::string(kFormat) + " store");
    }
    Entries entries;
    for (const auto& [key, item] : root["entries"].items()) {
        if (!item.is_object() || !item.contains("type") || !item["type"].is_string() ||
            !item.contains("value") || !item["value"].is_string()) {
            throw FormatError("entry \"" + key + "\" is not a typed value");
        }
        const std::string type = item["type"].get<std::string>();
        const std::string text = item["value"].get<std::string>();
        if (type == "string") {
            entries[key] = text;
        } else if (type == "int") {
            entries[key] = NumberText::ParseInt32(text);
        } else if (type == "float") {
            entries[key] = NumberText::ParseFloat(text);
        } else {
            throw FormatError("entry \"" + key + "\" has the unknown type \"" + type + "\"");
        }
    }
    return entries;
}

void Load(Store& store, const std::string& folder) {
    StaticsRegistry::Register("engine.PlayerPrefs", [] { TheStore() = Store{}; });
    // Set before the file is read, so a store that turns out unreadable still counts as open and
    // isn't loaded again by each getter.
    store.folder = folder;
    store.entries.clear();
    const std::string path = FilePath(folder);
    // Comes before the existence check, so leftovers are removed even when there is no store file.
    File::RemoveStaleTemporaries(path);
    if (!File::Exists(path)) {
        return;
    }
    try {
        const std::vector<uint8_t> bytes = File::ReadAllBytes(path);
        // A file of zero bytes counts as an empty store; the JSON reader would reject it and have
        // it moved aside.
        if (bytes.empty()) {
            return;
        }
        store.entries = Parse(DecodeText(std::span<const uint8_t>(bytes)));
    } catch (const std::exception& e) {
        store.entries.clear();
        std::string kept;
        // A failed move only changes the warning's wording, so opening still succeeds. The file
        // then stays in place until the next successful write replaces it.
        try {
            kept = "kept as \"" + File::MoveAside(path, PlayerPrefs::kKeptBadStores) + "\"";
        } catch (const IOError& moveError) {
            kept = std::string("it could not be moved aside (") + moveError.what() + ")";
        }
        Log::Write(LogType::Warning,
                   "PlayerPrefs::Open: the store \"" + path + "\" is unreadable (" + e.what() + "); " + kept +
                       "; starting empty",
                   "");
    }
}

Store& OpenStore() {
    Store& store = TheStore();
    if (!store.folder) {
        // If the path can't be obtained this raises before `folder` is set, so the next call tries
        // again.
        Load(store, Application::get_persistentDataPath());
    }
    return store;
}

// The pointer leads into the live map and holds only until the next load or change; the getters
// copy the value at once.
const Value* Find(std::string_view key) {
    const Entries& entries = OpenStore().entries;
    const auto it = entries.find(key);
    return it == entries.end() ? nullptr : &it->second;
}

// Applies `change` to a copy of the entries, writes the copy and keeps it only when the write succeeded.
template <typename Change>
void Commit(const char* method, Change change) {
    Store& store = OpenStore();
    Entries next = store.entries;
    change(next);
    const std::string path = FilePath(*store.folder);
    try {
        // The folder may have vanished since the store was opened, so it is checked on each write.
        if (!Directory::Exists(*store.folder)) {
            Directory::CreateDirectory(*store.folder);
        }
        File::WriteAllText(path, Serialize(next));
    } catch (const std::exception& e) {
        throw PlayerPrefsError(std::string("PlayerPrefs::") + method + ": cannot write \"" + path +
                               "\": " + e.what());
    }
    store.entries = std::move(next);
}

void Put(const char* method, std::string_view key, Value value) {
    // Replaces the value along with its type: after SetInt("a", 1) and SetFloat("a", 2),
    // GetInt("a") returns its default.
    Commit(method, [&](Entries& entries) { entries.insert_or_assign(std::string(key), std::move(value)); });
}

}  // namespace

void PlayerPrefs::Open(const std::string& folder) {
    // Loads even if a store is already open, replacing the entries in memory with those of
    // `folder`.
    Load(TheStore(), folder);
}

void PlayerPrefs::Open() {
    Load(TheStore(), Application::get_persistentDataPath());
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    const Value* value = Find(key);
    // get_if gives null for another type, so a number stored under the key yields the default and
    // isn't converted to text.
    const auto* text = value == nullptr ? nullptr : std::get_if<std::string>(value);
    return text == nullptr ? std::string(defaultValue) : *text;
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    Put("SetString", key, std::string(value));
}

int32_t PlayerPrefs::GetInt(std::string_view key, int32_t defaultValue) {
    const Value* value = Find(key);
    const auto* number = value == nullptr ? nullptr : std::get_if<int32_t>(value);
    return number == nullptr ? defaultValue : *number;
}

void PlayerPrefs::SetInt(std::string_view key, int32_t value) {
    Put("SetInt", key, value);
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    const Value* value = Find(key);
    const auto* number = value == nullptr ? nullptr : std::get_if<float>(value);
    return number == nullptr ? defaultValue : *number;
}

void PlayerPrefs::SetFloat(std::string_view key, float value) {
    Put("SetFloat", key, value);
}

bool PlayerPrefs::HasKey(std::string_view key) {
    return Find(key) != nullptr;
}

void PlayerPrefs::DeleteKey(std::string_view key) {
    // Avoids rewriting the file for a missing key, and ensures that find below doesn't return
    // end(), which erase must not be given.
    if (!HasKey(key)) {
        return;
    }
    Commit("DeleteKey", [&](Entries& entries) { entries.erase(entries.find(key)); });
}

void PlayerPrefs::DeleteAll() {
    // Leaves a file with an empty entry list; the file itself is not deleted.
    Commit("DeleteAll", [](Entries& entries) { entries.clear(); });
}

// Has nothing to do, because each change is already written when its call returns.
void PlayerPrefs::Save() {}

}  // namespace engine
