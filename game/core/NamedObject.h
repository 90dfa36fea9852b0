// NamedObject: one entry of an inspector-edited table of named objects.
#pragma once

#include <string>

#include "engine/object/Object.h"
#include "engine/object/Reflector.h"

namespace game {

/// A name and the engine object it stands for (a prefab in most tables).
struct NamedObject {
    static constexpr const char* kRecordName = "NamedObject";

    std::string name;
    engine::Ref<engine::Object> value;

    static void Reflect(engine::Reflector<NamedObject>& v) {
        v.field("name", &NamedObject::name).field("value", &NamedObject::value);
    }
};

}  // namespace game
