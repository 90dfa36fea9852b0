// The render tests' world: a test world with the renderer installed, a 64 x 36 screen and small builders.
#pragma once

#include <string>

#include "engine/math/Color32.h"
#include "engine/math/Vector3.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/BackBuffer.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPhase.h"
#include "engine/render/RenderStats.h"
#include "engine/render/SortingLayer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/system/Screen.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TestWorld.h"

namespace rendertest {

/// The test world with rendering on. Golden images are 64 x 36; an orthographic camera of size 1.8 at z = -10
/// shows 10 pixels per unit.
class RenderTest : public testkit::WorldTest {
protected:
    static constexpr int32_t kWidth = 64;
    static constexpr int32_t kHeight = 36;

    void SetUp() override {
        WorldTest::SetUp();
        Prepare();
    }

    /// Rendering on in the current world (again after `RestartWorld`); the world installs the renderer.
    void Prepare() {
        engine::RenderPhase::set_enabled(true);
        engine::Screen::SetDrawingArea(kWidth, kHeight, false);
        engine::SortingLayer::set_layers({"Background", "Default", "Foreground"});
        world().LoadScene("render", "");
    }

    const testkit::GoldenImage& golden() const { return golden_; }

    /// An enabled camera clearing to opaque black.
    engine::Ref<engine::Camera> MakeCamera(const std::string& name, bool orthographic = true,
                                           const engine::Vector3& position = engine::Vector3(0.0f, 0.0f,
                                                                                             -10.0f)) {
        engine::Ref<engine::GameObject> object = engine::GameObject::Create(name);
        object->get_transform()->set_position(position);
        engine::Ref<engine::Camera> camera = object->AddComponent<engine::Camera>();
        camera->set_orthographic(orthographic);
        camera->set_orthographicSize(1.8f);
        camera->set_clearFlags(engine::CameraClearFlags::SolidColor);
        camera->set_backgroundColor(engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
        return camera;
    }

    /// A texture of one colour.
    static engine::Ref<engine::Texture2D> SolidTexture(int32_t width, int32_t height, engine::Color32 color) {
        engine::Ref<engine::Texture2D> texture = engine::NewObject<engine::Texture2D>(width, height);
        texture->GetSurface().Clear(color);
        texture->set_filterMode(engine::FilterMode::Point);
        return texture;
    }

    /// A white sprite of `size` world units (10 pixels per unit) tinted `color` at `position`.
    engine::Ref<engine::SpriteRenderer> MakeSprite(const std::string& name, const engine::Vector3& position,
                                                   const engine::Color& color, float size = 2.0f) {
        const int32_t pixels = static_cast<int32_t>(size * 10.0f);
        engine::Ref<engine::Sprite> sprite = engine::Sprite::Create(
            SolidTexture(pixels, pixels, engine::Color32(255, 255, 255, 255)),
            engine::Rect(0.0f, 0.0f, static_cast<float>(pixels), static_cast<float>(pixels)),
            engine::Vector2(0.5f, 0.5f), 10.0f);
        engine::Ref<engine::GameObject> object = engine::GameObject::Create(name);
        object->get_transform()->set_position(position);
        engine::Ref<engine::SpriteRenderer> renderer = object->AddComponent<engine::SpriteRenderer>();
        renderer->set_sprite(sprite);
        renderer->set_color(color);
        return renderer;
    }

    /// The back buffer's pixel at (x, y) from the bottom left.
    static engine::Color32 Pixel(int32_t x, int32_t y) {
        return engine::BackBuffer::GetSurface().GetPixel(x, y);
    }

    static bool Same(engine::Color32 a, engine::Color32 b) {
        return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    }

private:
    testkit::GoldenImage golden_{FIXTURES_DIR "/golden/render"};
};

}  // namespace rendertest
