// The UI's frame-loop hooks.
#include "engine/ui/UiPhase.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"

namespace engine {

// Hooks layout, input and overlay drawing into the player's frame loop. One hook's name stands for
// all three in the repeat check, so they must be added together. The orders -1 and 1 put layout
// and overlays on either side of the render phase's default work.
void UiPhase::Install(Player& player) {
    if (player.HasPhaseHook("UiPhase::UiInput")) {
        return;
    }
    player.AddPhaseHook(FramePhase::UiInput, "UiPhase::UiInput", [] { RunUiInput(); });
    player.AddPhaseHook(
        FramePhase::Render, "UiPhase::Layout", [] { Canvas::ForceUpdateCanvases(); }, -1);
    player.AddPhaseHook(
        FramePhase::Render, "UiPhase::Overlays", [] { Canvas::DrawOverlays(); }, 1);
}

void UiPhase::RunUiInput() {
    // Laid out first, so events meet up-to-date rectangles.
    Canvas::ForceUpdateCanvases();
    if (const Ref<EventSystem> system = EventSystem::get_current();
        system && system->get_isActiveAndEnabled()) {
        system->Process();
    }
    // Canvas groups and selections change states without telling the selectables.
    for (const Ref<Selectable>& selectable : Selectable::get_allSelectables()) {
        if (selectable) {
            selectable->RefreshState();
        }
    }
}

}  // namespace engine
