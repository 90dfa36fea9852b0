// Reading pixels back, decoding and encoding PNG, screenshots, and the back buffer following the screen.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/base/File.h"
#include "engine/base/LogType.h"
#include "engine/render/PngCodec.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/ScreenCapture.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/support/TempFolder.h"

namespace rendertest {
namespace {

using engine::Color;
using engine::Color32;
using engine::Rect;
using engine::Ref;

TEST_F(RenderTest, ReadPixelsCountsFromTheBottomLeftOfTheActiveTexture) {
    Ref<engine::RenderTexture> source = engine::NewObject<engine::RenderTexture>(4, 4, 0);
    source->GetSurface().Clear(Color32(0, 0, 255, 255));
    source->GetSurface().SetPixel(0, 0, Color32(255, 0, 0, 255));
    source->GetSurface().SetPixel(3, 3, Color32(0, 255, 0, 255));
    engine::RenderTexture::set_active(source);
    Ref<engine::Texture2D> copy = engine::NewObject<engine::Texture2D>(4, 4, engine::TextureFormat::RGB24);
    copy->ReadPixels(Rect(0.0f, 0.0f, 4.0f, 4.0f), 0, 0);
    copy->Apply();
    EXPECT_TRUE(copy->GetPixel(0, 0).Equals(Color::red));
    EXPECT_TRUE(copy->GetPixel(3, 3).Equals(Color::green));
    EXPECT_TRUE(copy->GetPixel(1, 0).Equals(Color::blue));
    // The first entry of the pixel list is the bottom-left one.
    EXPECT_EQ(copy->GetPixels32().front().r, 255);
}

TEST_F(RenderTest, ReadPixelsCopiesOnlyTheOverlap) {
    Ref<engine::RenderTexture> source = engine::NewObject<engine::RenderTexture>(8, 8, 0);
    source->GetSurface().Clear(Color32(255, 255, 255, 255));
    engine::RenderTexture::set_active(source);
    struct Case {
        Rect rect;
        int32_t x;
        int32_t y;
        int32_t expectedWhite;
    };
    // Destination 4 x 4 of black.
    const std::vector<Case> cases = {
        {Rect(0, 0, 10, 10), 2, 2, 4},                // larger than the destination: its top-right 2 x 2
        {Rect(-3, -3, 5, 5), 0, 0, 1},                // the source's 2 x 2 lands at 3..4: one pixel inside
        {Rect(6, 6, 4, 4), -1, -1, 1},                // both: source 6..7, destination -1..2 -> one pixel
        {Rect(0, 0, 8, 8), 100, -100, 0},             // wholly outside the destination
        {Rect(0, 0, 2e9f, 2e9f), -2000000000, 0, 0},  // offsets that would overflow 32 bits
    };
    for (const Case& c : cases) {
        Ref<engine::Texture2D> target =
            engine::NewObject<engine::Texture2D>(4, 4, engine::TextureFormat::RGBA32);
        target->GetSurface().Clear(Color32(0, 0, 0, 255));
        target->ReadPixels(c.rect, c.x, c.y);
        int32_t white = 0;
        for (const Color32& pixel : target->GetPixels32()) {
            white += pixel.r == 255 ? 1 : 0;
        }
        EXPECT_EQ(white, c.expectedWhite) << c.rect.x << "," << c.rect.y << " at " << c.x << "," << c.y;
    }
}

TEST_F(RenderTest, ReadPixelsFromTheBackBufferAfterRendering) {
    MakeCamera("Camera")->set_backgroundColor(Color(0.0f, 1.0f, 0.0f, 1.0f));
    world().RunFrame(0.02);
    engine::RenderTexture::set_active(nullptr);
    Ref<engine::Texture2D> grab =
        engine::NewObject<engine::Texture2D>(kWidth, kHeight, engine::TextureFormat::RGB24);
    grab->ReadPixels(Rect(0, 0, kWidth, kHeight), 0, 0);
    EXPECT_TRUE(grab->GetPixel(kWidth - 1, kHeight - 1).Equals(Color::green));
}

/// `png` with the size in its header replaced (and the header's checksum made right again, so only the
/// size is wrong).
std::vector<uint8_t> WithHeaderSize(std::vector<uint8_t> png, uint32_t width, uint32_t height) {
    const auto put = [&png](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            png[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (24 - 8 * i));
        }
    };
    put(16, width);
    put(20, height);
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 12; i < 29; ++i) {  // the chunk's type and its 13 bytes of data
        crc ^= png[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    put(29, ~crc);
    return png;
}

TEST_F(RenderTest, LoadImageDecodesPngAndRefusesGarbage) {
    Ref<engine::Texture2D> texture = engine::NewObject<engine::Texture2D>(3, 2);
    texture->SetPixel(2, 1, Color(1.0f, 0.0f, 0.0f, 1.0f));
    const std::vector<uint8_t> png = texture->EncodeToPNG();
    ASSERT_EQ(WithHeaderSize(png, 3, 2), png);  // the checksum is rebuilt the way the file has it
    Ref<engine::Texture2D> loaded = engine::NewObject<engine::Texture2D>(8, 8);
    loaded->SetPixel(0, 0, Color::green);
    // Headers that claim more pixels than a texture holds are refused before anything is allocated
    // for them (40,000 x 40,000 would be 6.4 GB), as are formats other than PNG: the 'gimp xcf' header
    // below once made the decoder ask for 53 GB.
    const std::string xcf("gimp xcf 0H\xd2\xd3 \x13\0\0@\0\0\0*\0\0\0\0i\xff\xff\xffi\xfe:\xff\"ez\":\" ] }:",
                          45);
    for (const std::vector<uint8_t>& garbage :
         {std::vector<uint8_t>{},
          std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'},
          std::vector<uint8_t>(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2)),
          WithHeaderSize(png, 40000, 40000), WithHeaderSize(png, 70000, 1), WithHeaderSize(png, 0, 2),
          WithHeaderSize(png, 0x80000003u, 2), std::vector<uint8_t>(xcf.begin(), xcf.end())}) {
        EXPECT_FALSE(loaded->LoadImage(garbage));
        EXPECT_EQ(loaded->get_width(), 8);
        EXPECT_TRUE(loaded->GetPixel(0, 0).Equals(Color::green));
    }
    ASSERT_TRUE(loaded->LoadImage(png));
    EXPECT_EQ(loaded->get_width(), 3);
    EXPECT_EQ(loaded->get_height(), 2);
    EXPECT_TRUE(loaded->GetPixel(2, 1).Equals(Color::red));
    EXPECT_TRUE(loaded->GetPixel(0, 0).Equals(Color::clear));
}

TEST_F(RenderTest, CaptureIsAScreenSizedPngOfTheRenderedFrame) {
    engine::test::TempFolder folder;
    MakeCamera("Camera");
    MakeSprite("Sprite", engine::Vector3::zero, Color::red);
    const std::string path = folder.get_Path() + "/shot.png";
    engine::ScreenCapture::CaptureScreenshot(path);
    EXPECT_FALSE(std::filesystem::exists(path));  // written after this frame renders
    world().RunFrame(0.02);
    engine::RenderSurface decoded;
    ASSERT_TRUE(engine::PngCodec::Decode(engine::File::ReadAllBytes(path), decoded));
    EXPECT_EQ(decoded.get_width(), kWidth);
    EXPECT_EQ(decoded.get_height(), kHeight);
    EXPECT_TRUE(Same(decoded.GetPixel(32, 18), Color32(255, 0, 0, 255)));
    EXPECT_TRUE(Same(decoded.GetPixel(0, 0), Color32(0, 0, 0, 255)));
    // Rendering, encoding and decoding never start the display side of SDL.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST_F(RenderTest, ACaptureThatCannotBeWrittenLogsOneLineAndLeavesNoFile) {
    engine::test::TempFolder folder;
    std::ofstream(folder.get_Path() + "/file") << "a file, not a folder";
    const std::string path = folder.get_Path() + "/file/shot.png";
    engine::ScreenCapture::CaptureScreenshot(path);
    world().RunFrame(0.02);
    EXPECT_EQ(
        world().get_log().Expect(engine::LogType::Error, "ScreenCapture::CaptureScreenshot: cannot write"),
        1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.get_Path()),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_EQ(engine::ScreenCapture::get_pendingCount(), 0);
}

TEST_F(RenderTest, SetResolutionChangesTheBackBufferFromTheNextFrame) {
    MakeCamera("Camera");
    world().RunFrame(0.02);
    engine::Screen::SetResolution(80, 40, false);
    EXPECT_EQ(engine::BackBuffer::GetSurface().get_width(), kWidth);
    world().RunFrame(0.02);
    EXPECT_EQ(engine::BackBuffer::GetSurface().get_width(), 80);
    EXPECT_EQ(engine::BackBuffer::GetSurface().get_height(), 40);
    EXPECT_TRUE(Same(Pixel(79, 39), Color32(0, 0, 0, 255)));  // the camera drew the whole new size
}

}  // namespace
}  // namespace rendertest
