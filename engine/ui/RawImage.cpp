// RawImage geometry.
#include "engine/ui/RawImage.h"

#include "engine/object/Reflector.h"
#include "engine/render/Texture.h"

namespace engine {

// Holds a texture and the part of it to show, marks the graphic dirty whenever either is set, and
// builds the mesh as one quad mapping that part over the transform's rectangle.
void RawImage::Reflect(Reflector<RawImage>& v) {
    v.field("texture", &RawImage::texture_).field("uvRect", &RawImage::uvRect_);
}

void RawImage::set_texture(Ref<Texture> value) {
    texture_ = value;
    SetAllDirty();
}

void RawImage::set_uvRect(const Rect& value) {
    uvRect_ = value;
    SetAllDirty();
}

void RawImage::OnPopulateMesh(VertexHelper& mesh) {
    const Rect r = get_rectTransform()->get_rect();
    mesh.AddRect(r.get_min(), r.get_max(), uvRect_.get_min(), uvRect_.get_max(), get_color());
}

}  // namespace engine
