// The UI tests' world: the test world with a screen of a chosen size, rendering on for golden images,
// and builders for canvases and UI elements.
#pragma once

#include <string>

#include "engine/math/Color32.h"
#include "engine/object/GameObject.h"
#include "engine/render/BackBuffer.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPhase.h"
#include "engine/render/SortingLayer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/system/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TestWorld.h"

namespace uitest {

using engine::Color;
using engine::Color32;
using engine::GameObject;
using engine::Rect;
using engine::RectTransform;
using engine::Ref;
using engine::Vector2;
using engine::Vector3;

/// A test world with a 64 x 36 screen (golden images), rendering on.
class UiTest : public testkit::WorldTest {
protected:
    static constexpr int32_t kWidth = 64;
    static constexpr int32_t kHeight = 36;

    void SetUp() override {
        WorldTest::SetUp();
        Prepare();
    }
    /// The world's screen, sorting layers and scene (again after `RestartWorld`).
    virtual void Prepare() {
        engine::RenderPhase::set_enabled(true);
        engine::Screen::SetDrawingArea(kWidth, kHeight, false);
        engine::SortingLayer::set_layers({"Background", "Default", "Foreground"});
        world().LoadScene("ui", "");
    }

    const testkit::GoldenImage& golden() const { return golden_; }

    /// An overlay canvas on its own root object.
    static Ref<engine::Canvas> MakeCanvas(const std::string& name,
                                          engine::RenderMode mode = engine::RenderMode::ScreenSpaceOverlay) {
        const Ref<GameObject> object = GameObject::Create(name);
        const Ref<engine::Canvas> canvas = object->AddComponent<engine::Canvas>();
        canvas->set_renderMode(mode);
        object->set_layer(5);
        return canvas;
    }

    /// A UI object under `parent` with anchors at `anchorMin`..`anchorMax`, the pivot, the anchored
    /// position and the size delta.
    static Ref<RectTransform> MakeRect(const std::string& name, const Ref<engine::Transform>& parent,
                                       Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 position,
                                       Vector2 size) {
        const Ref<GameObject> object = GameObject::Create(name);
        object->set_layer(5);
        const Ref<RectTransform> rect = object->AddComponent<RectTransform>();
        if (parent) {
            rect->SetParent(parent, false);
        }
        rect->set_anchorMin(anchorMin);
        rect->set_anchorMax(anchorMax);
        rect->set_pivot(pivot);
        rect->set_sizeDelta(size);
        rect->set_anchoredPosition(position);
        return rect;
    }

    /// A fixed-size image of `color` centred at `position` (from the parent's centre).
    static Ref<engine::Image> MakeImage(const std::string& name, const Ref<engine::Transform>& parent,
                                        Vector2 position, Vector2 size, Color color) {
        const Ref<RectTransform> rect = MakeRect(name, parent, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f),
                                                 Vector2(0.5f, 0.5f), position, size);
        const Ref<engine::Image> image = rect->get_gameObject()->AddComponent<engine::Image>();
        image->set_color(color);
        return image;
    }

    /// A texture of `width` x `height` whose pixel (x, y) from the bottom left is `paint(x, y)`.
    template <typename F>
    static Ref<engine::Texture2D> PaintedTexture(int32_t width, int32_t height, const F& paint) {
        Ref<engine::Texture2D> texture = engine::NewObject<engine::Texture2D>(width, height);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                texture->GetSurface().SetPixel(x, y, paint(x, y));
            }
        }
        texture->set_filterMode(engine::FilterMode::Point);
        return texture;
    }

    /// Runs one frame (layout, events, rendering) of 20 ms.
    void Frame() { world().RunFrame(0.02, 1); }

    static engine::RenderSurface& Screen() { return engine::BackBuffer::GetSurface(); }
    static Color32 Pixel(int32_t x, int32_t y) { return Screen().GetPixel(x, y); }

private:
    testkit::GoldenImage golden_{FIXTURES_DIR "/golden/ui"};
};

/// Vectors equal within `tolerance`.
inline ::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected,
                                       float tolerance = 1e-3f) {
    if (std::abs(actual.x - expected.x) <= tolerance && std::abs(actual.y - expected.y) <= tolerance &&
        std::abs(actual.z - expected.z) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x << ", "
           << expected.y << ", " << expected.z << ")";
}

inline ::testing::AssertionResult Near(const Vector2& actual, const Vector2& expected,
                                       float tolerance = 1e-3f) {
    return Near(Vector3(actual.x, actual.y, 0.0f), Vector3(expected.x, expected.y, 0.0f), tolerance);
}

}  // namespace uitest
