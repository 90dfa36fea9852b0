// Object: the base of every engine object (game objects, components, assets), reached through Ref<T>.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/object/BlockPool.h"
#include "engine/object/ObjectId.h"
#include "engine/object/ObjectTable.h"
#include "engine/object/Ref.h"
#include "engine/object/Reflector.h"
#include "engine/object/TypeInfo.h"

namespace engine {

class Transform;

/// Editor and persistence flags; `DontSaveInBuild` roots survive their scene's unload.
enum class HideFlags : int32_t {
    None = 0,
    HideInHierarchy = 1,
    HideInInspector = 2,
    DontSaveInEditor = 4,
    NotEditable = 8,
    DontSaveInBuild = 16,
    DontUnloadUnusedAsset = 32,
    DontSave = 52,
    HideAndDontSave = 61,
};

constexpr HideFlags operator|(HideFlags a, HideFlags b) noexcept {
    return static_cast<HideFlags>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr HideFlags operator&(HideFlags a, HideFlags b) noexcept {
    return static_cast<HideFlags>(static_cast<int32_t>(a) & static_cast<int32_t>(b));
}
/// True when every bit of `flag` is set in `flags`.
constexpr bool HasFlag(HideFlags flags, HideFlags flag) noexcept {
    return (flags & flag) == flag;
}

/// The root of the engine's classes. Instances live in the object table; make them with `NewObject`,
/// `GameObject::Create` or `AddComponent`, never on the stack.
class Object {
public:
    using ThisType = Object;
    static const TypeInfo& StaticType() {
        static const TypeInfo info(TypeTag<Object, void>{}, "Object", "Engine.Object");
        return info;
    }
    /// The object's registered type (never `typeid`).
    virtual const TypeInfo& GetType() const { return StaticType(); }

    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// Objects live in the block pool: those made together lie together, and a free is a list push.
    static void* operator new(size_t bytes) { return BlockPool::Allocate(bytes); }
    static void operator delete(void* block, size_t bytes) noexcept { BlockPool::Free(block, bytes); }
    static void* operator new(size_t bytes, std::align_val_t alignment) {
        return ::operator new(bytes, alignment);
    }
    static void operator delete(void* block, size_t, std::align_val_t alignment) noexcept {
        ::operator delete(block, alignment);
    }

    /// The object's name (a component's name is its game object's).
    virtual const std::string& get_name() const { return name_; }
    virtual void set_name(std::string value) { name_ = std::move(value); }
    /// Unique, increasing from 1 in creation order, never reused.
    int32_t GetInstanceID() const noexcept { return instanceId_; }
    HideFlags get_hideFlags() const noexcept { return hideFlags_; }
    void set_hideFlags(HideFlags value) noexcept { hideFlags_ = value; }
    /// The handle id; none until the object is in the table.
    ObjectId GetObjectId() const noexcept { return id_; }

    /// Called after one of the object's serialized fields was written in place from outside its class
    /// (animated properties); a class that caches what its fields give drops the cache here.
    virtual void OnFieldWritten() noexcept {}

    /// Marks `object` for the destroy phase after `seconds` of scaled time (0: this frame's phase); null
    /// or dead objects are ignored. The object stays readable until then.
    static void Destroy(Ref<Object> object, float seconds = 0.0f);
    /// Destroys `object` at once (callbacks run now; handles die now; memory goes at the frame's end).
    static void DestroyImmediate(Ref<Object> object);
    /// Moves a root game object (or a component's root object) to the scene kept across loads.
    static void DontDestroyOnLoad(Ref<Object> object);

    /// A copy of `original`: a game object with its subtree, a component's whole game object (the copy's
    /// matching component is returned), or another object. Serialized fields are copied deeply, references
    /// into the copied tree go to the copy, others stay; the root is named after the original plus
    /// `kCloneSuffix`, and is the last root of the active scene at the original's world pose. An active
    /// copy is awake and enabled before this returns. A null or dead original raises `ArgumentError`.
    /// The scene module (engine_scene) defines the copy.
    template <typename T>
    static Ref<T> Instantiate(const Ref<T>& original) {
        return InstantiateObject(original, nullptr, false, nullptr, nullptr).template Cast<T>();
    }
    /// The same under `parent` (null: a root): with `worldPositionStays` the original's world pose, else
    /// its local pose relative to `parent`.
    template <typename T>
    static Ref<T> Instantiate(const Ref<T>& original, Ref<Transform> parent,
                              bool worldPositionStays = false) {
        return InstantiateObject(original, parent, worldPositionStays, nullptr, nullptr).template Cast<T>();
    }
    /// The same at world `position` and `rotation`, optionally under `parent`.
    template <typename T>
    static Ref<T> Instantiate(const Ref<T>& original, const Vector3& position, const Quaternion& rotation,
                              Ref<Transform> parent = nullptr) {
        return InstantiateObject(original, parent, true, &position, &rotation).template Cast<T>();
    }
    /// What `Instantiate` appends to the copied root's name.
    static constexpr const char* kCloneSuffix = "(Clone)";

protected:
    Object() = default;

private:
    friend class ObjectTable;

    /// Behind every `Instantiate` overload (null `position`: the pose follows `worldPositionStays`).
    static Ref<Object> InstantiateObject(const Ref<Object>& original, const Ref<Transform>& parent,
                                         bool worldPositionStays, const Vector3* position,
                                         const Quaternion* rotation);

    // Packed into 56 bytes, so the subclasses' first fields share the last line. What a destroy and the
    // destructor read first (table id, the name's buffer pointer) lies right after the vtable pointer.
    ObjectId id_;
    std::string name_;
    int32_t instanceId_ = 0;
    HideFlags hideFlags_ = HideFlags::None;
};

template <typename T>
ObjectId Ref<T>::IdOf(T* object) noexcept {
    return static_cast<const Object*>(object)->GetObjectId();
}

/// Makes a T (an asset or other non-component object) in the object table and returns its handle.
template <typename T, typename... Args>
Ref<T> NewObject(Args&&... args) {
    static_assert(std::is_base_of_v<Object, T>);
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    ObjectTable::Add(std::move(owned));
    return Ref<T>(raw);
}

}  // namespace engine
