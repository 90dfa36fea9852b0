// The hidden entrance: the entrance with the unit invisible and unhittable until it performs.
#include "game/characters/ai/HiddenEntranceBehaviour.h"

#include <utility>

#include "engine/physics/Collider2D.h"
#include "engine/render/Renderer.h"
#include "game/characters/Character.h"
#include "game/characters/Vitals.h"

namespace game {

// Adds invisibility to the entrance by wrapping its start, stop and animation hook around one
// switch, `SetVisible`. The script itself stays with the base class, which calls the hook one tick
// after an animation step is played.
HiddenEntranceBehaviour::HiddenEntranceBehaviour(engine::Ref<engine::GameObject> unit,
                                                 std::string settingsName)
    : EntranceBehaviour(std::move(unit), std::move(settingsName)) {}

void HiddenEntranceBehaviour::Start() {
    // Hiding comes second, so it has the last word on the character component, also when the entry
    // has no hidden start.
    EntranceBehaviour::Start();
    SetVisible(false);
}

void HiddenEntranceBehaviour::Stop() {
    // The base `Stop` does not restore renderer, vitals or their collider, so they are switched on
    // here.
    SetVisible(true);
    EntranceBehaviour::Stop();
}

void HiddenEntranceBehaviour::OnAnimationStepStarted() {
    SetVisible(true);
}

void HiddenEntranceBehaviour::SetVisible(bool visible) {
    Character& character = GetCharacter();
    engine::CheckNotNull(character.bodyObject, "Character.bodyObject");
    const engine::Ref<engine::Renderer> renderer = character.bodyObject->GetComponent<engine::Renderer>();
    engine::CheckNotNull(renderer, "Renderer");
    renderer->set_enabled(visible);
    character.SetComponentEnabled(visible);
    const engine::Ref<Vitals> vitals = owner->GetComponentInChildren<Vitals>();
    engine::CheckNotNull(vitals, "Vitals");
    vitals->set_enabled(visible);
    const engine::Ref<engine::Collider2D> collider = vitals->GetComponent<engine::Collider2D>();
    engine::CheckNotNull(collider, "Collider2D");
    collider->set_enabled(visible);
}

}  // namespace game
