// The render module's content: sprite sheets (placeholders and PNGs), materials and fonts; text meshes
// and particles on screen.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/base/File.h"
#include "engine/base/LogType.h"
#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/AssetDatabase.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/support/TempFolder.h"

namespace rendertest {
namespace {

using engine::AssetDatabase;
using engine::Color;
using engine::Color32;
using engine::Ref;

// Writes small JSON and PNG files, loads them through the asset database and inspects the
// resulting objects or renders them. The fixture makes a temporary folder the content root, so
// tests write and load with the same relative paths. Files that others refer to, such as a sheet
// named by a material, must be written before the load. Failed loads are expected to give an empty
// reference and one logged error. The particle test needs no files and counts live particles frame
// by frame.
class RenderContentTest : public RenderTest {
protected:
    void SetUp() override {
        // The base builds the world first; the content root is set last, just before the test body
        // runs.
        RenderTest::SetUp();
        AssetDatabase::set_contentRoot(folder_.get_Path());
    }
    // Creates missing parent folders and replaces an existing file. For a bare name such as b.png
    // the parent is the temporary folder itself. The stream is a temporary, so the text is on disk
    // when the call returns.
    void Write(const std::string& path, const std::string& text) const {
        std::filesystem::create_directories(std::filesystem::path(folder_ / path).parent_path());
        std::ofstream(folder_ / path) << text;
    }
    // gtest builds a new fixture for each test, so no test sees the files of another.
    engine::test::TempFolder folder_;
};

TEST_F(RenderContentTest, PlaceholderSheetsMakeFlatColourSprites) {
    Write("sprites/boxes.sheet.json",
          R"({ "format": "sheet/1", "image": null, "pixelsPerUnit": 10,
               "sprites": [ { "name": "red", "size": [4, 2], "color": [1, 0, 0, 1], "pivot": [0.5, 0] },
                            { "name": "blue", "size": [3, 5], "color": [0, 0, 1, 1] } ] })");
    const Ref<engine::Sprite> red = AssetDatabase::Load<engine::Sprite>("sprites/boxes.sheet.json", "red");
    const Ref<engine::Sprite> blue = AssetDatabase::Load<engine::Sprite>("sprites/boxes.sheet.json", "blue");
    ASSERT_TRUE(red);
    ASSERT_TRUE(blue);
    // Both sprites are areas of one generated texture, which is why the pixel checks below use
    // positions in the shared sheet.
    EXPECT_EQ(red->get_texture(), blue->get_texture());
    // 4 pixels at 10 per unit are 0.4 units. The pivot's y of 0 puts the origin on the bottom
    // edge, so the lowest y is 0.
    EXPECT_FLOAT_EQ(red->get_bounds().get_size().x, 0.4f);
    EXPECT_FLOAT_EQ(red->get_bounds().get_min().y, 0.0f);
    engine::Texture& texture = *red->get_texture();
    EXPECT_TRUE(Same(texture.GetSurface().GetPixel(0, 0), Color32(255, 0, 0, 255)));
    // Red is 4 wide and 2 high from the corner, so (4, 4) lies past it on both axes and must
    // belong to blue.
    EXPECT_TRUE(Same(texture.GetSurface().GetPixel(4, 4), Color32(0, 0, 255, 255)));
}

TEST_F(RenderContentTest, ImageSheetsCutTheirPng) {
    Ref<engine::Texture2D> image = engine::NewObject<engine::Texture2D>(8, 4);
    image->SetPixel(5, 3, Color::green);
    const std::vector<uint8_t> png = image->EncodeToPNG();
    // The PNG is written before Write gets a chance to create this folder.
    std::filesystem::create_directories(folder_ / "sprites");
    engine::File::WriteAllBytes(folder_ / "sprites/hero.png", png);
    Write(
        "sprites/hero.sheet.json",
        R"({ "format": "sheet/1", "image": "hero.png", "sprites": [ { "name": "idle_0", "rect": [4, 0, 4, 4] } ] })");
    // The image name is resolved next to the sheet: hero.png is found in sprites, not at the
    // content root.
    const Ref<engine::Sprite> idle = AssetDatabase::Load<engine::Sprite>("sprites/hero.sheet.json", "idle_0");
    ASSERT_TRUE(idle);
    EXPECT_FLOAT_EQ(idle->get_pixelsPerUnit(), 100.0f);
    // The rect is x, y, width, height, so the left edge is 4 / 8 = 0.5 of the image. The sheet
    // gives no pixelsPerUnit, and 100 applies.
    EXPECT_FLOAT_EQ(idle->GetUvMin().x, 0.5f);
    // Read in whole-image coordinates. Row 3 is the top row, so a vertical flip while encoding or
    // decoding would move the green pixel to row 0.
    EXPECT_TRUE(Same(idle->get_texture()->GetSurface().GetPixel(5, 3), Color32(0, 255, 0, 255)));
}

TEST_F(RenderContentTest, BadSheetsAndMaterialsAreRefusedWithTheirPlace) {
    // The message is a fragment of the expected error: either the JSON path of the bad value or a
    // phrase. In the first case /sprites/0/size/0 is the zero width of the first sprite.
    struct Case {
        const char* path;
        const char* text;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"a.sheet.json",
         R"({ "format": "sheet/1", "image": null, "sprites": [ { "name": "x", "size": [0, 2], "color": [1, 1, 1, 1] } ] })",
         "/sprites/0/size/0"},
        {"b.sheet.json", R"({ "format": "sheet/1", "image": "b.png", "sprites": [] })", "/image"},
        {"c.sheet.json",
         R"({ "format": "sheet/1", "image": null, "sprites": [ { "name": "x", "size": [1, 1], "color": [1, 1, 1, 1] },
                                                               { "name": "x", "size": [1, 1], "color": [1, 1, 1, 1] } ] })",
         "declared twice"},
        {"d.sheet.json", R"({ "format": "sheet/1", "image": "../outside.png", "sprites": [] })",
         "leaves the content"},
        {"e.mat.json", R"({ "format": "material/1", "shader": "No/Such" })", "no shader is named 'No/Such'"},
        {"f.mat.json", R"({ "format": "material/1", "shader": "Unlit/Color", "properties": { "_Glow": 1 } })",
         "has no property '_Glow'"},
        {"g.mat.json",
         R"({ "format": "material/1", "shader": "Unlit/Color", "properties": { "_Color": [1, 0] } })",
         "/properties/_Color"},
        {"h.font.json", R"({ "format": "font/1", "family": "DejaVu Sans", "size": 0 })", "/size: "},
    };
    // The file exists but does not decode, so case b fails on its contents and not on a missing
    // file.
    Write("b.png", "not a png");
    for (const Case& c : cases) {
        Write(c.path, c.text);
        // Asking for the base type lets one call load sheets, materials and fonts.
        const Ref<engine::Object> loaded = AssetDatabase::Load(c.path, "", engine::Object::StaticType());
        EXPECT_FALSE(loaded) << c.path;
        EXPECT_EQ(world().get_log().Expect(engine::LogType::Error, c.message), 1) << c.path;
    }
    TakeLog();
}

