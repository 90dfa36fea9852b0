// The render callbacks, culling and its inversion, cameras rendered on request, and debug lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/MonoBehaviour.h"
#include "engine/object/ProjectSettings.h"
#include "engine/render/DebugOverlay.h"
#include "engine/render/GL.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/system/Debug.h"
#include "tests/engine/render/RenderFixture.h"

namespace rendertest {
namespace {

using engine::Color;
using engine::Color32;
using engine::Ref;
using engine::Vector3;

// Renders small scenes and checks which callbacks ran, which faces were drawn and how long debug
// lines last. CallbackRecorder components append their object's name and the callback to this one
// list, which makes the order across cameras and sprites visible. The list outlives a single test,
// so it has to be cleared before a scene is recorded. The other tests read single pixels of the
// back buffer after a frame.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// Serves cameras and renderers alike: on a camera the pre and post callbacks arrive, on a sprite
// OnWillRenderObject does. The name prefix tells the sources apart.
class CallbackRecorder final : public engine::MonoBehaviour {
    ENGINE_TYPE(CallbackRecorder, engine::MonoBehaviour, "Test.CallbackRecorder")

public:
    void OnPreRender() override { Calls().push_back(get_name() + ".OnPreRender"); }
    void OnPostRender() override { Calls().push_back(get_name() + ".OnPostRender"); }
    void OnWillRenderObject() override { Calls().push_back(get_name() + ".OnWillRenderObject"); }
};

TEST_F(RenderTest, RenderCallbacksRunOncePerCameraInDepthOrder) {
    Calls().clear();
    Ref<engine::Camera> second = MakeCamera("B");
    second->get_gameObject()->AddComponent<CallbackRecorder>();
    Ref<engine::Camera> first = MakeCamera("A");
    // A is created after B but has the lower depth, so A coming first shows that depth decides,
    // not creation order.
    first->set_depth(-1.0f);
    first->get_gameObject()->AddComponent<CallbackRecorder>();
    Ref<engine::SpriteRenderer> sprite = MakeSprite("S", Vector3::zero, Color::white);
    sprite->get_gameObject()->AddComponent<CallbackRecorder>();
    Ref<engine::Camera> hidden = MakeCamera("Hidden");
    // Disabled, so it adds nothing to the frame. Its own 8 x 8 target keeps the later explicit
    // render off the back buffer.
    hidden->set_enabled(false);
    hidden->set_targetTexture(engine::NewObject<engine::RenderTexture>(8, 8, 0));
    world().RunFrame(0.02);
    // The sprite is announced once for each camera that draws it, between that camera's pre and
    // post callbacks.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"A.OnPreRender", "S.OnWillRenderObject", "A.OnPostRender",
                                                 "B.OnPreRender", "S.OnWillRenderObject", "B.OnPostRender"}));
    // A disabled camera renders only when asked, at once.
    Calls().clear();
    hidden->Render();
    // Hidden carries no recorder, so the sprite's entry is the sole trace of this render.
    EXPECT_EQ(Calls(), std::vector<std::string>{"S.OnWillRenderObject"});
    // The 2-unit sprite fills 2 / 3.6 of the 8 rows, about 1.8 to 6.2, so row 4 is inside it.
    EXPECT_TRUE(Same(hidden->get_targetTexture()->GetSurface().GetPixel(4, 4), Color32(255, 255, 255, 255)));
}

TEST_F(RenderTest, BackFacesAreCulledAndInvertCullingSwapsThem) {
    MakeCamera("Camera");
    Ref<engine::GameObject> quad = engine::GameObject::Create("Quad");
    quad->AddComponent<engine::MeshFilter>()->set_mesh(engine::Mesh::CreateQuad());
    Ref<engine::MeshRenderer> renderer = quad->AddComponent<engine::MeshRenderer>();
    renderer->set_sharedMaterial(engine::NewObject<engine::Material>(engine::Shader::Find("Unlit/Color")));
    struct Case {
        float yaw;
        bool invert;
        bool drawn;
    };
    // The quad shows when exactly one flip is absent or both are present: facing the camera with
    // normal culling, or turned with inverted culling.
    for (const Case& c : {Case{0.0f, false, true}, Case{180.0f, false, false}, Case{180.0f, true, true},
                          Case{0.0f, true, false}}) {
        quad->get_transform()->set_rotation(engine::Quaternion::Euler(0.0f, c.yaw, 0.0f));
        // Global state that outlasts the frame, so each case sets it before rendering.
        engine::GL::set_invertCulling(c.invert);
        world().RunFrame(0.02);
        EXPECT_EQ(Same(Pixel(32, 18), Color32(255, 255, 255, 255)), c.drawn) << c.yaw << " " << c.invert;
    }
}

TEST_F(RenderTest, DebugLinesShowOverTheMainCameraWhileTheOverlayIsOn) {
    Ref<engine::Camera> camera = MakeCamera("Camera");
    camera->get_gameObject()->set_tag(engine::ProjectSettings::kMainCameraTag);
    // y 0.05 lands at 18 + 0.5 = 18.5, the centre of pixel row 18, so the line does not sit on a
    // border between rows.
    engine::Debug::DrawLine(Vector3(-3.0f, 0.05f, 0.0f), Vector3(3.0f, 0.05f, 0.0f), Color::red);
    EXPECT_EQ(engine::DebugOverlay::get_lineCount(), 0);  // off: not even kept
    engine::DebugOverlay::set_enabled(true);
    engine::Debug::DrawLine(Vector3(-3.0f, 0.05f, 0.0f), Vector3(3.0f, 0.05f, 0.0f), Color::red);
    // The second argument is a direction, not an end point: the ray runs from y -1 to y 1, rows 8
    // to 28, in column 32.
    engine::Debug::DrawRay(Vector3(0.05f, -1.0f, 0.0f), Vector3(0.0f, 2.0f, 0.0f), Color::green, 0.05f);
    world().RunFrame(0.02);
    EXPECT_TRUE(Same(Pixel(10, 18), Color32(255, 0, 0, 255)));
    EXPECT_TRUE(Same(Pixel(32, 12), Color32(0, 255, 0, 255)));
    EXPECT_EQ(engine::DebugOverlay::get_lineCount(), 1);  // the ray lasts 0.05 s
    // Counting the first frame this makes 0.08 s, past the ray's 0.05 s. The red line had no
    // duration and went after one frame.
    world().RunFrames(3, 0.02);
    EXPECT_EQ(engine::DebugOverlay::get_lineCount(), 0);
    EXPECT_TRUE(Same(Pixel(32, 12), Color32(0, 0, 0, 255)));
}

}  // namespace
}  // namespace rendertest
