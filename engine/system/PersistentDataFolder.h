// The persistent-data folder: where preferences, save slots and the user's bindings are kept.
#pragma once

#include <string>
#include <string_view>

namespace engine {

/// Where the program keeps what it writes. The host resolves it once at start-up and sets it; tests set
/// a temporary folder.
class PersistentDataFolder {
public:
    /// The folder for `product`: `override` when not empty (the --data-dir option), else the
    /// GAME_DATA_DIR environment variable when set and not empty, else `product` inside the user's XDG
    /// data folder ($XDG_DATA_HOME when absolute, else $HOME/.local/share). Creates nothing. Raises
    /// `ArgumentError` when `product` is not a plain folder name (empty, "." or "..", or holding a
    /// slash), and `InvalidOperationError` when no home folder is known.
    static std::string Resolve(std::string_view product, std::string_view override = {});

    /// The folder set by `set_path`; raises `InvalidOperationError` while none is set.
    static const std::string& get_path();
    /// Sets the folder (any path; it is created on first use by whoever writes into it).
    static void set_path(std::string value);
    /// Whether a folder has been set.
    static bool IsSet();
};

}  // namespace engine
