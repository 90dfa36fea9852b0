// AssetDatabase: content files loaded by path under the content folder, cached, with named sub-assets.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/object/Object.h"
#include "engine/object/Scene.h"

namespace engine {

class ContentDocument;

/// What a loader makes of one file: its main object and the named sub-assets inside it (sprites of a
/// sheet, clips of a library ...).
struct LoadedAsset {
    Ref<Object> main;
    std::vector<std::pair<std::string, Ref<Object>>> subAssets;
};

/// Builds the asset of one parsed file (`path` is its content path). Raises `ContentError` for a fault
/// of the file; objects it made before failing are its own to destroy. A loader that may be referred
/// to by files it loads in turn calls `AssetDatabase::Publish` once its main object exists.
using AssetLoader = std::function<LoadedAsset(const ContentDocument& document, const std::string& path)>;

/// Process-wide, main thread only. Files are parsed strictly and handed to the loader registered for
/// their format kind (modules register theirs in their registration function). A load that fails
/// leaves nothing cached: the assets it brought in are destroyed again.
class AssetDatabase {
public:
    /// The content folder paths are resolved against ("" until set: every load fails).
    static void set_contentRoot(std::string value);
    static const std::string& get_contentRoot() noexcept;

    /// Registers the loader for files whose "format" kind is `kind`, replacing an earlier one (an empty
    /// loader removes it).
    static void RegisterLoader(std::string kind, AssetLoader loader);
    static bool HasLoader(std::string_view kind) noexcept;

    /// The asset at `path` (or its sub-asset `name`) as a T; on any fault one error line naming the path
    /// and the reason, and null.
    template <typename T>
    static Ref<T> Load(std::string_view path, std::string_view name = {}) {
        return Load(path, name, T::StaticType()).template As<T>();
    }
    static Ref<Object> Load(std::string_view path, std::string_view name, const TypeInfo& type);

    /// The same for loaders and readers: raises `ContentError` for a fault inside the file (or a file it
    /// loads, an unknown format kind included), `ArgumentError` for a path that is not a relative path
    /// under the content folder, `KeyNotFoundError` for a missing file, an unknown sub-asset or a scene
    /// file, `InvalidCastError` for an asset that is not a `type` (a prefab asked for a component type
    /// gives its root's first such component), `InvalidOperationError` for a path that is being loaded
    /// and not yet published (a cycle), `IOError` for an unreadable file; the messages name the path.
    static Ref<Object> LoadOrThrow(std::string_view path, std::string_view name, const TypeInfo& type);

    /// Called by a loader while loading `path`: references to `path` made from here on (by files it
    /// loads) resolve to `main`.
    static void Publish(const std::string& path, Ref<Object> main);
    /// True while `path` is being loaded and has not been published.
    static bool IsLoading(std::string_view path) noexcept;
    /// The paths being loaded, outermost first.
    static std::vector<std::string> GetLoadChain();

    /// The content path and sub-asset name ("" for a main asset) of a loaded asset object; false for an
    /// object that is no asset.
    static bool TryGetPath(const Object& object, std::string& path, std::string& name);

    /// The dormant scene holding prefab assets (nothing in it wakes).
    static Scene GetAssetScene();

    /// True for a relative path of plain names ("prefabs/units/grunt.prefab.json"): not empty, no
    /// leading or doubled "/", no "." or ".." step, no backslash.
    static bool IsValidPath(std::string_view path) noexcept;
    /// `path` under the content folder.
    static std::string FullPath(std::string_view path);

    /// Marks the start of a build that may bring in assets; `Rollback` destroys and forgets every asset
    /// cached since. Scene builds use it so a failed scene leaves no new assets behind.
    class Transaction {
    public:
        Transaction() noexcept;
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        /// Keeps what was loaded (the destructor rolls back otherwise).
        void Commit() noexcept { committed_ = true; }

    private:
        size_t mark_;
        bool committed_ = false;
    };

    /// Destroys every cached asset and forgets the content folder; loaders stay registered.
    static void Reset();
};

}  // namespace engine
