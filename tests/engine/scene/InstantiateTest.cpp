// Object::Instantiate: a three-level prefab copied awake, references remapped, names, placements,
// parents, components as originals, live originals and other objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/object/Transform.h"
#include "engine/scene/AssetDatabase.h"
#include "tests/engine/scene/SceneKit.h"

namespace engine {
namespace {

using testkit::CallJournal;
using testkit::FixtureNote;
using testkit::FixtureProbe;
using testkit::FixtureSheet;
using Lines = std::vector<std::string>;

class InstantiateTest : public FixtureContentTest {
protected:
    // Returns the cached prefab asset, not a copy, so a change made to it would be seen by later
    // loads. It is null if the load fails.
    Ref<GameObject> Unit() { return AssetDatabase::Load<GameObject>("prefabs/unit.prefab.json"); }
};

TEST_F(InstantiateTest, AnActivePrefabCopyIsAwakeBeforeReturnWithItsReferencesRemapped) {
    const Ref<GameObject> prefab = Unit();
    ASSERT_TRUE(prefab);
    // The copy wakes up inside this call, so the journal already holds its callbacks when the next
    // line reads it.
    const Ref<GameObject> copy = Object::Instantiate(prefab);
    // Awake then OnEnable per component, tree order, before the call returned; the disabled one only wakes.
    EXPECT_EQ(CallJournal::Take(),
              (Lines{"Unit(Clone).FixtureProbe.Awake", "Unit(Clone).FixtureProbe.OnEnable",
                     "Body.FixtureProbe.Awake", "Body.FixtureProbe.OnEnable", "Hurtbox.FixtureProbe.Awake"}));
    EXPECT_EQ(copy->get_name(), std::string("Unit") + Object::kCloneSuffix);
    EXPECT_EQ(copy->get_tag(), "Enemy");
    // The copy goes into the active scene, not into the scene where its prefab is kept.
    EXPECT_EQ(copy->get_scene(), SceneList::get_activeScene());
    // An ASSERT, because the indexed reads below need all three components.
    ASSERT_EQ(copy->get_componentCount(), 3);
    // Comparing the addresses of the type records demands the exact type; a derived type would not
    // pass.
    EXPECT_EQ(&copy->GetComponentAtIndex(1)->GetType(), &FixtureProbe::StaticType());
    EXPECT_EQ(&copy->GetComponentAtIndex(2)->GetType(), &FixtureNote::StaticType());
    EXPECT_EQ(copy->GetComponent<FixtureNote>()->text, "second");

    const Ref<GameObject> body = copy->get_transform()->Find("Body")->get_gameObject();
    const Ref<GameObject> hurtbox = body->get_transform()->Find("Hurtbox")->get_gameObject();
    EXPECT_EQ(body->get_name(), "Body");  // children keep their names
    EXPECT_EQ(body->get_transform()->get_localPosition().y, 1.0f);
    EXPECT_EQ(hurtbox->get_layer(), 12);
    const Ref<FixtureProbe> probe = copy->GetComponent<FixtureProbe>();
    // A reference to something inside the copied tree must lead to its counterpart in the copy.
    // That holds for game objects, transforms and components alike.
    EXPECT_EQ(probe->target, body);
    EXPECT_EQ(probe->anchor, hurtbox->get_transform());
    EXPECT_EQ(probe->peer, hurtbox->GetComponent<FixtureProbe>());
    // Remapping also reaches into records stored within lists of other records.
    EXPECT_EQ(probe->phases[0].entries[0].target, hurtbox);
    // The reference from a child back up to the root is remapped too, although it points against
    // the order of the tree.
    EXPECT_EQ(hurtbox->GetComponent<FixtureProbe>()->target, copy);
    // The enabled flag is copied, which is why the Hurtbox probe has an Awake line in the journal
    // but no OnEnable.
    EXPECT_FALSE(hurtbox->GetComponent<FixtureProbe>()->get_enabled());
    EXPECT_EQ(probe->prefab, AssetDatabase::Load<GameObject>("prefabs/shot.prefab.json"));  // an asset stays

    // The prefab asset is neither changed nor awake.
    EXPECT_FALSE(prefab->GetComponent<FixtureProbe>()->get_awakeCalled());
    // Remapping must write to the copy only: the prefab's own reference still leads to the
    // prefab's Body.
    EXPECT_EQ(prefab->GetComponent<FixtureProbe>()->target,
              prefab->get_transform()->Find("Body")->get_gameObject());
    EXPECT_EQ(prefab->get_name(), "Unit");
}

TEST_F(InstantiateTest, PlacementFollowsTheOverloadUsed) {
    // The parent is moved and turned so that local and world values differ; with a parent at the
    // origin, mixing them up would go unnoticed.
    const Ref<GameObject> parent = GameObject::Create("Parent");
    parent->get_transform()->set_localPosition(Vector3(10, 0, 0));
    parent->get_transform()->set_localEulerAngles(Vector3(0, 0, 90));
    const Ref<GameObject> original = GameObject::Create("Original");
    const Ref<GameObject> holder = GameObject::Create("Holder");
    holder->get_transform()->set_localPosition(Vector3(1, 2, 0));
    original->get_transform()->SetParent(holder->get_transform(), false);
    // With the holder at (1, 2, 0) the original's world position becomes (1, 3, 0), different from
    // its local (0, 1, 0).
    original->get_transform()->set_localPosition(Vector3(0, 1, 0));
    original->get_transform()->set_localScale(Vector3(2, 2, 2));
    CallJournal::Clear();

    const Vector3 at(5, 6, 7);
    const Quaternion turned = Quaternion::Euler(0, 180, 0);
    // The turn of 90 degrees about z takes (x, y) to (-y, x). Keeping the local (0, 1, 0) gives
    // (-1, 0, 0), moved by 10 to the world position (9, 0, 0). Keeping the world (1, 3, 0) means
    // (-9, 3, 0) from the parent, turned back to the local (3, 9, 0). In the same way (5, 6, 7)
    // becomes (6, 5, 7). A braced list is evaluated from left to right, so the copies are made in
    // the order of the rows.
    const struct {
        const char* name;
        Ref<GameObject> copy;
        // Null for a copy that must end up as a root.
        Ref<Transform> parent;
        Vector3 position;
        Vector3 localPosition;
    } cases[] = {
        {"original: its world pose, a root", Object::Instantiate(original), nullptr, Vector3(1, 3, 0),
         Vector3(1, 3, 0)},
        {"under a parent, local pose kept", Object::Instantiate(original, parent->get_transform()),
         parent->get_transform(), Vector3(9, 0, 0), Vector3(0, 1, 0)},
        {"under a parent, world pose kept", Object::Instantiate(original, parent->get_transform(), true),
         parent->get_transform(), Vector3(1, 3, 0), Vector3(3, 9, 0)},
        {"at a position, a root", Object::Instantiate(original, at, turned), nullptr, at, at},
        {"at a position under a parent", Object::Instantiate(original, at, turned, parent->get_transform()),
         parent->get_transform(), at, Vector3(6, 5, 7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Ref<Transform> transform = c.copy->get_transform();
        EXPECT_EQ(transform->get_parent(), c.parent);
        // Allows a small error, since turning by 90 degrees in float arithmetic does not come out
        // exact.
        EXPECT_TRUE((transform->get_position() - c.position).get_magnitude() < 1e-4f)
            << transform->get_position().x;
        EXPECT_TRUE((transform->get_localPosition() - c.localPosition).get_magnitude() < 1e-4f)
            << transform->get_localPosition().x << " " << transform->get_localPosition().y;
        EXPECT_EQ(c.copy->get_name(), "Original(Clone)");
    }
    EXPECT_EQ(cases[0].copy->get_transform()->get_localScale().x, 2.0f);
    EXPECT_TRUE(cases[3].copy->get_transform()->get_rotation() == turned);
    // The rotation passed in is a world rotation: the copy faces the same way under the turned
    // parent as it does as a root.
    EXPECT_TRUE(cases[4].copy->get_transform()->get_rotation() == turned);
    // Parentless copies are the last roots of the active scene, in creation order.
    const std::vector<Ref<GameObject>> roots = SceneList::get_activeScene().GetRootGameObjects();
    ASSERT_GE(roots.size(), 2u);
    // Only the first and fourth copies have no parent, so they are the last two roots; the other
    // three hang below `parent`.
    EXPECT_EQ(roots[roots.size() - 2], cases[0].copy);
    EXPECT_EQ(roots.back(), cases[3].copy);
}

TEST_F(InstantiateTest, AComponentOriginalGivesTheCopysMatchingComponent) {
    const Ref<GameObject> prefab = Unit();
    const Ref<FixtureNote> note = prefab->GetComponent<FixtureNote>();
    // Passing a component copies the whole object it sits on and returns the component at the same
    // place in the copy.
    const Ref<FixtureNote> copied = Object::Instantiate(note);
    ASSERT_TRUE(copied);
    EXPECT_NE(copied, note);
    EXPECT_EQ(copied->get_gameObject()->get_name(), "Unit(Clone)");
    EXPECT_EQ(copied->get_gameObject()->GetComponent<FixtureNote>(), copied);
    // Drops the Awake and OnEnable lines that the copy's probes have just written.
    CallJournal::Clear();
}

TEST_F(InstantiateTest, ALiveOriginalIsCopiedAsItsSerializedValuesNowAndInactiveCopiesWaitToWake) {
    const Ref<GameObject> original = GameObject::Create("Live");
    const Ref<FixtureProbe> probe = original->AddComponent<FixtureProbe>();
    probe->count = 42;
    probe->objectKey = "Live|key";  // run-time only
    probe->phase.fired = true;      // run-time only inside a record
    const Ref<GameObject> child = GameObject::Create("Sleeper");
    child->get_transform()->SetParent(original->get_transform());
    // The child is inactive by its own flag, apart from its parent's state, so its copy must stay
    // asleep when the root is switched on later.
    child->SetActive(false);
    child->AddComponent<FixtureProbe>();
    // Switched off before the copy is made, because the copy takes over the flag and then waits to
    // wake.
    original->SetActive(false);
    // Removes the lines written by the original, so that what follows concerns the copy alone.
    CallJournal::Clear();

    const Ref<GameObject> copy = Object::Instantiate(original);
    EXPECT_TRUE(CallJournal::Take().empty());  // an inactive copy is not awake
    EXPECT_FALSE(copy->get_activeSelf());
    const Ref<FixtureProbe> copied = copy->GetComponent<FixtureProbe>();
    // The 42 was set at run time, so the copy is made from the values of the moment. Fields that
    // are not serialized start at their defaults instead, including those inside a record.
    EXPECT_EQ(copied->count, 42);
    EXPECT_EQ(copied->objectKey, "");
    EXPECT_FALSE(copied->phase.fired);

    copy->SetActive(true);
    // Waking the root brings two lines and none from Sleeper. The child's probe gets its Awake
    // only when the child is activated itself, further down.
    EXPECT_EQ(CallJournal::Take(),
              (Lines{"Live(Clone).FixtureProbe.Awake", "Live(Clone).FixtureProbe.OnEnable"}));
    copy->get_transform()->Find("Sleeper")->get_gameObject()->SetActive(true);
    EXPECT_EQ(CallJournal::Take(), (Lines{"Sleeper.FixtureProbe.Awake", "Sleeper.FixtureProbe.OnEnable"}));
}

TEST_F(InstantiateTest, OtherObjectsAreCopiedAloneAndANullOriginalIsRefused) {
    // A sheet is neither a game object nor a component, so there is no tree to copy and no scene
    // to place the copy in.
    const Ref<FixtureSheet> sheet = AssetDatabase::Load<FixtureSheet>("sprites/icons.testsheet.json");
    const Ref<FixtureSheet> copy = Object::Instantiate(sheet);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, sheet);
    EXPECT_EQ(copy->get_name(), sheet->get_name() + "(Clone)");
    // An empty original is an error by the caller and throws; no null copy is returned.
    EXPECT_THROW(Object::Instantiate(Ref<GameObject>()), ArgumentError);
}

}  // namespace
}  // namespace engine
