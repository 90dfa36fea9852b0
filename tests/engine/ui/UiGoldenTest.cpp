// Golden images of canvases at 64 x 36: nine-sliced images, raw image texture rectangles, canvas and
// sibling order, a camera-space element placed at a world position among sprites, and group alpha.
#include <gtest/gtest.h>

#include "engine/render/SpriteRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/ScrollRect.h"
#include "tests/engine/ui/UiFixture.h"

namespace uitest {
namespace {

class UiGolden : public UiTest {
protected:
    // A camera that only clears the screen to black.
    Ref<engine::Camera> BlackCamera() {
        const Ref<GameObject> object = GameObject::Create("Camera");
        object->get_transform()->set_position(Vector3(0.0f, 0.0f, -10.0f));
        const Ref<engine::Camera> camera = object->AddComponent<engine::Camera>();
        camera->set_orthographic(true);
        camera->set_orthographicSize(1.8f);
        camera->set_clearFlags(engine::CameraClearFlags::SolidColor);
        camera->set_backgroundColor(Color(0.0f, 0.0f, 0.0f, 1.0f));
        return camera;
    }
};

TEST_F(UiGolden, SlicedImageKeepsItsCornersAndStretchesItsEdges) {
    BlackCamera();
    // 9 x 9 pixels, a 3-pixel border: red corners, green edges, a blue centre.
    const Ref<engine::Texture2D> texture = PaintedTexture(9, 9, [](int32_t x, int32_t y) {
        const bool edgeX = x < 3 || x >= 6;
        const bool edgeY = y < 3 || y >= 6;
        if (edgeX && edgeY) {
            return Color32(255, 0, 0, 255);
        }
        return edgeX || edgeY ? Color32(0, 255, 0, 255) : Color32(0, 0, 255, 255);
    });
    const Ref<engine::Sprite> sprite =
        engine::Sprite::Create(texture, Rect(0, 0, 9, 9), Vector2(0.5f, 0.5f), 100.0f);
    sprite->set_border(engine::Vector4(3, 3, 3, 3));
    const Ref<engine::Canvas> canvas = MakeCanvas("Canvas");
    const Ref<engine::Image> sliced =
        MakeImage("Sliced", canvas->get_transform(), Vector2(-12, 0), Vector2(30, 20), Color::white);
    sliced->set_sprite(sprite);
    sliced->set_type(engine::ImageType::Sliced);
    const Ref<engine::Image> hollow =
        MakeImage("Hollow", canvas->get_transform(), Vector2(18, 9), Vector2(16, 12), Color::white);
    hollow->set_sprite(sprite);
    hollow->set_type(engine::ImageType::Sliced);
    hollow->set_fillCenter(false);
    const Ref<engine::Image> simple =
        MakeImage("Simple", canvas->get_transform(), Vector2(18, -9), Vector2(18, 18), Color::white);
    simple->set_sprite(sprite);
    Frame();
    EXPECT_TRUE(golden().Matches(Screen(), "sliced_image"));
}

TEST_F(UiGolden, RawImageShowsItsTextureRectangle) {
    BlackCamera();
    // Four columns of colours; the image shows the right half stretched over its rectangle.
    const Ref<engine::Texture2D> texture = PaintedTexture(4, 2, [](int32_t x, int32_t y) {
        const Color32 colours[4] = {Color32(255, 0, 0, 255), Color32(0, 255, 0, 255), Color32(0, 0, 255, 255),
                                    Color32(255, 255, 0, 255)};
        return y == 0 ? colours[x] : Color32(255, 255, 255, 255);
    });
    const Ref<engine::Canvas> canvas = MakeCanvas("Canvas");
    const Ref<RectTransform> whole =
        MakeRect("Whole", canvas->get_transform(), Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f),
                 Vector2(0.5f, 0.5f), Vector2(-16, 0), Vector2(24, 24));
    whole->get_gameObject()->AddComponent<engine::RawImage>()->set_texture(texture);
    const Ref<RectTransform> half =
        MakeRect("Half", canvas->get_transform(), Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f),
                 Vector2(0.5f, 0.5f), Vector2(16, 0), Vector2(24, 24));
    const Ref<engine::RawImage> raw = half->get_gameObject()->AddComponent<engine::RawImage>();
    raw->set_texture(texture);
    raw->set_uvRect(Rect(0.5f, 0.0f, 0.5f, 0.5f));
    Frame();
    EXPECT_TRUE(golden().Matches(Screen(), "raw_image_uv"));
}

TEST_F(UiGolden, CanvasesDrawBySortingOrderAndSiblingsInOrder) {
    BlackCamera();
    // Created first but sorted above: the high canvas's green covers the low one's red.
    const Ref<engine::Canvas> high = MakeCanvas("High");
    high->set_sortingOrder(5);
    MakeImage("Green", high->get_transform(), Vector2(-6, 0), Vector2(20, 20), Color(0, 1, 0, 1));
    const Ref<engine::Canvas> low = MakeCanvas("Low");
    MakeImage("Red", low->get_transform(), Vector2(-14, 0), Vector2(20, 20), Color(1, 0, 0, 1));
    // Inside one canvas later siblings, and children after their parents, draw on top.
    const Ref<engine::Image> first =
        MakeImage("First", low->get_transform(), Vector2(14, 4), Vector2(16, 16), Color(0, 0, 1, 1));
    MakeImage("Child", first->get_transform(), Vector2(4, -4), Vector2(10, 10), Color(1, 1, 0, 1));
    MakeImage("Second", low->get_transform(), Vector2(20, -6), Vector2(10, 10), Color(1, 0, 1, 1));
    Frame();
    EXPECT_TRUE(golden().Matches(Screen(), "canvas_order"));
}

