// The grabber's texture and the copy after render.
#include "game/core/ScreenGrabber.h"

#include <algorithm>

#include "engine/base/StaticsRegistry.h"
#include "engine/math/Rect.h"
#include "engine/system/Screen.h"

namespace game {
namespace {

// Keeps one shared grabber and copies the screen into its texture on request. Start publishes the
// component and creates the texture, so it must run before the first requested copy. A caller sets
// the request flag; the next OnPostRender makes the copy and clears the flag.
engine::Ref<ScreenGrabber>& TheInstance() {
    static engine::Ref<ScreenGrabber> instance;
    // A static initialiser runs once, so the reset is registered on the first call only.
    static const bool registered = [] {
        engine::StaticsRegistry::Register("game.ScreenGrabber.instance", [] { instance = nullptr; });
        return true;
    }();
    (void)registered;
    return instance;
}

}  // namespace

engine::Ref<ScreenGrabber> ScreenGrabber::get_Instance() {
    return TheInstance();
}

void ScreenGrabber::Start() {
    TheInstance() = this;
    texture = engine::NewObject<engine::Texture2D>(engine::Screen::get_width(), engine::Screen::get_height(),
                                                   engine::TextureFormat::RGB24, false);
}

void ScreenGrabber::OnPostRender() {
    if (!grabRequested) {
        return;
    }
    // With an 800 by 600 texture and a 1280 by 720 screen this copies 800 by 600; a smaller screen
    // limits the copy instead.
    const int32_t width = std::min(engine::Screen::get_width(), texture->get_width());
    const int32_t height = std::min(engine::Screen::get_height(), texture->get_height());
    texture->ReadPixels(engine::Rect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)), 0,
                        0);
    texture->Apply();
    grabRequested = false;
}

}  // namespace game
