// Render resources: the temporaries pool, live counters, material copies, property blocks, shaders and
// the main camera.
#include <gtest/gtest.h>

#include "engine/base/Exception.h"
#include "engine/object/ProjectSettings.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderStats.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "tests/engine/render/RenderFixture.h"

namespace rendertest {
namespace {

using engine::Color;
using engine::Ref;
using engine::RenderResource;
using engine::RenderStats;
using engine::RenderTexture;

// Takes and gives back two temporaries every frame.
class TemporaryUser final : public engine::MonoBehaviour {
    ENGINE_TYPE(TemporaryUser, engine::MonoBehaviour, "Test.TemporaryUser")

public:
    // Both textures are requested before either is released, so one frame needs two distinct
    // textures at once. That is why the pool settles at 2 although the sizes are equal.
    void Update() override {
        Ref<RenderTexture> a = RenderTexture::GetTemporary(32, 16);
        Ref<RenderTexture> b = RenderTexture::GetTemporary(32, 16);
        RenderTexture::ReleaseTemporary(a);
        RenderTexture::ReleaseTemporary(b);
        RenderTexture::ReleaseTemporary(b);  // twice: ignored
    }
};

TEST_F(RenderTest, HundredFramesOfTemporariesKeepThePoolStable) {
    Ref<TemporaryUser> user = engine::GameObject::Create("User")->AddComponent<TemporaryUser>();
    world().RunFrame(0.02);
    // The baseline is taken after one frame, when the pool already holds its two textures. From
    // then on a frame must reuse them, so a single new texture in the loop would raise the count.
    const int32_t live = RenderStats::GetLiveCount(RenderResource::RenderTexture);
    EXPECT_EQ(RenderTexture::get_pooledCount(), 2);
    for (int i = 0; i < 100; ++i) {
        world().RunFrame(0.02);
        ASSERT_EQ(RenderStats::GetLiveCount(RenderResource::RenderTexture), live) << "frame " << i;
    }
    // Unused for 15 frames: freed.
    user->set_enabled(false);
    // One frame short of the lifetime both textures must still be pooled; the next frame frees
    // them. This pins the exact frame of the release, not just that it happens.
    world().RunFrames(RenderTexture::kTemporaryLifetimeFrames - 1, 0.02);
    EXPECT_EQ(RenderTexture::get_pooledCount(), 2);
    world().RunFrame(0.02);
    EXPECT_EQ(RenderTexture::get_pooledCount(), 0);
    EXPECT_EQ(RenderStats::GetLiveCount(RenderResource::RenderTexture), live - 2);
}

TEST_F(RenderTest, TemporariesMatchSizeDepthAndFormat) {
    Ref<RenderTexture> a = RenderTexture::GetTemporary(8, 8, 0);
    RenderTexture::ReleaseTemporary(a);
    // A released texture comes back for a request with the same size, depth and format. The call
    // also takes it out of the pool, which the next line relies on.
    EXPECT_EQ(RenderTexture::GetTemporary(8, 8, 0), a);
    EXPECT_NE(RenderTexture::GetTemporary(8, 8, 0), a);  // a is handed out again
    EXPECT_NE(RenderTexture::GetTemporary(8, 8, 16), a);
    EXPECT_NE(RenderTexture::GetTemporary(8, 8, 0, engine::RenderTextureFormat::ARGB32), a);
}

TEST_F(RenderTest, DestroyImmediateLowersTheLiveCounters) {
    struct Case {
        RenderResource kind;
        // Returning the base type lets one loop create and destroy resources of different classes.
        std::function<Ref<engine::Object>()> make;
    };
    const std::vector<Case> cases = {
        {RenderResource::Texture2D, [] { return engine::NewObject<engine::Texture2D>(4, 4); }},
        {RenderResource::RenderTexture, [] { return engine::NewObject<RenderTexture>(4, 4, 16); }},
        {RenderResource::Material,
         [] { return engine::NewObject<engine::Material>(engine::Shader::Find("Unlit/Color")); }},
        {RenderResource::Sprite,
         [] {
             // The texture made for the sprite counts under Texture2D, so the Sprite counter still
             // moves by exactly one.
             return engine::Sprite::Create(engine::NewObject<engine::Texture2D>(4, 4),
                                           engine::Rect(0, 0, 4, 4), engine::Vector2(0.5f, 0.5f));
         }},
        {RenderResource::Mesh, [] { return engine::Mesh::CreateQuad(); }},
    };
    for (const Case& c : cases) {
        // The baseline is read anew for each case, so resources that already exist do not disturb
        // the comparison.
        const int32_t before = RenderStats::GetLiveCount(c.kind);
        const Ref<engine::Object> made = c.make();
        EXPECT_EQ(RenderStats::GetLiveCount(c.kind), before + 1) << static_cast<int>(c.kind);
        engine::Object::DestroyImmediate(made);
        EXPECT_EQ(RenderStats::GetLiveCount(c.kind), before) << static_cast<int>(c.kind);
    }
}

TEST_F(RenderTest, RendererMaterialCopiesOnceAndLeavesTheSharedOne) {
    Ref<engine::Material> shared =
        engine::NewObject<engine::Material>(engine::Shader::Find("Sprites/Default"));
    Ref<engine::SpriteRenderer> renderer = MakeSprite("Sprite", engine::Vector3::zero, Color::white);
    renderer->set_sharedMaterial(shared);
    // Read after `shared` was made, so the rise by one further down is the renderer's copy alone.
    const int32_t before = RenderStats::GetLiveCount(RenderResource::Material);
    // The first call makes the renderer its own copy and the second returns that same copy. From
    // then on the shared getter returns the copy too, so `shared` is no longer what the renderer
    // draws with.
    Ref<engine::Material> own = renderer->get_material();
    EXPECT_NE(own, shared);
    EXPECT_EQ(renderer->get_material(), own);
    EXPECT_EQ(renderer->get_sharedMaterial(), own);
    EXPECT_EQ(RenderStats::GetLiveCount(RenderResource::Material), before + 1);
    own->set_color(Color::red);
    EXPECT_TRUE(shared->get_color().Equals(Color::white));
    // The renderer owns its copy: destroying the object brings the Material count back to the
    // baseline. The material it was copied from has to survive, which the last check tests through
    // the reference turning false for a destroyed object.
    engine::Object::DestroyImmediate(renderer->get_gameObject());
    EXPECT_EQ(RenderStats::GetLiveCount(RenderResource::Material), before);
    EXPECT_TRUE(static_cast<bool>(shared));
}

TEST_F(RenderTest, PropertyBlockSettersReadModifyWrite) {
    Ref<engine::SpriteRenderer> renderer = MakeSprite("Sprite", engine::Vector3::zero, Color::white);
    // Setting a block replaces the old one whole, so the current values are fetched first. Without
    // the fetch, setting _Strength would lose the _Fade of 0.5 set just before.
    const auto setFloat = [&](const char* name, float value) {
        engine::MaterialPropertyBlock block;
        renderer->GetPropertyBlock(block);
        block.SetFloat(name, value);
        renderer->SetPropertyBlock(block);
    };
    setFloat("_Fade", 0.5f);
    setFloat("_Strength", 2.0f);
    engine::MaterialPropertyBlock read;
    renderer->GetPropertyBlock(read);
    EXPECT_EQ(read.GetFloat("_Fade"), 0.5f);
    EXPECT_EQ(read.GetFloat("_Strength"), 2.0f);
    // Setting a block replaces the renderer's: one made from scratch drops the other values.
    engine::MaterialPropertyBlock fresh;
    fresh.SetFloat("_Fade", 1.0f);
    renderer->SetPropertyBlock(fresh);
    renderer->GetPropertyBlock(read);
    // `read` still held _Strength 2.0 from the earlier fetch. Getting 0 shows that fetching
    // overwrites the block instead of merging into it, and that an unset float reads as 0.
    EXPECT_EQ(read.GetFloat("_Strength"), 0.0f);
    // Block values stay with the renderer; none of them may leak into the material that other
    // renderers can share.
    EXPECT_TRUE(renderer->get_sharedMaterial()->get_values().get_isEmpty());
}

TEST_F(RenderTest, ShadersByNameAndTags) {
    EXPECT_FALSE(engine::Shader::Find("No/Such/Shader"));
    // Looking up a name twice gives the same shader object, not two equal ones.
    EXPECT_EQ(engine::Shader::Find("Sprites/Default"), engine::Shader::Find("Sprites/Default"));
    Ref<engine::Material> material =
        engine::NewObject<engine::Material>(engine::Shader::Find("Sprites/Default"));
    EXPECT_EQ(material->GetTag("RenderType", false), "Transparent");
    // A missing tag gives the caller's fallback, or an empty string when none is passed.
    EXPECT_EQ(material->GetTag("Mirror", false, "none"), "none");
    EXPECT_EQ(material->GetTag("Mirror", true), "");
    EXPECT_EQ(material->get_renderQueue(), 3000);
    material->set_renderQueue(2000);
    EXPECT_EQ(material->get_renderQueue(), 2000);
    EXPECT_TRUE(material->HasProperty("_MainTex"));
    EXPECT_FALSE(material->HasProperty("_Nothing"));
    EXPECT_THROW(engine::NewObject<engine::Material>(Ref<engine::Shader>()), engine::ArgumentNullError);
    // Keywords are global state reached through static calls, so the test switches off what it
    // switched on.
    engine::Shader::EnableKeyword("MIRROR_ON");
    EXPECT_TRUE(engine::Shader::IsKeywordEnabled("MIRROR_ON"));
    engine::Shader::DisableKeyword("MIRROR_ON");
    EXPECT_FALSE(engine::Shader::IsKeywordEnabled("MIRROR_ON"));
}

TEST_F(RenderTest, MainCameraIsTheFirstEnabledTaggedOne) {
    EXPECT_FALSE(engine::Camera::get_main());
    Ref<engine::Camera> untagged = MakeCamera("Untagged");
    EXPECT_FALSE(engine::Camera::get_main());
    Ref<engine::Camera> first = MakeCamera("First");
    // `second` gets the tag before `first` does, so the later checks can tell the order of the
    // cameras from the order of tagging.
    Ref<engine::Camera> second = MakeCamera("Second");
    second->get_gameObject()->set_tag(engine::ProjectSettings::kMainCameraTag);
    EXPECT_EQ(engine::Camera::get_main(), second);  // the tag change is seen
    first->get_gameObject()->set_tag(engine::ProjectSettings::kMainCameraTag);
    EXPECT_EQ(engine::Camera::get_main(), first);  // same depth: the earlier one
    second->set_depth(-1.0f);
    EXPECT_EQ(engine::Camera::get_main(), second);  // lower depth wins
    second->set_enabled(false);
    EXPECT_EQ(engine::Camera::get_main(), first);
    first->get_gameObject()->SetActive(false);
    EXPECT_FALSE(engine::Camera::get_main());
    first->get_gameObject()->SetActive(true);
    EXPECT_EQ(engine::Camera::get_main(), first);
    // With `first` gone no candidate is left: `second` is still disabled and the remaining camera
    // has no tag.
    engine::Object::DestroyImmediate(first->get_gameObject());
    EXPECT_FALSE(engine::Camera::get_main());
    // Disabled cameras are not counted, so of the two left only the untagged one remains.
    EXPECT_EQ(engine::Camera::get_allCamerasCount(), 1);
    (void)untagged;
}

TEST_F(RenderTest, RendererSortingLayersAndVisibility) {
    MakeCamera("Camera");
    Ref<engine::SpriteRenderer> shown = MakeSprite("Shown", engine::Vector3::zero, Color::white);
    Ref<engine::SpriteRenderer> hidden = MakeSprite("Hidden", engine::Vector3::zero, Color::white);
    hidden->get_gameObject()->set_layer(9);
    shown->set_sortingLayerName("Foreground");
    // The ids met in this test are Background 0, Default 1 and Foreground 2.
    EXPECT_EQ(shown->get_sortingLayerID(), 2);
    shown->set_sortingLayerName("Undeclared");
    EXPECT_EQ(shown->get_sortingLayerID(), 1);  // counts as Default
    shown->set_sortingLayerID(0);
    EXPECT_EQ(shown->get_sortingLayerName(), "Background");
    Ref<engine::Camera> camera = engine::Camera::get_allCameras().front();
    // Clears bit 9 and keeps the others, so the camera skips the layer `hidden` was put on.
    camera->set_cullingMask(~(1 << 9));
    // Visibility is read after a frame has rendered with the new mask.
    world().RunFrame(0.02);
    EXPECT_TRUE(shown->get_isVisible());
    EXPECT_FALSE(hidden->get_isVisible());
    // A sprite's bounds: 2 x 2 units around its pivot, through the transform.
    shown->get_transform()->set_position(engine::Vector3(3.0f, 1.0f, 0.0f));
    // The sprite reaches 1 unit each way from its centre, so at (3, 1) the left edge is 3 - 1 = 2
    // and the top edge is 1 + 1 = 2.
    const engine::Bounds bounds = shown->get_bounds();
    EXPECT_FLOAT_EQ(bounds.get_min().x, 2.0f);
    EXPECT_FLOAT_EQ(bounds.get_max().y, 2.0f);
}

TEST_F(RenderTest, BadTextureSizesRaise) {
    EXPECT_THROW(engine::NewObject<engine::Texture2D>(0, 4), engine::ArgumentError);
    EXPECT_THROW(engine::NewObject<engine::Texture2D>(4, -1), engine::ArgumentError);
    // 70000 x 1 has few pixels, so here the length of a side is what gets refused. The next case,
    // 60000 x 60000, is 3.6 billion pixels, more than a signed 32-bit count can hold.
    EXPECT_THROW(engine::NewObject<engine::Texture2D>(70000, 1), engine::ArgumentError);
    EXPECT_THROW(engine::NewObject<engine::Texture2D>(60000, 60000), engine::ArgumentError);
    EXPECT_THROW(engine::NewObject<RenderTexture>(0, 0, 0), engine::ArgumentError);
    // The size is fine here; the depth of 8 is what gets refused, while 0 and 16 are accepted in
    // the tests above.
    EXPECT_THROW(engine::NewObject<RenderTexture>(4, 4, 8), engine::ArgumentError);
    EXPECT_THROW(RenderTexture::GetTemporary(-2, 4), engine::ArgumentError);
    // The rectangle starts at 2 and is 4 wide, so it ends at 6, outside the 4 x 4 texture.
    EXPECT_THROW(engine::Sprite::Create(engine::NewObject<engine::Texture2D>(4, 4), engine::Rect(2, 2, 4, 4),
                                        engine::Vector2(0.5f, 0.5f)),
                 engine::ArgumentError);
}

}  // namespace
}  // namespace rendertest
