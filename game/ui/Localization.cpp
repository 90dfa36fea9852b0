// Choosing the interface language and storing the choice.
#include "game/ui/Localization.h"

#include "engine/system/Application.h"
#include "engine/system/SystemLanguage.h"
#include "game/core/SceneInstance.h"
#include "game/data/SaveManager.h"

namespace game {

// Holds the current interface language. Awake picks it from the system language and writes the
// field directly, so that choice is not stored. SetLanguage drops repeats and hands real changes
// to StoreLanguage, which updates the field and then the save manager.
engine::Ref<Localization> Localization::Instance;

void Localization::Reflect(engine::Reflector<Localization>& v) {
    v.runtimeField("Language", &Localization::Language);
}

void Localization::Awake() {
    PublishInstance(Instance, this, "game.Localization");
    switch (engine::Application::get_systemLanguage()) {
        case engine::SystemLanguage::Chinese:
        case engine::SystemLanguage::ChineseSimplified:
            Language = static_cast<int32_t>(GameLanguage::ChineseSimplified);
            break;
        case engine::SystemLanguage::ChineseTraditional:
            Language = static_cast<int32_t>(GameLanguage::ChineseTraditional);
            break;
        default:
            // A Japanese system lands here too and starts in English.
            Language = static_cast<int32_t>(GameLanguage::English);
            break;
    }
}

void Localization::SetLanguage(int32_t language) {
    // Before Awake the field holds kNoLanguage, 4, so each GameLanguage value counts as a change.
    if (language == Language) {
        return;
    }
    StoreLanguage(language);
}

void Localization::StoreLanguage(int32_t language) {
    Language = language;
    SaveManager::Instance->set_Language(static_cast<GameLanguage>(language));
}

}  // namespace game
