// Registration of the scene module's loaders.
#include "engine/scene/SceneTypes.h"

#include "engine/scene/AssetDatabase.h"
#include "engine/scene/ObjectTreeReader.h"

namespace engine {

void RegisterSceneTypes() {
    AssetDatabase::RegisterLoader("prefab", &ObjectTreeReader::ReadPrefab);
}

}  // namespace engine
