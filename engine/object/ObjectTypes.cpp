// Registration of the object module's types.
#include "engine/object/ObjectTypes.h"

#include "engine/object/MonoBehaviour.h"
#include "engine/object/Transform.h"
#include "engine/object/TypeRegistry.h"

namespace engine {

void RegisterObjectTypes() {
    TypeRegistry::Register<GameObject>();
    TypeRegistry::Register<Transform>();
    TypeRegistry::Register<MonoBehaviour>();
}

}  // namespace engine
