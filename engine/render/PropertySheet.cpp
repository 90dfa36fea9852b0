// Property value lookups.
#include "engine/render/PropertySheet.h"

namespace engine {
namespace {

// Looks values up by kind and name, giving a pointer into the map or null. The transparent
// comparison lets a `string_view` search without building a string.
template <typename Map>
const typename Map::mapped_type* FindIn(const Map& map, std::string_view name) {
    const auto found = map.find(name);
    return found == map.end() ? nullptr : &found->second;
}

}  // namespace

const float* PropertySheet::FindFloat(std::string_view name) const {
    return FindIn(floats_, name);
}
const Color* PropertySheet::FindColor(std::string_view name) const {
    return FindIn(colors_, name);
}
const Vector4* PropertySheet::FindVector(std::string_view name) const {
    return FindIn(vectors_, name);
}
const Ref<Texture>* PropertySheet::FindTexture(std::string_view name) const {
    return FindIn(textures_, name);
}

// Empties all four maps, so pointers obtained earlier from the Find methods become invalid.
void PropertySheet::Clear() noexcept {
    floats_.clear();
    colors_.clear();
    vectors_.clear();
    textures_.clear();
}

}  // namespace engine
