// The asset cache: strict parsing, loaders by format kind, sub-assets, and rollback of failed loads.
#include "engine/scene/AssetDatabase.h"

#include <map>

#include "engine/base/Exception.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/object/CallbackGuard.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/scene/ContentDocument.h"

namespace engine {
namespace {

// Loads content files on demand and keeps one cached asset per path. LoadOrThrow checks the path
// and has Fetch return the cached entry or run the loader registered for the file's format; it
// then picks the main object, a sub-asset or a component of the requested type. All functions
// share one State, in which added records cache insertions in order and loading holds the paths
// now being read. A Transaction remembers the length of added and evicts whatever came after it
// when a load fails, including assets pulled in along the way.
struct Entry {
    LoadedAsset asset;
    bool complete = false;
};

struct AssetName {
    std::string path;
    std::string name;
};

struct State {
    std::string root;
    std::map<std::string, AssetLoader, std::less<>> loaders;
    std::map<std::string, Entry, std::less<>> cache;
    // Reverse lookup from object id to path and name; Evict must clear it together with the cache,
    // or it would answer for destroyed objects.
    std::map<ObjectId, AssetName> names;
    std::vector<std::string> added;  // cache insertions in order, for rollback
    std::vector<std::string> loading;
    Scene assetScene;
};

State& TheState();

void Evict(const std::string& path) {
    State& state = TheState();
    const auto found = state.cache.find(path);
    // A path can be listed twice in added after a stale entry was reloaded, so the second eviction
    // finds nothing and must do no harm.
    if (found == state.cache.end()) {
        return;
    }
    // Taken out of the cache and the name table before anything is destroyed, so code run by the
    // destruction cannot find a half-destroyed asset.
    LoadedAsset asset = std::move(found->second.asset);
    state.cache.erase(found);
    std::vector<Ref<Object>> objects{asset.main};
    for (const auto& [name, object] : asset.subAssets) {
        objects.push_back(object);
    }
    for (const Ref<Object>& object : objects) {
        state.names.erase(object.get_id());
    }
    for (const Ref<Object>& object : objects) {
        Object::DestroyImmediate(object);
    }
}

void Remember(const std::string& path, const LoadedAsset& asset) {
    State& state = TheState();
    // An empty name marks the main object; sub-assets carry their own.
    state.names[asset.main.get_id()] = AssetName{path, ""};
    for (const auto& [name, object] : asset.subAssets) {
        state.names[object.get_id()] = AssetName{path, name};
    }
}

State& TheState() {
    static State state;
    static const bool registered = [] {
        StaticsRegistry::Register("engine.scene.assets", [] { AssetDatabase::Reset(); });
        return true;
    }();
    (void)registered;
    return state;
}

std::string Chain(const std::vector<std::string>& loading, std::string_view last) {
    std::string text;
    bool inCycle = false;
    for (const std::string& path : loading) {
        // Skips the paths that led to the cycle but are not part of it: with A, B, C loading and B
        // asked for again, the text is B -> C -> B.
        inCycle = inCycle || path == last;
        if (inCycle) {
            text += path + " -> ";
        }
    }
    return text + std::string(last);
}

// The loaded entry for `path`, loading it when needed.
const LoadedAsset& Fetch(const std::string& path) {
    State& state = TheState();
    // Checked before the cycle test, so a path published by its own loader resolves here while it
    // is still loading.
    auto cached = state.cache.find(path);
    if (cached != state.cache.end() && !cached->second.asset.main) {
        Evict(path);  // its objects went with a reset of the object world
        cached = state.cache.end();
    }
    if (cached != state.cache.end()) {
        return cached->second.asset;
    }
    // Reached only when the path has nothing in the cache, so there is no object to hand out and
    // loading again would recurse without end.
    for (const std::string& loading : state.loading) {
        if (loading == path) {
            throw InvalidOperationError("'" + path +
                                        "' is referred to while it loads: " + Chain(state.loading, path));
        }
    }
    if (state.root.empty()) {
        throw InvalidOperationError("no content folder is set to load '" + path + "' from");
    }
    ContentDocument document;
    try {
        document = ContentDocument::Read(AssetDatabase::FullPath(path), path);
    } catch (const FileNotFoundError&) {
        throw KeyNotFoundError("no file '" + path + "' in the content folder");
    }
    const std::string kind = document.PeekKind();
    // The format is diagnosed only after the lookup fails, from the outermost problem inwards: not
    // an object or no format, then a format that is not text, then an unknown one.
    const auto loader = state.loaders.find(kind);
    if (loader == state.loaders.end()) {
        if (kind == "scene") {
            throw KeyNotFoundError("'" + path + "' is a scene; nothing may refer to a scene file");
        }
        const ContentDocument::Json& root = document.get_root();
        if (!root.is_object() || !root.contains("format")) {
            document.Fail("", "expected an object with a \"format\"");
        }
        if (!root["format"].is_string()) {
            document.Fail("/format", "expected a format text, found " + DescribeJson(root["format"]));
        }
        document.Fail("/format", "unknown format '" + root["format"].get<std::string>() + "'");
    }
    // Opened before the loader runs so that its mark lies below every nested load. If A loads B
    // and then throws, B is evicted too, although B's own transaction was committed.
    AssetDatabase::Transaction transaction;
    state.loading.push_back(path);
    LoadedAsset asset;
    try {
        asset = loader->second(document, path);
    } catch (...) {
        // The path leaves the chain before the exception moves on; otherwise a later attempt would
        // be reported as a cycle.
        state.loading.pop_back();
        throw;
    }
    state.loading.pop_back();
    // The loader may have published the path already. That entry is then filled in, and added is
    // not given a second record.
    auto placed = state.cache.find(path);
    if (placed == state.cache.end()) {
        placed = state.cache.emplace(path, Entry{}).first;
        state.added.push_back(path);
    }
    placed->second.asset = std::move(asset);
    placed->second.complete = true;
    Remember(path, placed->second.asset);
    transaction.Commit();
    // The reference points into a map node, so it survives other insertions but not the eviction
    // of this path.
    return placed->second.asset;
}

}  // namespace

void AssetDatabase::set_contentRoot(std::string value) {
    TheState().root = std::move(value);
}

const std::string& AssetDatabase::get_contentRoot() noexcept {
    return TheState().root;
}

void AssetDatabase::RegisterLoader(std::string kind, AssetLoader loader) {
    // An empty loader unregisters the kind.
    if (!loader) {
        TheState().loaders.erase(kind);
        return;
    }
    TheState().loaders[std::move(kind)] = std::move(loader);
}

bool AssetDatabase::HasLoader(std::string_view kind) noexcept {
    const State& state = TheState();
    return state.loaders.find(kind) != state.loaders.end();
}

Ref<Object> AssetDatabase::Load(std::string_view path, std::string_view name, const TypeInfo& type) {
    try {
        return LoadOrThrow(path, name, type);
    } catch (const std::exception& error) {
        EngineLog(EngineLogKind::Error, "AssetDatabase::Load: '" + std::string(path) + "': " + error.what());
        return Ref<Object>();
    }
}

Ref<Object> AssetDatabase::LoadOrThrow(std::string_view path, std::string_view name, const TypeInfo& type) {
    const std::string key(path);
    if (!IsValidPath(key)) {
        throw ArgumentError("'" + key + "' is not a relative path under the content folder");
    }
    const LoadedAsset& asset = Fetch(key);
    Ref<Object> object = asset.main;
    if (!name.empty()) {
        object = Ref<Object>();
        for (const auto& [subName, subAsset] : asset.subAssets) {
            if (subName == name) {
                object = subAsset;
                break;
            }
        }
        if (!object) {
            throw KeyNotFoundError("'" + key + "' has no sub-asset '" + std::string(name) + "'");
        }
    }
    // Tested before the component lookup, so asking for a GameObject returns the object itself.
    if (object->GetType().IsA(type)) {
        return object;
    }
    // A request for a component type is answered from the GameObject found above, which lets
    // callers refer to a component by its file's path.
    if (auto* root = dynamic_cast<GameObject*>(object.Get());
        root != nullptr && type.IsA(Component::StaticType())) {
        const Ref<Component> component = root->GetComponent(type);
        if (!component) {
            throw InvalidCastError("'" + key + "' has no " + type.get_name() + " on its root '" +
                                   root->get_name() + "'");
        }
        return component;
    }
    throw InvalidCastError("'" + key + "' is a " + object->GetType().get_name() + ", not a " +
                           type.get_name());
}

// Lets a loader expose its main object before it has finished, so that files referring back to it
// can resolve. The first publication wins. The entry has no sub-assets until the load ends, so
// asking for one by name before then fails.
void AssetDatabase::Publish(const std::string& path, Ref<Object> main) {
    State& state = TheState();
    if (state.cache.find(path) != state.cache.end()) {
        return;
    }
    Entry entry;
    entry.asset.main = std::move(main);
    Remember(path, entry.asset);
    state.cache.emplace(path, std::move(entry));
    state.added.push_back(path);
}

bool AssetDatabase::IsLoading(std::string_view path) noexcept {
    const State& state = TheState();
    for (const std::string& loading : state.loading) {
        if (loading == path) {
            // False once the main object is published, even though the loader is still running,
            // because a reference can be satisfied from then on.
            return state.cache.find(path) == state.cache.end();
        }
    }
    return false;
}

std::vector<std::string> AssetDatabase::GetLoadChain() {
    return TheState().loading;
}

bool AssetDatabase::TryGetPath(const Object& object, std::string& path, std::string& name) {
    const State& state = TheState();
    const auto found = state.names.find(object.GetObjectId());
    // An object that did not come from the cache leaves path and name untouched.
    if (found == state.names.end()) {
        return false;
    }
    path = found->second.path;
    name = found->second.name;
    return true;
}

Scene AssetDatabase::GetAssetScene() {
    State& state = TheState();
    // Covers the first use, the time after a Reset, and a scene that has since stopped being
    // dormant.
    if (!SceneList::IsDormant(state.assetScene)) {
        state.assetScene = SceneList::CreateDormant("Assets");
    }
    return state.assetScene;
}

// Walks the path step by step and refuses empty, "." and ".." steps, so "/a", "a//b", "a/" and
// "a/../b" all fail. This also stops one file from being cached under spellings such as "a/b" and
// "a/./b".
bool AssetDatabase::IsValidPath(std::string_view path) noexcept {
    if (path.empty() || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos) {
        return false;
    }
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        const std::string_view step =
            path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        if (step.empty() || step == "." || step == "..") {
            return false;
        }
        if (slash == std::string_view::npos) {
            return true;
        }
        start = slash + 1;
    }
}

std::string AssetDatabase::FullPath(std::string_view path) {
    return TheState().root + "/" + std::string(path);
}

AssetDatabase::Transaction::Transaction() noexcept : mark_(TheState().added.size()) {}

AssetDatabase::Transaction::~Transaction() {
    if (committed_) {
        return;
    }
    State& state = TheState();
    // Newest first, back to the length at construction; entries from before the transaction stay.
    while (state.added.size() > mark_) {
        // Copied, because pop_back destroys the string that back refers to.
        const std::string path = state.added.back();
        state.added.pop_back();
        Evict(path);
    }
}

void AssetDatabase::Reset() {
    // Clears everything except the registered loaders, which stay usable afterwards; the content
    // root has to be set again before the next load.
    State& state = TheState();
    while (!state.added.empty()) {
        const std::string path = state.added.back();
        state.added.pop_back();
        Evict(path);
    }
    state.cache.clear();
    state.names.clear();
    state.loading.clear();
    state.root.clear();
    state.assetScene = Scene();
}

}  // namespace engine
