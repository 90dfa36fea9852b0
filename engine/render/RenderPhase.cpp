// The renderer's frame-loop hooks.
#include "engine/render/RenderPhase.h"

#include "engine/base/StaticsRegistry.h"
#include "engine/render/BackBuffer.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugOverlay.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/ScreenCapture.h"
#include "engine/runtime/Time.h"

namespace engine {
namespace {

// Registers three player hooks that drive the renderer through a frame: back buffer setup, camera
// drawing, then end-of-frame work. One process-wide flag, reached through a function-local static,
// is read at each render phase, so switching it takes effect without installing the hooks again.
bool& Enabled() {
    static bool enabled = true;
    static const bool registered = [] {
        StaticsRegistry::Register("engine.render.phase", [] { Enabled() = false; });
        return true;
    }();
    (void)registered;
    return enabled;
}

}  // namespace

void RenderPhase::Install(Player& player) {
    player.AddPhaseHook(FramePhase::Begin, "RenderPhase::BeginFrame", [] { BackBuffer::BeginFrame(); });
    player.AddPhaseHook(FramePhase::Render, "RenderPhase::Render", [] {
        Camera::BeginRenderPass();
        if (Enabled()) {
            Camera::RenderAll();
        }
        // Outside the flag check, so meshes queued while cameras are switched off do not pile up
        // for a later frame.
        Graphics::ClearQueuedMeshes();
    });
    player.AddPhaseHook(FramePhase::EndOfFrame, "RenderPhase::EndFrame", [] {
        ScreenCapture::WritePending();
        DebugOverlay::EndFrame();
        RenderTexture::EndFrame(Time::get_frameCount());
    });
}

bool RenderPhase::get_enabled() noexcept {
    return Enabled();
}

void RenderPhase::set_enabled(bool value) noexcept {
    Enabled() = value;
}

}  // namespace engine
