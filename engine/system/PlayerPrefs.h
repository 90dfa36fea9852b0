// The engine's preference store: named strings, ints and floats in prefs.json of the persistent folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

/// Process-wide named values, kept in `prefs.json` of a folder (the persistent-data folder unless
/// `Open` chose another). Every set or delete rewrites the whole file atomically, so `Save` has nothing
/// left to do. A missing or empty file opens an empty store; an unreadable one opens empty too, is kept
/// aside as `prefs.json.bad` (a later one as `prefs.json.bad.2`, and so on up to `kKeptBadStores`, the
/// newest then replacing the last) and logs one warning. Each name holds one value of one type; a
/// getter of another type gives its default. Main thread only.
class PlayerPrefs {
public:
    /// The file name of the store inside its folder.
    static constexpr std::string_view kFileName = "prefs.json";
    /// How many unreadable stores are kept aside.
    static constexpr int32_t kKeptBadStores = 10;

    /// Opens the store in `folder`, replacing the one in use (and reading what an earlier store there
    /// wrote). Without a call, the first use opens the persistent-data folder.
    static void Open(const std::string& folder);
    /// Opens the store in `Application::get_persistentDataPath()` (its errors propagate).
    static void Open();

    /// The string under `key`, or `defaultValue` when there is none.
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    /// Stores a string. Raises `PlayerPrefsError` when the file cannot be written (the store keeps its
    /// old value then).
    static void SetString(std::string_view key, std::string_view value);
    /// The int under `key`, or `defaultValue`.
    static int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
    /// Stores an int; failures as `SetString`.
    static void SetInt(std::string_view key, int32_t value);
    /// The float under `key`, or `defaultValue`.
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    /// Stores a float: every value reads back exactly (negative zero as zero, any NaN as NaN); failures
    /// as `SetString`.
    static void SetFloat(std::string_view key, float value);
    /// Whether `key` holds a value of any type.
    static bool HasKey(std::string_view key);
    /// Removes `key` (nothing when absent); failures as `SetString`.
    static void DeleteKey(std::string_view key);
    /// Removes every key; failures as `SetString`.
    static void DeleteAll();
    /// Nothing: every change is already on disk.
    static void Save();
};

}  // namespace engine
