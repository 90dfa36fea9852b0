// The image-effect bases: support checks, materials made and reused, switching off, shader files.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/base/LogType.h"
#include "engine/render/Graphics.h"
#include "engine/render/ImageEffectBase.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderEffectBase.h"
#include "engine/render/SystemInfo.h"
#include "engine/scene/AssetDatabase.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/support/TempFolder.h"

namespace rendertest {
namespace {

using engine::Ref;

// An effect in the style of the game's tint blit: checks, then blits through its material.
class CheckedEffect final : public engine::ImageEffectBase {
    ENGINE_TYPE(CheckedEffect, engine::ImageEffectBase, "Test.CheckedEffect")

public:
    // Called from OnRenderImage on each rendered frame, so it has to be cheap to repeat and must
    // notice when support goes away after the effect has already worked.
    bool CheckResources() override {
        CheckSupport(false);
        // The current material is passed back in so that it can be kept; the test relies on a
        // second frame returning the same object.
        material = CheckShaderAndCreateMaterial(shader, material);
        // The flag is read after both calls, so the answer reflects the state they leave behind.
        if (!get_isSupported()) {
            ReportAutoDisable();
        }
        return get_isSupported();
    }
    void OnRenderImage(Ref<engine::RenderTexture> source, Ref<engine::RenderTexture> destination) override {
        if (!CheckResources()) {
            // A refused effect still copies the frame, since the destination would otherwise get
            // no image from it.
            engine::Graphics::Blit(source, destination);
            return;
        }
        engine::Graphics::Blit(source, destination, material);
    }
    // Stays empty until a test assigns it; an empty shader is the failing case.
    Ref<engine::Shader> shader;
    Ref<engine::Material> material;
};

class ShadedEffect final : public engine::ShaderEffectBase {
    ENGINE_TYPE(ShadedEffect, engine::ShaderEffectBase, "Test.ShadedEffect")
};

TEST_F(RenderTest, ImageEffectBaseMakesItsMaterialOnceAndSwitchesOffWithoutSupport) {
    Ref<engine::Camera> camera = MakeCamera("Camera");
    Ref<CheckedEffect> effect = camera->get_gameObject()->AddComponent<CheckedEffect>();
    // Assigned before the first frame, because the checks run while that frame renders.
    effect->shader = engine::Shader::Find("Unlit/Texture");
    world().RunFrame(0.02);
    const Ref<engine::Material> first = effect->material;
    ASSERT_TRUE(first);
    world().RunFrame(0.02);
    EXPECT_EQ(effect->material, first);
    EXPECT_TRUE(effect->get_enabled());

    // A global switch, picked up by the next CheckResources call rather than at once.
    engine::SystemInfo::set_supportsImageEffects(false);
    world().RunFrame(0.02);
    EXPECT_FALSE(effect->get_enabled());
    EXPECT_EQ(world().get_log().Expect(engine::LogType::Warning, "ImageEffectBase::ReportAutoDisable"), 1);

    // Restored before the second effect is added, so that the missing shader is the reason it
    // switches off.
    engine::SystemInfo::set_supportsImageEffects(true);
    Ref<CheckedEffect> broken = camera->get_gameObject()->AddComponent<CheckedEffect>();
    world().RunFrame(0.02);
    EXPECT_FALSE(broken->get_enabled());
    EXPECT_EQ(world().get_log().Expect(engine::LogType::Error, "no shader on 'Camera' (CheckedEffect)"), 1);
}

TEST_F(RenderTest, ShaderEffectBaseMaterialLivesWhileEnabled) {
    Ref<engine::Camera> camera = MakeCamera("Camera");
    Ref<ShadedEffect> without = camera->get_gameObject()->AddComponent<ShadedEffect>();
    world().RunFrame(0.02);
    EXPECT_FALSE(without->get_enabled());  // no shader

    Ref<ShadedEffect> effect = camera->get_gameObject()->AddComponent<ShadedEffect>();
    effect->set_shader(engine::Shader::Find("Unlit/Texture"));
    world().RunFrame(0.02);
    EXPECT_TRUE(effect->get_enabled());
    // The baseline is taken after a rendered frame and before the first get_material. The count
    // then rises by one over two calls, so the getter makes the material on first use and returns
    // it again later.
    const int32_t before = engine::RenderStats::GetLiveCount(engine::RenderResource::Material);
    const Ref<engine::Material> material = effect->get_material();
    EXPECT_EQ(effect->get_material(), material);
    EXPECT_EQ(engine::RenderStats::GetLiveCount(engine::RenderResource::Material), before + 1);
    effect->set_enabled(false);
    // The reference is still held here, yet it tests false: disabling destroys the material at
    // once, without waiting for a frame, and a Ref to a destroyed object counts as empty.
    EXPECT_FALSE(material);
    EXPECT_EQ(engine::RenderStats::GetLiveCount(engine::RenderResource::Material), before);
}

TEST_F(RenderTest, ShaderFilesNameRegisteredShaders) {
    engine::test::TempFolder folder;
    engine::AssetDatabase::set_contentRoot(folder.get_Path());
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is loaded.
    std::ofstream(folder / "blur.shader.json") << R"({ "format": "shader/1", "name": "Unlit/Texture" })";
    std::ofstream(folder / "none.shader.json") << R"({ "format": "shader/1", "name": "Hidden/Nothing" })";
    // The file holds just a name; loading it yields the registered shader itself, not a copy.
    EXPECT_EQ(engine::AssetDatabase::Load<engine::Shader>("blur.shader.json"),
              engine::Shader::Find("Unlit/Texture"));
    // An unknown name gives an empty reference and one error that quotes the name.
    EXPECT_FALSE(engine::AssetDatabase::Load<engine::Shader>("none.shader.json"));
    EXPECT_EQ(world().get_log().Expect(engine::LogType::Error, "no shader is named 'Hidden/Nothing'"), 1);
}

}  // namespace
}  // namespace rendertest