TEST_F(UiGolden, CameraCanvasElementShowsAtItsWorldPositionAmongSprites) {
    const Ref<engine::Camera> camera = BlackCamera();
    // A white sprite behind the canvas (order -1) and a blue one in front (order 1), both at x = 1.
    const auto sprite = [](const char* name, Vector3 at, Color color, int32_t order) {
        const Ref<engine::Texture2D> texture =
            PaintedTexture(10, 10, [](int32_t, int32_t) { return Color32(255, 255, 255, 255); });
        const Ref<GameObject> object = GameObject::Create(name);
        object->get_transform()->set_position(at);
        const Ref<engine::SpriteRenderer> renderer = object->AddComponent<engine::SpriteRenderer>();
        renderer->set_sprite(engine::Sprite::Create(texture, Rect(0, 0, 10, 10), Vector2(0.5f, 0.5f), 10.0f));
        renderer->set_color(color);
        renderer->set_sortingOrder(order);
    };
    sprite("Behind", Vector3(1.0f, 0.5f, 0.0f), Color(1, 1, 1, 1), -1);
    sprite("InFront", Vector3(1.8f, 0.5f, 0.0f), Color(0, 0, 1, 1), 1);
    const Ref<engine::Canvas> canvas = MakeCanvas("Prompts", engine::RenderMode::ScreenSpaceCamera);
    canvas->set_worldCamera(camera);
    canvas->set_planeDistance(5.0f);
    const Ref<engine::Image> prompt =
        MakeImage("Prompt", canvas->get_transform(), Vector2::zero, Vector2(12, 12), Color(1, 0, 0, 1));
    engine::Canvas::ForceUpdateCanvases();
    // Placed on a world point in front of the sprites, as a follower of a world object would.
    prompt->get_transform()->set_position(Vector3(1.4f, 0.5f, -5.0f));
    // An overlay element draws after the camera, over everything.
    const Ref<engine::Canvas> overlay = MakeCanvas("Overlay");
    MakeImage("Corner", overlay->get_transform(), Vector2(-28, 14), Vector2(8, 8), Color(0, 1, 0, 1));
    Frame();
    EXPECT_TRUE(golden().Matches(Screen(), "camera_canvas"));
    EXPECT_EQ(Pixel(44, 23).r, 255);  // the red prompt around world (1.4, 0.5)
}

TEST_F(UiGolden, CanvasGroupAlphaMultipliesItsSubtree) {
    BlackCamera();
    const Ref<engine::Canvas> canvas = MakeCanvas("Canvas");
    MakeImage("Opaque", canvas->get_transform(), Vector2(-22, 0), Vector2(16, 30), Color::white);
    const Ref<RectTransform> half =
        MakeRect("Half", canvas->get_transform(), Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f),
                 Vector2(0.5f, 0.5f), Vector2(6, 0), Vector2(40, 36));
    half->get_gameObject()->AddComponent<engine::CanvasGroup>()->set_alpha(0.5f);
    MakeImage("HalfWhite", half, Vector2(-8, 0), Vector2(16, 30), Color::white);
    const Ref<engine::Image> quarter =
        MakeImage("Quarter", half, Vector2(10, 0), Vector2(16, 30), Color::white);
    quarter->get_gameObject()->AddComponent<engine::CanvasGroup>()->set_alpha(0.5f);
    Frame();
    EXPECT_TRUE(golden().Matches(Screen(), "canvas_group_alpha"));
    EXPECT_EQ(Pixel(10, 18).r, 255);
    EXPECT_EQ(Pixel(30, 18).r, 128);
    EXPECT_EQ(Pixel(48, 18).r, 64);
}

TEST_F(UiGolden, MaskClipsAScrolledChild) {
    BlackCamera();
    const Ref<engine::Canvas> canvas = MakeCanvas("Canvas");
    // A 24 x 20 window (a dark grey mask graphic) over a 60-high content of three 20-high rows, scrolled
    // to the middle: only the middle row, shifted by the scroll, shows, and never outside the window.
    const Ref<engine::Image> window = MakeImage("Window", canvas->get_transform(), Vector2(0, 0),
                                                Vector2(24, 20), Color(0.25f, 0.25f, 0.25f, 1.0f));
    window->get_gameObject()->AddComponent<engine::Mask>();
    const Ref<engine::ScrollRect> scroll = window->get_gameObject()->AddComponent<engine::ScrollRect>();
    const Ref<RectTransform> content =
        MakeRect("Content", window->get_transform(), Vector2(0, 1), Vector2(1, 1), Vector2(0.5f, 1.0f),
                 Vector2::zero, Vector2(0, 60));
    const Color rows[3] = {Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1)};
    for (int32_t i = 0; i < 3; ++i) {
        // Each row a little wider than the window, so the clip shows on the sides too.
        const Ref<RectTransform> row =
            MakeRect("Row" + std::to_string(i), content, Vector2(0, 1), Vector2(1, 1), Vector2(0.5f, 1.0f),
                     Vector2(0, -20.0f * static_cast<float>(i) - 1.0f), Vector2(8, 18));
        row->get_gameObject()->AddComponent<engine::Image>()->set_color(rows[i]);
    }
    scroll->set_content(content);
    scroll->set_verticalNormalizedPosition(0.4f);
    Frame();
    EXPECT_TRUE(golden().Matches(Screen(), "mask_scrolled"));
    EXPECT_EQ(Pixel(2, 18).r + Pixel(2, 18).g + Pixel(2, 18).b, 0);  // outside the window: nothing
}

}  // namespace
}  // namespace uitest
