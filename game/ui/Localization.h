// Localization: the interface language; here, choosing it and storing the choice.
#pragma once

#include <cstdint>

#include "engine/base/EnumTable.h"
#include "engine/object/MonoBehaviour.h"

namespace game {

/// The interface languages. The member names are frozen: the language tables' file names and the stored
/// language preference hold them.
ENUM_TABLE(GameLanguage, (English, 0), (ChineseSimplified, 1), (ChineseTraditional, 2), (Japanese, 3))

/// A component of the main scene; `Instance` is set when it wakes. Main thread only.
class Localization : public engine::MonoBehaviour {
    ENGINE_TYPE(Localization, engine::MonoBehaviour, "Ui.Localization")

public:
    static engine::Ref<Localization> Instance;
    /// The language no table belongs to, held until the component wakes.
    static constexpr int32_t kNoLanguage = 4;
    /// The message (no arguments) a language change broadcasts to the scene.
    static constexpr const char* kLanguageChangedMessage = "OnLanguageChanged";

    /// The current language (a `GameLanguage` value).
    int32_t Language = kNoLanguage;

    static void Reflect(engine::Reflector<Localization>& v);

    /// Publishes the instance and picks the language of the system: simplified Chinese for Chinese and
    /// simplified Chinese, traditional Chinese for traditional Chinese, English for every other.
    void Awake() override;

    /// Nothing when `language` is the current one; otherwise `StoreLanguage`.
    void SetLanguage(int32_t language);
    /// Makes `language` current and has the save manager store it (its instance is needed).
    void StoreLanguage(int32_t language);
};

}  // namespace game
