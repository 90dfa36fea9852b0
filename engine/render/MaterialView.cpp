// Property lookups through the draw's overrides.
#include "engine/render/MaterialView.h"

#include "engine/render/Material.h"
#include "engine/render/PropertySheet.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

// The draw's value, else the block's, else null.
template <typename Find>
auto FindOverride(const PropertySheet* draw, const PropertySheet* block, Find find) -> decltype(find(*draw)) {
    // The array order is the priority: a value on the draw's sheet hides one of the same name on
    // the block, and a null sheet is passed over.
    for (const PropertySheet* sheet : {draw, block}) {
        if (sheet != nullptr) {
            if (const auto* value = find(*sheet)) {
                return value;
            }
        }
    }
    return nullptr;
}

}  // namespace

// The lookup tests the pointer, not the number, so an override of 0 still counts: a block value of
// 0 over a material value of 1 gives 0.
float MaterialView::GetFloat(std::string_view name) const {
    const float* value =
        FindOverride(draw_, block_, [&](const PropertySheet& s) { return s.FindFloat(name); });
    return value != nullptr ? *value : material_.GetFloat(name);
}

Color MaterialView::GetColor(std::string_view name) const {
    const Color* value =
        FindOverride(draw_, block_, [&](const PropertySheet& s) { return s.FindColor(name); });
    return value != nullptr ? *value : material_.GetColor(name);
}

Vector4 MaterialView::GetVector(std::string_view name) const {
    const Vector4* value =
        FindOverride(draw_, block_, [&](const PropertySheet& s) { return s.FindVector(name); });
    return value != nullptr ? *value : material_.GetVector(name);
}

// An override that holds an empty reference is still found, so it hides the material's texture and
// `Sample` then gives white.
Ref<Texture> MaterialView::GetTexture(std::string_view name) const {
    const Ref<Texture>* value =
        FindOverride(draw_, block_, [&](const PropertySheet& s) { return s.FindTexture(name); });
    return value != nullptr ? *value : material_.GetTexture(name);
}

Color MaterialView::Sample(std::string_view name, Vector2 uv) const {
    Texture* texture = GetTexture(name).Get();
    return texture != nullptr ? texture->Sample(uv) : Color::white;
}

// Property sheets hold values but no keywords, so neither the draw nor the block can change this
// answer.
bool MaterialView::IsKeywordEnabled(std::string_view keyword) const {
    return material_.IsKeywordEnabled(keyword);
}

}  // namespace engine
