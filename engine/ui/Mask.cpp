// Mask: its serialized switch.
#include "engine/ui/Mask.h"

#include "engine/object/Reflector.h"

namespace engine {

void Mask::Reflect(Reflector<Mask>& v) {
    v.field("showMaskGraphic", &Mask::showMaskGraphic_);
}

}  // namespace engine
