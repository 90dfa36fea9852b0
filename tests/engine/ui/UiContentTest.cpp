// UI objects in scene and prefab files: "rect" gives a RectTransform, prefab instances replace their
// root's layout, clones and the writer keep it, and faults name their place.
#include <gtest/gtest.h>

#include "app/EngineModules.h"
#include "engine/object/Transform.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/ContentDocument.h"
#include "engine/scene/ObjectTreeReader.h"
#include "engine/scene/ObjectTreeWriter.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/ContentFixtures.h"

namespace uitest {
namespace {

// Turns scene text or fixture files into object trees in dormant scenes and checks the layout that
// arrives, reaching single objects through RectOf. Read and ReadFile differ in where the text
// comes from; both parse it into a ContentDocument and pass that to ObjectTreeReader, which
// returns the root objects. One test sends the writer's output back through Read to compare the
// two trees, and another expects faulty text to end in a ContentError. The base fixture is set up
// before the module types are registered, and both happen before a test reads anything.
class UiContent : public testkit::ContentWorldTest {
protected:
    UiContent() : ContentWorldTest(FIXTURES_DIR "/content") {}
    void SetUp() override {
        ContentWorldTest::SetUp();
        game::RegisterModuleTypes();
    }

    std::vector<Ref<GameObject>> Read(const std::string& text) {
        // The name given here opens the messages that FaultsNameTheirPlace expects, so the two
        // have to change together.
        const engine::ContentDocument document =
            engine::ContentDocument::Parse(text, "scenes/test.scene.json");
        return engine::ObjectTreeReader::ReadScene(document, engine::SceneList::CreateDormant("test"));
    }
    std::vector<Ref<GameObject>> ReadFile(const std::string& path) {
        // The first argument locates the file on disk; the second is the shorter name the document
        // goes by.
        const engine::ContentDocument document =
            engine::ContentDocument::Read(std::string(FIXTURES_DIR "/content/") + path, path);
        return engine::ObjectTreeReader::ReadScene(document, engine::SceneList::CreateDormant(path));
    }
    // An empty path means the root itself, other paths are looked up below it. The result tests
    // false when the object found has a plain transform, so callers assert on it before use.
    static Ref<RectTransform> RectOf(const Ref<GameObject>& root, const char* path) {
        const Ref<engine::Transform> found =
            path[0] == '\0' ? root->get_transform() : root->get_transform()->Find(path);
        return found.As<RectTransform>();
    }
};

TEST_F(UiContent, RectObjectsAndPrefabInstancesCarryTheirLayout) {
    const std::vector<Ref<GameObject>> roots = ReadFile("scenes/ui.scene.json");
    ASSERT_EQ(roots.size(), 1u);
    const Ref<RectTransform> canvas = RectOf(roots[0], "");
    ASSERT_TRUE(canvas);
    EXPECT_EQ(roots[0]->GetComponent<engine::Canvas>()->get_sortingOrder(), 2);
    // The root has no parent rectangle, so this size is its full size, and the corner figures
    // below build on 200 x 100.
    canvas->set_sizeDelta(Vector2(200.0f, 100.0f));

    // The instance's "rect" replaces the prefab root's: its own anchors, the defaults elsewhere.
    const Ref<RectTransform> left = RectOf(roots[0], "Left");
    ASSERT_TRUE(left);
    EXPECT_TRUE(Near(left->get_anchorMax(), Vector2(0.5f, 1.0f)));
    EXPECT_TRUE(Near(left->get_sizeDelta(), Vector2(100.0f, 100.0f)));
    EXPECT_TRUE(Near(left->get_anchoredPosition3D(), Vector3(3.0f, 0.0f, 1.0f)));
    // Without one, the prefab's layout stays, its children's too.
    const Ref<RectTransform> right = RectOf(roots[0], "Right");
    EXPECT_TRUE(Near(right->get_sizeDelta(), Vector2(-20.0f, -10.0f)));
    const Ref<RectTransform> badge = RectOf(roots[0], "Right/Badge");
    ASSERT_TRUE(badge);
    // The canvas ends at (100, 50). The instance's size of (-20, -10) takes 10 and 5 off that
    // side, which gives (90, 45), and the badge lies a further 4 and 2 in.
    EXPECT_TRUE(Near(badge->GetWorldCorners()[2], Vector3(90.0f - 4.0f, 45.0f - 2.0f, 0.0f)));
    EXPECT_EQ(right->GetComponent<engine::Image>()->get_color(), Color(1, 0, 0, 1));
}

TEST_F(UiContent, WriterAndClonesKeepTheLayout) {
    const std::vector<Ref<GameObject>> roots = ReadFile("scenes/ui.scene.json");
    // The root is resized in memory, so the written text has to carry the live value for the
    // comparison to hold.
    RectOf(roots[0], "")->set_sizeDelta(Vector2(300.0f, 120.0f));
    const engine::ContentDocument::Json written = engine::ObjectTreeWriter::WriteScene(roots);
    const std::vector<Ref<GameObject>> again = Read(engine::ContentText(written));
    // The three paths cover the root, an instance with its own "rect", and a child that comes from
    // inside a prefab.
    for (const char* path : {"", "Left", "Right/Badge"}) {
        SCOPED_TRACE(path);
        const Ref<RectTransform> a = RectOf(roots[0], path);
        const Ref<RectTransform> b = RectOf(again[0], path);
        ASSERT_TRUE(b);
        EXPECT_TRUE(Near(b->get_anchorMin(), a->get_anchorMin()));
        EXPECT_TRUE(Near(b->get_anchorMax(), a->get_anchorMax()));
        EXPECT_TRUE(Near(b->get_pivot(), a->get_pivot()));
        EXPECT_TRUE(Near(b->get_sizeDelta(), a->get_sizeDelta()));
        EXPECT_TRUE(Near(b->get_anchoredPosition3D(), a->get_anchoredPosition3D()));
    }
    // An instance under another parent keeps its anchored layout there.
    const Ref<GameObject> copy = engine::Object::Instantiate(RectOf(roots[0], "Right")->get_gameObject(),
                                                             RectOf(roots[0], "Left"), false);
    const Ref<RectTransform> badge = copy->get_transform()->Find("Badge").As<RectTransform>();
    ASSERT_TRUE(badge);
    // Passing false to Instantiate keeps the values relative to the parent, as SetParent does, so
    // the position and size are the same under "Left" as under the canvas.
    EXPECT_TRUE(Near(badge->get_anchoredPosition(), Vector2(-4.0f, -2.0f)));
    EXPECT_TRUE(
        Near(copy.As<GameObject>()->get_transform().As<RectTransform>()->get_sizeDelta(), Vector2(-20, -10)));
}

TEST_F(UiContent, FaultsNameTheirPlace) {
    struct Case {
        const char* text;
        const char* fault;
    };
    // The column counts from 1 and points at the faulty value, not its key: in the first row
    // "rect" starts at column 49 and its value at 57. In the second the key 'size' is unknown, yet
    // the place is its value at 66. The last row leaves out file and column and expects the path
    // and reason alone.
    const Case cases[] = {
        {R"({"format": "scene/1", "objects": [{"name": "A", "rect": {}, "transform": {}}]})",
         "scenes/test.scene.json:1:57: /objects/0/rect: an object has \"transform\" or \"rect\", not both"},
        {R"({"format": "scene/1", "objects": [{"name": "A", "rect": {"size": [1, 2]}}]})",
         "scenes/test.scene.json:1:66: /objects/0/rect/size: unknown key 'size'"},
        {R"({"format": "scene/1", "objects": [{"name": "A", "rect": {"pivot": [1]}}]})",
         "scenes/test.scene.json:1:67: /objects/0/rect/pivot: expected a Vector2"},
        {R"({"format": "scene/1", "objects": [{"name": "A", "rect": [0, 0]}]})",
         "scenes/test.scene.json:1:57: /objects/0/rect: expected a rect"},
        {R"({"format": "scene/1", "objects": [{"prefab": "prefabs/unit.prefab.json", "rect": {}}]})",
         "/objects/0/rect: the prefab's root has no RectTransform"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            Read(c.text);
            // Reached only when Read accepts the text; without it, a fault that is no longer
            // raised would pass unnoticed.
            ADD_FAILURE() << "no fault";
        } catch (const engine::ContentError& error) {
            // The expected text may stand anywhere in the message, which is what lets a row give
            // just part of it.
            EXPECT_NE(std::string(error.what()).find(c.fault), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace uitest
