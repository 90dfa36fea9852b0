// Golden images of the renderer at 64 x 36: sorting, blending, filtering, blocks, projections, effects,
// blits, render textures as sprites, accumulating clears and DrawMesh.
#include <gtest/gtest.h>

#include "engine/object/MonoBehaviour.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialView.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "tests/engine/render/RenderFixture.h"

namespace rendertest {
namespace {

using engine::Color;
using engine::Color32;
using engine::Ref;
using engine::Vector3;

// A one-pass shader of `fragment` with `blend`, registered under `name`.
Ref<engine::Shader> TestShader(const std::string& name, engine::BlendMode blend,
                               engine::FragmentFunction fragment) {
    engine::ShaderDef def;
    def.name = name;
    // Declares the texture and tint that materials of this shader can set. The tint starts at one
    // in each channel, which changes nothing.
    def.properties = {{engine::Material::kMainTex, engine::ShaderPropertyKind::Texture, {}},
                      {engine::Material::kColor, engine::ShaderPropertyKind::Color, engine::Vector4::one}};
    engine::ShaderPass pass;
    pass.blend = blend;
    // With culling and the depth test off, the pass draws whichever way a surface faces and
    // whatever lies in front, so blits and sprites can both use it.
    pass.cull = engine::CullMode::Off;
    pass.depthTest = false;
    pass.depthWrite = false;
    pass.fragment = std::move(fragment);
    def.passes.push_back(pass);
    engine::Shader::Register(def);
    // The registry hands the shader back by name, so it has to be registered first.
    return engine::Shader::Find(name);
}

// Blits the frame through a material that inverts the colour.
class InvertEffect final : public engine::MonoBehaviour {
    ENGINE_TYPE(InvertEffect, engine::MonoBehaviour, "Test.InvertEffect")

public:
    void OnRenderImage(Ref<engine::RenderTexture> source, Ref<engine::RenderTexture> destination) override {
        // Made on the first frame and kept, so the shader is registered once per effect rather
        // than once per frame.
        if (!material_) {
            material_ = engine::NewObject<engine::Material>(TestShader(
                "Test/Invert", engine::BlendMode::Opaque,
                [](const engine::Fragment& f, const engine::MaterialView& m, const engine::RenderContext&) {
                    const Color c = m.Sample(engine::Material::kMainTex, f.uv);
                    // Alpha is fixed at 1 instead of being inverted; an opaque frame would
                    // otherwise turn fully transparent.
                    return Color(1.0f - c.r, 1.0f - c.g, 1.0f - c.b, 1.0f);
                }));
        }
        engine::Graphics::Blit(source, destination, material_);
    }

private:
    Ref<engine::Material> material_;
};

// Keeps the left half of the frame and darkens the right half.
class HalfShadeEffect final : public engine::MonoBehaviour {
    ENGINE_TYPE(HalfShadeEffect, engine::MonoBehaviour, "Test.HalfShadeEffect")

public:
    void OnRenderImage(Ref<engine::RenderTexture> source, Ref<engine::RenderTexture> destination) override {
        if (!material_) {
            material_ = engine::NewObject<engine::Material>(TestShader(
                "Test/HalfShade", engine::BlendMode::Opaque,
                [](const engine::Fragment& f, const engine::MaterialView& m, const engine::RenderContext&) {
                    const Color c = m.Sample(engine::Material::kMainTex, f.uv);
                    // uv is taken at pixel centres: column 31 gives 31.5 / 64, below 0.5, and
                    // column 32 gives 32.5 / 64, above it, so exactly 32 columns stay bright.
                    return f.uv.x < 0.5f ? c : Color(c.r * 0.25f, c.g * 0.25f, c.b * 0.25f, 1.0f);
                }));
        }
        engine::Graphics::Blit(source, destination, material_);
    }

private:
    Ref<engine::Material> material_;
};

// A behaviour on the camera that draws nothing of its own (not part of the image chain).
class BystanderBehaviour final : public engine::MonoBehaviour {
    ENGINE_TYPE(BystanderBehaviour, engine::MonoBehaviour, "Test.BystanderBehaviour")
};

// Queues a quad for one camera every frame while `armed`.
class MeshQueuer final : public engine::MonoBehaviour {
    ENGINE_TYPE(MeshQueuer, engine::MonoBehaviour, "Test.MeshQueuer")

public:
    void Update() override {
        if (armed) {
            engine::Graphics::DrawMesh(mesh,
                                       engine::Matrix4x4::TRS(Vector3::zero, engine::Quaternion::identity,
                                                              Vector3(2.0f, 2.0f, 1.0f)),
                                       material, 0, camera);
            // One request per arming: the mesh is queued for a single frame, and the test can see
            // it vanish in the next.
            armed = false;
        }
    }
    Ref<engine::Mesh> mesh;
    Ref<engine::Material> material;
    Ref<engine::Camera> camera;
    bool armed = false;
};

// Creates a new material for each quad, so setting one quad's colour cannot change another's.
Ref<engine::MeshRenderer> MakeQuad(const std::string& name, const Vector3& position, const Color& color) {
    Ref<engine::GameObject> object = engine::GameObject::Create(name);
    object->get_transform()->set_position(position);
    object->AddComponent<engine::MeshFilter>()->set_mesh(engine::Mesh::CreateQuad());
    Ref<engine::MeshRenderer> renderer = object->AddComponent<engine::MeshRenderer>();
    Ref<engine::Material> material = engine::NewObject<engine::Material>(engine::Shader::Find("Unlit/Color"));
    material->set_color(color);
    renderer->set_sharedMaterial(material);
    return renderer;
}

TEST_F(RenderTest, SortsBySortingLayerThenOrderThenDepth) {
    MakeCamera("Camera");
    // The farthest sprite, with the default order, yet its layer puts it on top. If depth or order
    // were compared first, it would be hidden.
    MakeSprite("Front layer", Vector3(-1.0f, 0.0f, 5.0f), Color::red)->set_sortingLayerName("Foreground");
    MakeSprite("Order 5", Vector3(0.0f, 0.0f, 0.0f), Color::green)->set_sortingOrder(5);
    // Same layer and order, nearer: drawn after the green one.
    MakeSprite("Nearer", Vector3(1.0f, 0.0f, -1.0f), Color::blue)->set_sortingOrder(5);
    // A high order on the back layer stays behind.
    Ref<engine::SpriteRenderer> back = MakeSprite("Back layer", Vector3(0.0f, 1.0f, -5.0f), Color::yellow);
    // The nearest sprite and the highest order, so the layer has to be compared before either of
    // them.
    back->set_sortingLayerName("Background");
    back->set_sortingOrder(100);
    world().RunFrame(0.02);
    // The image covers the whole frame; the pixel checks below state the key results without
    // depending on the stored file. Sprites are 20 pixels wide: red covers columns 12 to 31, green
    // 22 to 41 and blue 32 to 51.
    EXPECT_TRUE(golden().Matches(engine::BackBuffer::GetSurface(), "sorting"));
    EXPECT_TRUE(Same(Pixel(27, 18), Color32(255, 0, 0, 255)));  // red over green
    EXPECT_TRUE(Same(Pixel(37, 18), Color32(0, 0, 255, 255)));  // blue over green
}

TEST_F(RenderTest, AlphaBlendsOverWhatIsBehind) {
    MakeCamera("Camera");
    MakeSprite("Opaque", Vector3(-0.5f, 0.0f, 0.0f), Color::blue);
    // Both sprites lie at z 0, so the order is what makes the transparent one draw after the blue
    // one.
    MakeSprite("Half", Vector3(0.5f, 0.0f, 0.0f), Color(1.0f, 0.0f, 0.0f, 0.5f))->set_sortingOrder(1);
    world().RunFrame(0.02);
    EXPECT_TRUE(golden().Matches(engine::BackBuffer::GetSurface(), "alpha"));
    // Half red plus half of the blue behind is 127.5 in both channels, rounded to 128. The
    // result's alpha stays 255 although the sprite's is 0.5.
    EXPECT_TRUE(Same(Pixel(32, 18), Color32(128, 0, 128, 255)));
    EXPECT_TRUE(Same(Pixel(40, 18), Color32(128, 0, 0, 255)));
}

TEST_F(RenderTest, PointAndBilinearFiltering) {
    MakeCamera("Camera");
    for (const engine::FilterMode mode : {engine::FilterMode::Point, engine::FilterMode::Bilinear}) {
        Ref<engine::Texture2D> checker = engine::NewObject<engine::Texture2D>(2, 2);
        checker->SetPixel(0, 0, Color::white);
        checker->SetPixel(1, 1, Color::white);
        checker->SetPixel(1, 0, Color::black);
        checker->SetPixel(0, 1, Color::black);
        checker->set_filterMode(mode);
        // Without clamping, bilinear samples near the border would mix in the texel from the
        // opposite side.
        checker->set_wrapMode(engine::TextureWrapMode::Clamp);
        // Point goes left and bilinear right. At 24 pixels wide they cover columns 5 to 28 and 35
        // to 58, with a gap between them.
        const float x = mode == engine::FilterMode::Point ? -1.5f : 1.5f;
        Ref<engine::SpriteRenderer> renderer = MakeSprite("Checker", Vector3(x, 0.0f, 0.0f), Color::white);
        // Replaces the plain sprite from MakeSprite. 2 pixels at 2 / 2.4 per unit make 2.4 units,
        // so one texel fills 12 screen pixels.
        renderer->set_sprite(engine::Sprite::Create(checker, engine::Rect(0.0f, 0.0f, 2.0f, 2.0f),
                                                    engine::Vector2(0.5f, 0.5f), 2.0f / 2.4f));
    }
    world().RunFrame(0.02);
    EXPECT_TRUE(golden().Matches(engine::BackBuffer::GetSurface(), "filtering"));
}

TEST_F(RenderTest, PropertyBlockColourLeavesTheSharedMaterial) {
    MakeCamera("Camera");
    Ref<engine::Material> shared =
        engine::NewObject<engine::Material>(engine::Shader::Find("Sprites/Default"));
    Ref<engine::SpriteRenderer> tinted = MakeSprite("Tinted", Vector3(-1.2f, 0.0f, 0.0f), Color::white);
    Ref<engine::SpriteRenderer> plain = MakeSprite("Plain", Vector3(1.2f, 0.0f, 0.0f), Color::white);
    tinted->set_sharedMaterial(shared);
    plain->set_sharedMaterial(shared);
    engine::MaterialPropertyBlock block;
    // The block starts from the renderer's present overrides, so setting it back would not drop
    // any that were there.
    tinted->GetPropertyBlock(block);
    block.SetColor(engine::Material::kColor, Color(0.0f, 1.0f, 0.0f, 1.0f));
    tinted->SetPropertyBlock(block);
    world().RunFrame(0.02);
    EXPECT_TRUE(golden().Matches(engine::BackBuffer::GetSurface(), "block_colour"));
    // The tint lives in the renderer's block. Written to the material, it would have coloured the
    // plain sprite as well.
    EXPECT_TRUE(shared->get_color().Equals(Color::white));
    EXPECT_TRUE(Same(Pixel(20, 18), Color32(0, 255, 0, 255)));
    EXPECT_TRUE(Same(Pixel(44, 18), Color32(255, 255, 255, 255)));
}

TEST_F(RenderTest, UnitQuadsAtAKnownDepthInBothProjections) {
    struct Case {
        bool orthographic;
        const char* golden;
    };
    for (const Case& c : {Case{true, "quad_orthographic"}, Case{false, "quad_projected"}}) {
        // Drops the quads and camera of the previous projection. Prepare has to follow, because
        // the new world needs rendering, the screen size and the layers set up again.
        RestartWorld();
        Prepare();
        MakeCamera("Camera", c.orthographic, Vector3(0.0f, 0.0f, -2.0f));
        MakeQuad("Near", Vector3(-1.0f, 0.0f, 0.0f), Color::green);
        // From z -2 the quads are 2 and 4 units away. Orthographic draws both at 10 pixels per
        // unit; in perspective the far one comes out half as large as the near one.
        MakeQuad("Far", Vector3(1.0f, 0.0f, 2.0f), Color::red);
        world().RunFrame(0.02);
        EXPECT_TRUE(golden().Matches(engine::BackBuffer::GetSurface(), c.golden)) << c.golden;
    }
}

TEST_F(RenderTest, TwoEffectChainInComponentOrder) {
    Ref<engine::Camera> camera = MakeCamera("Camera");
    // Placed ahead of the effects: a component without OnRenderImage must neither break the chain
    // nor take a step in it.
    camera->get_gameObject()->AddComponent<BystanderBehaviour>();
    camera->get_gameObject()->AddComponent<InvertEffect>();
    camera->get_gameObject()->AddComponent<HalfShadeEffect>();
    // 4 units are 40 pixels: columns 12 to 51 and the full height, which leaves black at the sides
    // for the first pixel check.
    MakeSprite("Red", Vector3(0.0f, 0.0f, 0.0f), Color::red, 4.0f);
    const int32_t before = engine::RenderTexture::get_pooledCount();
    world().RunFrame(0.02);
    EXPECT_TRUE(golden().Matches(engine::BackBuffer::GetSurface(), "effect_chain"));
    EXPECT_TRUE(Same(Pixel(2, 2), Color32(255, 255, 255, 255)));  // black inverted, left half kept
    // This pixel proves the order. Red inverts to (0, 255, 255) and a quarter of that is 64;
    // shading first would have given about (191, 255, 255).
    EXPECT_TRUE(Same(Pixel(40, 18), Color32(0, 64, 64, 255)));    // red inverted, then darkened
    EXPECT_GT(engine::RenderTexture::get_pooledCount(), before);  // the chain's temporaries went back
}

TEST_F(RenderTest, BlitWithAPassIndexDrawsThatPassOnly) {
    engine::ShaderDef def;
    def.name = "Test/TwoPasses";
    // Pass 0 would paint the whole screen red, so a wrong index cannot go unnoticed.
    engine::ShaderPass red;
    red.fragment = [](const engine::Fragment&, const engine::MaterialView&, const engine::RenderContext&) {
        return Color::red;
    };
    engine::ShaderPass gradient;
    gradient.fragment = [](const engine::Fragment& f, const engine::MaterialView& m,
                           const engine::RenderContext&) {
        const Color source = m.Sample(engine::Material::kMainTex, f.uv);
        // Red and blue carry the uv and green comes from the source, so one image shows both the
        // interpolation and the texture lookup.
        return Color(f.uv.x, source.g, f.uv.y, 1.0f);
    };
    def.passes = {red, gradient};
    engine::Shader::Register(def);
    Ref<engine::Material> material =
        engine::NewObject<engine::Material>(engine::Shader::Find("Test/TwoPasses"));
    // No camera or frame is involved. An empty destination means the back buffer, and the last
    // argument selects the gradient pass.
    engine::Graphics::Blit(SolidTexture(4, 4, Color32(0, 128, 0, 255)), nullptr, material, 1);
    EXPECT_TRUE(golden().Matches(engine::BackBuffer::GetSurface(), "blit_pass"));
    // 0.5 / 64 * 255 is 1.99, which rounds to 2.
    EXPECT_EQ(Pixel(0, 0).r, 2);  // uv at the first pixel centre: 0.5 / 64
    EXPECT_EQ(Pixel(0, 0).g, 128);
}

TEST_F(RenderTest, RenderTextureAsSpriteSource) {
    Ref<engine::RenderTexture> target = engine::NewObject<engine::RenderTexture>(32, 18, 0);
    target->set_filterMode(engine::FilterMode::Point);
    Ref<engine::Camera> offscreen = MakeCamera("Offscreen");
    offscreen->set_targetTexture(target);
    // The two masks share no layer: this camera sees layer 8 alone and the main one layer 0 alone,
    // so the yellow sprite can reach the screen only through the texture.
    offscreen->set_cullingMask(1 << 8);
    // The lower depth renders first, so the texture is filled before the main camera samples it.
    offscreen->set_depth(-1.0f);
    offscreen->set_backgroundColor(Color(0.0f, 0.0f, 0.5f, 1.0f));
    Ref<engine::Camera> main = MakeCamera("Main");
    main->set_cullingMask(1 << 0);
    Ref<engine::SpriteRenderer> seen = MakeSprite("Seen offscreen", Vector3(0.0f, 0.0f, 0.0f), Color::yellow);
    seen->get_gameObject()->set_layer(8);
    Ref<engine::SpriteRenderer> screen = MakeSprite("Screen", Vector3(0.0f, 0.0f, 0.0f), Color::white);
    // 32 x 18 texels at 10 per unit cover 32 x 18 screen pixels, one to one. The offscreen view
    // has 5 pixels per unit, so the yellow sprite appears 10 pixels wide, in columns 27 to 36.
    screen->set_sprite(engine::Sprite::Create(target, engine::Rect(0.0f, 0.0f, 32.0f, 18.0f),
                                              engine::Vector2(0.5f, 0.5f), 10.0f));
    world().RunFrame(0.02);
    EXPECT_TRUE(golden().Matches(engine::BackBuffer::GetSurface(), "render_texture_sprite"));
    EXPECT_TRUE(Same(Pixel(32, 18), Color32(255, 235, 4, 255)));  // the yellow sprite, via the texture
}

TEST_F(RenderTest, ClearFlagNothingAccumulates) {
    Ref<engine::Camera> camera = MakeCamera("Camera");
    Ref<engine::SpriteRenderer> mover = MakeSprite("Mover", Vector3(-2.0f, 0.0f, 0.0f), Color::cyan, 0.6f);
    world().RunFrame(0.02);
    // Changed after the first frame, which has cleared the back buffer to black and so gives the
    // traces a known background.
    camera->set_clearFlags(engine::CameraClearFlags::Nothing);
    for (int frame = 1; frame < 4; ++frame) {
        // Steps of 1.2 units are 12 pixels, twice the sprite's width, so the four traces, centred
        // on columns 12, 24, 36 and 48, stay apart.
        mover->get_transform()->set_position(Vector3(-2.0f + static_cast<float>(frame) * 1.2f, 0.0f, 0.0f));
        world().RunFrame(0.02);
    }
    EXPECT_TRUE(golden().Matches(engine::BackBuffer::GetSurface(), "clear_nothing"));
    EXPECT_TRUE(Same(Pixel(12, 18), Color32(0, 255, 255, 255)));  // the first frame's trace
}

TEST_F(RenderTest, DrawMeshOnlyByTheNamedCameraInThatFrame) {
    // The size of the screen, so the same pixel position can be compared in both cameras.
    Ref<engine::RenderTexture> other = engine::NewObject<engine::RenderTexture>(kWidth, kHeight, 0);
    Ref<engine::Camera> named = MakeCamera("Named");
    Ref<engine::Camera> bystander = MakeCamera("Bystander");
    bystander->set_targetTexture(other);
    Ref<MeshQueuer> queuer = engine::GameObject::Create("Queuer")->AddComponent<MeshQueuer>();
    queuer->mesh = engine::Mesh::CreateQuad();
    queuer->material = engine::NewObject<engine::Material>(engine::Shader::Find("Unlit/Color"));
    queuer->material->set_color(Color::magenta);
    // Both cameras would otherwise see the same scene; this argument is the one reason the quad is
    // missing from the other target.
    queuer->camera = named;
    queuer->armed = true;
    world().RunFrame(0.02);
    EXPECT_TRUE(golden().Matches(engine::BackBuffer::GetSurface(), "draw_mesh"));
    EXPECT_TRUE(Same(Pixel(32, 18), Color32(255, 0, 255, 255)));
    EXPECT_TRUE(Same(other->GetSurface().GetPixel(32, 18), Color32(0, 0, 0, 255)));
    world().RunFrame(0.02);
    // The queue does not carry over: nothing was queued in this frame, and the camera's clear has
    // removed the old quad.
    EXPECT_TRUE(Same(Pixel(32, 18), Color32(0, 0, 0, 255)));
}

TEST_F(RenderTest, ReplacementShaderAndPremultipliedBlend) {
    Ref<engine::Camera> camera = MakeCamera("Camera");
    camera->set_backgroundColor(Color(0.0f, 0.0f, 1.0f, 1.0f));
    MakeSprite("Sprite", Vector3(-1.5f, 0.0f, 0.0f), Color::white);
    // The camera draws the sprite with this shader in place of the one in its own material.
    camera->SetReplacementShader(
        TestShader("Test/Premultiplied", engine::BlendMode::Premultiplied,
                   [](const engine::Fragment&, const engine::MaterialView&, const engine::RenderContext&) {
                       // Red is already multiplied by the alpha of 0.5.
                       return Color(0.5f, 0.0f, 0.0f, 0.5f);
                   }),
        "");
    world().RunFrame(0.02);
    EXPECT_TRUE(golden().Matches(engine::BackBuffer::GetSurface(), "replacement_premultiplied"));
    // The source is added as it is: 0.5 red plus half of the blue background gives (128, 0, 128).
    // Multiplying by alpha again would leave red at 64.
    EXPECT_TRUE(Same(Pixel(17, 18), Color32(128, 0, 128, 255)));
    camera->ResetReplacementShader();
    world().RunFrame(0.02);
    // The white returns because the replacement belonged to the camera and left the sprite's
    // material unchanged.
    EXPECT_TRUE(Same(Pixel(17, 18), Color32(255, 255, 255, 255)));
}

}  // namespace
}  // namespace rendertest
