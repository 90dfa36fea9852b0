// ScreenGrabber: copies the rendered screen into a texture after its camera has rendered, when asked.
#pragma once

#include "engine/object/MonoBehaviour.h"
#include "engine/render/Texture2D.h"

namespace game {

/// Sits on a camera's object. Its texture has the screen's size at start; the screen may grow later, so a
/// copy takes only the part of the screen that fits (from the bottom left).
class ScreenGrabber : public engine::MonoBehaviour {
    ENGINE_TYPE(ScreenGrabber, engine::MonoBehaviour, "Game.ScreenGrabber")

public:
    /// The grabber started last (null before any start).
    static engine::Ref<ScreenGrabber> get_Instance();

    /// The RGB24 texture the copies go to (null before start).
    engine::Ref<engine::Texture2D> get_texture() const { return texture; }
    /// Whether a copy is wanted after the next render; cleared by the copy.
    bool get_grabRequested() const { return grabRequested; }
    void set_grabRequested(bool value) { grabRequested = value; }

    void Start() override;
    void OnPostRender() override;

private:
    engine::Ref<engine::Texture2D> texture;
    bool grabRequested = false;
};

}  // namespace game