TEST_F(RenderContentTest, MaterialFilesSetTheirShaderAndValues) {
    Write(
        "sprites/white.sheet.json",
        R"({ "format": "sheet/1", "image": null, "sprites": [ { "name": "w", "size": [1, 1], "color": [1, 1, 1, 1] } ] })");
    Write("materials/fade.mat.json",
          R"({ "format": "material/1", "shader": "Sprites/Default", "renderQueue": 3100, "keywords": ["FADE"],
               "properties": { "_Color": [1, 0.5, 0, 1], "_MainTex": { "asset": "sprites/white.sheet.json" } } })");
    const Ref<engine::Material> material = AssetDatabase::Load<engine::Material>("materials/fade.mat.json");
    ASSERT_TRUE(material);
    // Colour numbers are taken as they are: 0.5 in the file is 0.5 in the material.
    EXPECT_TRUE(material->get_color().Equals(Color(1.0f, 0.5f, 0.0f, 1.0f)));
    EXPECT_EQ(material->get_renderQueue(), 3100);
    EXPECT_TRUE(material->IsKeywordEnabled("FADE"));
    // The property refers to a sheet, not to an image file, and still ends up as a texture.
    EXPECT_TRUE(material->get_mainTexture());
}

TEST_F(RenderContentTest, TextMeshesDrawTheirTextWithTheFont) {
    Write("fonts/ui.font.json",
          R"({ "format": "font/1", "family": "DejaVu Sans", "size": 20, "filter": "Point" })");
    const Ref<engine::Font> font = AssetDatabase::Load<engine::Font>("fonts/ui.font.json");
    ASSERT_TRUE(font);
    EXPECT_NE(font->get_file().find("DejaVu"), std::string::npos);
    MakeCamera("Camera");
    Ref<engine::GameObject> label = engine::GameObject::Create("Label");
    Ref<engine::TextMesh> text = label->AddComponent<engine::TextMesh>();
    // The test never adds a renderer; adding the TextMesh brings one along.
    EXPECT_TRUE(label->GetComponent<engine::MeshRenderer>());
    text->set_font(font);
    text->set_text("<b>Hi</b>");
    // Centres the text on the object at the origin, within the camera's view of 3.2 units to
    // either side and 1.8 up and down.
    text->set_anchor(engine::TextAnchor::MiddleCenter);
    text->set_color(Color::yellow);
    world().RunFrame(0.02);
    int32_t lit = 0;
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            // Yellow has full red and the cleared background has none, so red alone separates text
            // from background.
            lit += Pixel(x, y).r > 128 ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 20);
    // Markup is shown as typed: the box is wider than two letters.
    EXPECT_GT(text->GetTexture()->get_width(), 40);
    const int32_t before = engine::RenderStats::GetLiveCount(engine::RenderResource::Texture2D);
    engine::Object::DestroyImmediate(label);
    // Destroying the label frees the one texture that its text was drawn into, at once and
    // although the font is still held.
    EXPECT_EQ(engine::RenderStats::GetLiveCount(engine::RenderResource::Texture2D), before - 1);
}

