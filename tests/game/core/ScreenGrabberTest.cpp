// The screen grabber on a rendering test world: a requested copy after render, and a screen that grew.
#include "game/core/ScreenGrabber.h"

#include <gtest/gtest.h>

#include "engine/math/Color32.h"
#include "engine/render/BackBuffer.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPhase.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/system/Screen.h"
#include "tests/support/TestWorld.h"

namespace game {
namespace {

using engine::Color32;
using engine::Ref;

// Checks that ScreenGrabber copies the rendered screen into its texture only when asked, and what
// it copies once the screen is larger than the texture. SetUp builds a picture whose colours are
// known in advance, a red square on blue, and this comparison of all four channels decides whether
// a pixel was copied. A first frame has to run before a test uses the texture, and a request is
// served by the frame that follows it.
bool Same(Color32 a, Color32 b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// 64 x 36 pixels, an orthographic camera (10 pixels per unit) clearing to blue with the grabber on it,
// and a red square over the bottom-left 10 x 10 pixels.
class ScreenGrabberTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        engine::RenderPhase::set_enabled(true);
        // Set before the first frame because the grabber's texture takes its 64 x 36 size from the
        // screen and keeps it.
        engine::Screen::SetDrawingArea(64, 36, false);
        world().LoadScene("grab", "");

        Ref<engine::GameObject> eye = engine::GameObject::Create("Camera");
        eye->get_transform()->set_position(engine::Vector3(0, 0, -10));
        Ref<engine::Camera> camera = eye->AddComponent<engine::Camera>();
        camera->set_orthographic(true);
        // Half the view's height in units: 36 pixels at 10 per unit are 3.6 units, so 1.8.
        camera->set_orthographicSize(1.8f);
        camera->set_clearFlags(engine::CameraClearFlags::SolidColor);
        camera->set_backgroundColor(engine::Color(0, 0, 1, 1));
        grabber = eye->AddComponent<ScreenGrabber>();

        Ref<engine::Texture2D> white = engine::NewObject<engine::Texture2D>(10, 10);
        white->GetSurface().Clear(Color32(255, 255, 255, 255));
        Ref<engine::GameObject> square = engine::GameObject::Create("Square");
        // The view spans -3.2 to 3.2 by -1.8 to 1.8, and the square is one unit wide, so this
        // centre puts its lower left corner exactly in the view's corner.
        square->get_transform()->set_position(engine::Vector3(-2.7f, -1.3f, 0));
        Ref<engine::SpriteRenderer> renderer = square->AddComponent<engine::SpriteRenderer>();
        renderer->set_sprite(
            engine::Sprite::Create(white, engine::Rect(0, 0, 10, 10), engine::Vector2(0.5f, 0.5f), 10.0f));
        renderer->set_color(engine::Color::red);
    }

    Ref<ScreenGrabber> grabber;
};

TEST_F(ScreenGrabberTest, ARequestedGrabCopiesTheScreenBottomRowFirst) {
    world().RunFrame(0.02);
    ASSERT_EQ(ScreenGrabber::get_Instance(), grabber);
    Ref<engine::Texture2D> texture = grabber->get_texture();
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->get_width(), 64);
    EXPECT_EQ(texture->get_height(), 36);
    EXPECT_EQ(texture->get_format(), engine::TextureFormat::RGB24);
    EXPECT_TRUE(
        Same(texture->GetPixels32().front(), Color32(0, 0, 0, 255)));  // nothing asked, nothing copied

    // A request is good for one copy: the grabber clears the flag once it has served it.
    grabber->set_grabRequested(true);
    world().RunFrame(0.02);
    EXPECT_FALSE(grabber->get_grabRequested());
    // Pixel (x, y) sits at index y * 64 + x, so 9 is the last red pixel of the bottom row, 10 the
    // first blue one, and 640 the start of row 10, just above the square.
    const std::vector<Color32> pixels = texture->GetPixels32();
    EXPECT_TRUE(Same(pixels.front(), Color32(255, 0, 0, 255)));  // the bottom-left pixel comes first
    EXPECT_TRUE(Same(pixels.back(), Color32(0, 0, 255, 255)));
    EXPECT_TRUE(Same(pixels[9], Color32(255, 0, 0, 255)));
    EXPECT_TRUE(Same(pixels[10], Color32(0, 0, 255, 255)));
    EXPECT_TRUE(Same(pixels[64 * 10], Color32(0, 0, 255, 255)));
}

TEST_F(ScreenGrabberTest, AfterTheScreenGrewOnlyTheTexturesPartIsCopied) {
    world().RunFrame(0.02);
    engine::Screen::SetDrawingArea(100, 60, false);
    grabber->set_grabRequested(true);
    world().RunFrame(0.02);

    Ref<engine::Texture2D> texture = grabber->get_texture();
    // The sizes are asserted first because the loop below reads both surfaces over the full 64 x
    // 36 area.
    ASSERT_EQ(texture->get_width(), 64);
    ASSERT_EQ(texture->get_height(), 36);
    const engine::RenderSurface& screen = engine::BackBuffer::GetSurface();
    ASSERT_EQ(screen.get_width(), 100);
    int32_t differing = 0;
    for (int32_t y = 0; y < 36; ++y) {
        for (int32_t x = 0; x < 64; ++x) {
            differing += Same(texture->GetSurface().GetPixel(x, y), screen.GetPixel(x, y)) ? 0 : 1;
        }
    }
    EXPECT_EQ(differing, 0);
    // The square still covers this corner at the new size, so the match above is not one between
    // two blank images.
    EXPECT_TRUE(Same(texture->GetSurface().GetPixel(0, 0), Color32(255, 0, 0, 255)));
}

}  // namespace
}  // namespace game
