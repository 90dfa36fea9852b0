// The UI's frame-loop hooks.
#include "engine/ui/UiPhase.h"

#include "engine/ui/Canvas.h"

namespace engine {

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
    Canvas::ForceUpdateCanvases();
}

}  // namespace engine