TEST_F(RenderContentTest, ParticlesEmitAgeAndStop) {
    MakeCamera("Camera");
    Ref<engine::ParticleSystem> particles =
        engine::GameObject::Create("Sparks")->AddComponent<engine::ParticleSystem>();
    EXPECT_TRUE(particles->get_isPlaying());
    // The emission settings are changed in place. A rate of 50 per second over 0.02 s gives one
    // particle per frame.
    particles->get_emission().rateOverTime = 50.0f;
    particles->set_startLifetime(0.09f);
    particles->set_startSize(0.5f);
    world().RunFrame(0.02);
    EXPECT_EQ(particles->get_particleCount(), 1);
    world().RunFrames(4, 0.02);
    // Five frames, five particles: the oldest has aged 4 * 0.02 = 0.08 s, still under its 0.09 s
    // lifetime.
    EXPECT_EQ(particles->get_particleCount(), 5);
    world().RunFrame(0.02);
    EXPECT_EQ(particles->get_particleCount(), 5);  // the first aged out, one more left
    particles->get_emission().enabled = false;
    // With no new particles, five frames add 0.1 s, longer than a lifetime, so even the youngest
    // is gone.
    world().RunFrames(5, 0.02);
    EXPECT_EQ(particles->get_particleCount(), 0);
    particles->get_emission().enabled = true;
    // Emission is switched on again first, so that the stop alone must hold it back; otherwise
    // three frames would leave three particles.
    particles->Stop();
    EXPECT_FALSE(particles->get_isPlaying());
    world().RunFrames(3, 0.02);
    EXPECT_EQ(particles->get_particleCount(), 0);
}

}  // namespace
}  // namespace rendertest
