// ContentWalker: walks the objects, components and serialized values of a scene or prefab file as
// written, each with its JSON pointer, so content rules can name the place of what they find.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/object/FieldInfo.h"
#include "engine/object/TypeInfo.h"
#include "engine/scene/ContentDocument.h"

namespace testkit {

/// An object of the file: a plain one or a prefab instance.
struct ObjectSite {
    std::string pointer;
    const engine::ContentDocument::Json* json = nullptr;
    /// The prefab an instance expands (empty for plain objects).
    std::string prefab;
    /// The object's layer as written ("" when it keeps its own or the default).
    std::string layerName;
    /// Every component the object ends up with, the transform first: its own, or the prefab root's
    /// followed by the added ones.
    std::vector<const engine::TypeInfo*> componentTypes;
};

/// A component written in the file (in "components" or "addComponents").
struct ComponentSite {
    const ObjectSite* object = nullptr;
    std::string pointer;
    const engine::TypeInfo* type = nullptr;
    const engine::ContentDocument::Json* json = nullptr;
};

/// One serialized value written in the file: a field's value, a list element or a record's member, or a
/// prefab instance's override. In a controller file it belongs to a state behaviour: `object` is null
/// and `component` is the behaviour's type.
struct ValueSite {
    const ObjectSite* object = nullptr;
    std::string pointer;
    const engine::TypeInfo* component = nullptr;
    /// The nearest named field (a list element's list, a record member itself).
    const engine::FieldInfo* field = nullptr;
    const engine::FieldType* type = nullptr;
    const engine::ContentDocument::Json* json = nullptr;
};

/// Calls the visitors in file order, parents before children, each component before its values. What
/// does not parse as the loaders expect is skipped (the load rule reports it). Prefab instances load
/// their prefab through the asset database, so the project must be applied.
class ContentWalker {
public:
    std::function<void(const ObjectSite&)> onObject;
    std::function<void(const ComponentSite&)> onComponent;
    std::function<void(const ValueSite&)> onValue;

    /// Walks `document`: the objects of a "scene" or "prefab" file, the state behaviours' values of a
    /// "controller" file (values only); other kinds visit nothing.
    void Walk(const engine::ContentDocument& document) const;

private:
    void WalkObject(const engine::ContentDocument::Json& json, const std::string& pointer) const;
    void WalkValue(const ValueSite& site) const;
    void WalkBehaviours(const engine::ContentDocument::Json& root) const;
};

}  // namespace testkit
