// The text setter of a spawned interface object.
#include "game/core/UiTextSetter.h"

#include "engine/base/Exception.h"
#include "engine/ui/Text.h"

namespace game {

void UiTextSetter::Reflect(engine::Reflector<UiTextSetter>& v) {
    v.method("SetText", &UiTextSetter::SetText);
}

void UiTextSetter::SetText(const std::string& value) {
    const engine::Ref<engine::Text> text = GetComponent<engine::Text>();
    engine::CheckNotNull(text, "Text");
    text->set_text(value);
}

}  // namespace game
