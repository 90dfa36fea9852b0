// The object tree: lookup order, parenting and sibling order, paths, poses, tags, layers and scenes.
#include "engine/object/GameObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/object/LayerMask.h"
#include "engine/object/ProjectSettings.h"
#include "engine/object/Scene.h"
#include "engine/object/Transform.h"
#include "tests/support/ObjectBuilders.h"

namespace engine {
namespace {

// An empty component that stands in as the thing to look up. It has no state, so a result can
// differ only in which object it was found on and in what order.
class Probe : public MonoBehaviour {
    ENGINE_TYPE(Probe, MonoBehaviour, "Test.Probe")
};

// A second type beside Probe, so that a typed lookup has something to pass over when both sit on
// one object.
class Marker : public MonoBehaviour {
    ENGINE_TYPE(Marker, MonoBehaviour, "Test.HierarchyMarker")
};

using HierarchyTest = testkit::ObjectWorldTest;

// Turns a lookup result into object names, since a component reports the name of the object it
// sits on. Comparing name lists checks content and order at once and gives readable failures.
std::vector<std::string> NamesOf(const std::vector<Ref<Probe>>& probes) {
    std::vector<std::string> names;
    for (const Ref<Probe>& probe : probes) {
        names.push_back(probe->get_name());
    }
    return names;
}

// An empty reference becomes the text "null", so a lookup that finds nothing can be compared like
// any other result without dereferencing it.
std::string NameOf(const Ref<Probe>& probe) {
    return probe ? probe->get_name() : "null";
}

// In the tree text, parentheses hold children and a leading minus makes an object inactive. A21
// has no minus of its own but sits under inactive A2, so it counts as inactive too. B1 is in the
// same position under B.
TEST_F(HierarchyTest, LookupsWalkPreOrderAndSkipInactiveUnlessAsked) {
    const testkit::ObjectTree tree = testkit::BuildTree("Root(A(A1 -A2(A21)) -B(B1) C)");
    for (const char* name : {"Root", "A", "A1", "A2", "A21", "B", "B1", "C"}) {
        tree.Add<Probe>(name);
    }
    using V = std::vector<std::string>;
    // One row gives a start object, the flag, and the expected results of the four lookups. The
    // first-match fields agree with the front of the matching list, or with "null" when that list
    // is empty.
    struct Case {
        const char* start;
        bool includeInactive;
        V children;
        V parents;
        std::string firstChild;
        std::string firstParent;
    };
    // Downward results are in pre-order, start object first: A, A1, A2, A21, then B. An inactive
    // object hides its whole subtree going down, but going up it is merely stepped over. From A21
    // without the flag, A21 and A2 are skipped and the walk still reaches A and Root.
    const Case cases[] = {
        {"Root", false, V{"Root", "A", "A1", "C"}, V{"Root"}, "Root", "Root"},
        {"Root", true, V{"Root", "A", "A1", "A2", "A21", "B", "B1", "C"}, V{"Root"}, "Root", "Root"},
        {"A", false, V{"A", "A1"}, V{"A", "Root"}, "A", "A"},
        {"A2", false, V{}, V{"A", "Root"}, "null", "A"},
        {"A2", true, V{"A2", "A21"}, V{"A2", "A", "Root"}, "A2", "A2"},
        {"A21", false, V{}, V{"A", "Root"}, "null", "A"},
        {"A21", true, V{"A21"}, V{"A21", "A2", "A", "Root"}, "A21", "A21"},
        {"B1", false, V{}, V{"Root"}, "null", "Root"},
    };
    for (const Case& c : cases) {
        const Ref<GameObject> start = tree[c.start];
        // The start name alone is ambiguous, because some objects appear twice with different
        // flags, so the trace names both.
        SCOPED_TRACE(std::string(c.start) + (c.includeInactive ? " including inactive" : ""));
        EXPECT_EQ(NamesOf(start->GetComponentsInChildren<Probe>(c.includeInactive)), c.children);
        EXPECT_EQ(NamesOf(start->GetComponentsInParent<Probe>(c.includeInactive)), c.parents);
        EXPECT_EQ(NameOf(start->GetComponentInChildren<Probe>(c.includeInactive)), c.firstChild);
        EXPECT_EQ(NameOf(start->GetComponentInParent<Probe>(c.includeInactive)), c.firstParent);
        // Activity does not matter to the object's own list.
        EXPECT_EQ(start->GetComponents<Probe>().size(), 1u);
    }
}

// These lookups run before A1 gets a Marker of its own. The upward search begins at the object
// itself, so a Marker on A1 would be returned instead of the one on A.
TEST_F(HierarchyTest, NearestParentWinsAndComponentOrderIsKept) {
    const testkit::ObjectTree tree = testkit::BuildTree("Root(A(A1))");
    tree.Add<Marker>("Root");
    const Ref<Marker> nearest = tree.Add<Marker>("A");
    EXPECT_TRUE(tree["A1"]->GetComponentInParent<Marker>() == nearest);
    // Starting from a component must give the same answer as starting from its object.
    EXPECT_TRUE(tree["A1"]->get_transform()->GetComponentInParent<Marker>() == nearest);

    const Ref<Probe> first = tree.Add<Probe>("A1");
    const Ref<Marker> middle = tree.Add<Marker>("A1");
    const Ref<Probe> last = tree.Add<Probe>("A1");
    const std::vector<Ref<Probe>> probes = tree["A1"]->GetComponents<Probe>();
    // A fatal check, so a wrong count ends the test before the indexing below can read past the
    // vector.
    ASSERT_EQ(probes.size(), 2u);
    EXPECT_TRUE(probes[0] == first);
    EXPECT_TRUE(probes[1] == last);
    // Asking for the base type collects both Probes and the Marker in the order they were added,
    // so the Marker is at 1. The transform is not a script and is left out.
    const std::vector<Ref<MonoBehaviour>> scripts = tree["A1"]->GetComponents<MonoBehaviour>();
    ASSERT_EQ(scripts.size(), 3u);
    EXPECT_TRUE(scripts[1] == middle);
    // The transform takes index 0 and the three scripts take 1 to 3, which makes 4 the first index
    // out of range.
    EXPECT_TRUE(tree["A1"]->GetComponentAtIndex(0) == tree["A1"]->get_transform());
    EXPECT_THROW(tree["A1"]->GetComponentAtIndex(4), IndexOutOfRangeError);
}

void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-6) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-6) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-6) << what;
}

// Compares orientations rather than raw components, because a quaternion and its negation describe
// the same rotation.
void ExpectSameRotation(const Quaternion& actual, const Quaternion& expected) {
    // A negative dot product means the two lie on opposite signs, so the actual value is flipped
    // before the component checks. With actual (0, 0, 0, -1) and expected (0, 0, 0, 1) the dot is
    // -1 and the flip makes them equal.
    const float sign = Quaternion::Dot(actual, expected) < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(actual.x * sign, expected.x, 1e-6);
    EXPECT_NEAR(actual.y * sign, expected.y, 1e-6);
    EXPECT_NEAR(actual.z * sign, expected.z, 1e-6);
    EXPECT_NEAR(actual.w * sign, expected.w, 1e-6);
}

TEST_F(HierarchyTest, SetParentKeepsTheWorldPoseAppendsLastAndShiftsSiblings) {
    struct Case {
        const char* name;
        Vector3 position;
        Vector3 euler;
        Vector3 scale;
    };
    // Each row is the pose of the new parent. Turn and uneven scale are kept in separate rows, so
    // no row has a parent that is both rotated and scaled.
    const Case cases[] = {
        {"identity", Vector3::zero, Vector3::zero, Vector3::one},
        {"translated", Vector3(1.0f, 2.0f, 3.0f), Vector3::zero, Vector3::one},
        {"turned 180 about y", Vector3(-4.0f, 0.5f, 0.0f), Vector3(0.0f, 180.0f, 0.0f), Vector3::one},
        {"scaled", Vector3(0.25f, -1.0f, 2.0f), Vector3::zero, Vector3(2.0f, 3.0f, 4.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilt for each row, because the move changes the sibling indices that are checked at
        // the end.
        const testkit::ObjectTree tree = testkit::BuildTree("Old(P Moved Q) New(X Y)");
        const Ref<Transform> parent = tree["New"]->get_transform();
        parent->set_position(c.position);
        parent->set_eulerAngles(c.euler);
        parent->set_localScale(c.scale);
        const Ref<Transform> moved = tree["Moved"]->get_transform();
        moved->set_position(Vector3(0.5f, -1.0f, 2.0f));
        moved->set_rotation(Quaternion::Euler(10.0f, 20.0f, 30.0f));
        // The world pose has to be read before the move, since it is what the move must preserve.
        // The local values are free to change to make up for the new parent.
        const Vector3 position = moved->get_position();
        const Quaternion rotation = moved->get_rotation();
        const Vector3 scale = moved->get_lossyScale();

        moved->SetParent(parent);

        ExpectNear(moved->get_position(), position, "position");
        ExpectSameRotation(moved->get_rotation(), rotation);
        ExpectNear(moved->get_lossyScale(), scale, "scale");
        EXPECT_TRUE(moved->get_parent() == parent);
        // X and Y hold 0 and 1 under New, so the newcomer gets 2. Under Old, Q slides from 2 to 1
        // to close the gap, leaving two children.
        EXPECT_EQ(moved->GetSiblingIndex(), 2);
        EXPECT_EQ(tree["Q"]->get_transform()->GetSiblingIndex(), 1);
        EXPECT_EQ(tree["Old"]->get_transform()->get_childCount(), 2);
    }
}

// Covers the parenting calls that differ from the plain move: same parent, local pose kept, no
// parent, and parents that would form a loop.
TEST_F(HierarchyTest, ReparentingToTheSameParentOrWithoutStayingKeepsWhatItShould) {
    const testkit::ObjectTree tree = testkit::BuildTree("Old(P Moved Q) New");
    const Ref<Transform> moved = tree["Moved"]->get_transform();
    moved->SetParent(tree["Old"]->get_transform());
    EXPECT_EQ(moved->GetSiblingIndex(), 1);  // the current parent does nothing

    const Ref<Transform> parent = tree["New"]->get_transform();
    parent->set_position(Vector3(10.0f, 0.0f, 0.0f));
    moved->set_localPosition(Vector3(1.0f, 2.0f, 3.0f));
    // Passing false keeps the local position, so the world position follows the new parent: 10 + 1
    // = 11 on x, with y and z unchanged because the parent is at 0 there.
    moved->SetParent(parent, false);
    EXPECT_TRUE(moved->get_localPosition().Equals(Vector3(1.0f, 2.0f, 3.0f)));
    EXPECT_TRUE(moved->get_position().Equals(Vector3(11.0f, 2.0f, 3.0f)));

    // An empty reference makes the object a root. The world pose is kept again, so the local
    // position turns into (11, 2, 3).
    moved->SetParent(Ref<Transform>());
    EXPECT_FALSE(moved->get_parent());
    const std::vector<Ref<GameObject>> roots = tree["Old"]->get_scene().GetRootGameObjects();
    // Old and New were already roots, so Moved comes third and its sibling index among roots is 2.
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_TRUE(roots.back() == tree["Moved"]);  // the last root of its scene
    EXPECT_EQ(moved->GetSiblingIndex(), 2);
    EXPECT_TRUE(moved->get_position().Equals(Vector3(11.0f, 2.0f, 3.0f)));

    // P is a child of Old, so this would close a cycle. A transform as its own parent is the
    // shortest such cycle and is refused in the same way.
    EXPECT_THROW(tree["Old"]->get_transform()->SetParent(tree["P"]->get_transform()), ArgumentError);
    EXPECT_THROW(moved->SetParent(moved), ArgumentError);
}

TEST_F(HierarchyTest, SiblingIndexFunctionsReorderChildrenAndRoots) {
    const testkit::ObjectTree tree = testkit::BuildTree("R(A B C D) S T");
    // Joins the child names in index order. With one-letter names, the resulting string is the
    // order itself.
    const auto order = [&](const Ref<Transform>& parent) {
        std::string text;
        for (int32_t i = 0; i < parent->get_childCount(); ++i) {
            text += parent->GetChild(i)->get_name();
        }
        return text;
    };
    const Ref<Transform> r = tree["R"]->get_transform();
    struct Step {
        const char* object;
        int32_t index;  // -1: first, -2: last
        const char* expected;
    };
    // The steps build on each other, starting from ABCD. An index counts positions after the
    // object is taken out: A leaves BCD, and going in at 2 gives BCAD. Indices beyond the ends are
    // clamped, so 99 puts B last and -5 puts it first. The value -5 avoids the two markers that
    // select the other calls.
    const Step steps[] = {
        {"D", -1, "DABC"}, {"D", -2, "ABCD"}, {"A", 2, "BCAD"}, {"B", 99, "CADB"}, {"B", -5, "BCAD"},
    };
    for (const Step& step : steps) {
        const Ref<Transform> t = tree[step.object]->get_transform();
        if (step.index == -1) {
            t->SetAsFirstSibling();
        } else if (step.index == -2) {
            t->SetAsLastSibling();
        } else {
            t->SetSiblingIndex(step.index);
        }
        EXPECT_EQ(order(r), step.expected);
    }
    // Roots have sibling indices as well. R, S, T becomes T, R, S after the call, which moves R
    // from 0 to 1.
    EXPECT_EQ(tree["T"]->get_transform()->GetSiblingIndex(), 2);
    tree["T"]->get_transform()->SetAsFirstSibling();
    const std::vector<Ref<GameObject>> roots = tree["R"]->get_scene().GetRootGameObjects();
    EXPECT_TRUE(roots[0] == tree["T"]);
    EXPECT_EQ(tree["R"]->get_transform()->GetSiblingIndex(), 1);
    // R has four children, so 0 to 3 are valid. Unlike SetSiblingIndex, GetChild does not clamp
    // but throws at both ends.
    EXPECT_THROW(r->GetChild(4), IndexOutOfRangeError);
    EXPECT_THROW(r->GetChild(-1), IndexOutOfRangeError);
}

// Find takes names separated by slashes and matches one level per name, starting at the direct
// children.
TEST_F(HierarchyTest, FindFollowsChildNamesAndAncestryQueriesHold) {
    const testkit::ObjectTree tree = testkit::BuildTree("Root(Body(Hurtbox Arm(Hand)) Body2)");
    const Ref<Transform> root = tree["Root"]->get_transform();
    struct Case {
        const char* path;
        const char* found;
    };
    // Hand is not found by its bare name or as Body/Hand, because no level may be left out and
    // there is no deep search. A trailing slash asks for a child with an empty name, an empty path
    // does not return the start object, and case matters.
    const Case cases[] = {
        {"Body", "Body"},  {"Body/Arm/Hand", "Hand"}, {"Body/Hand", nullptr},
        {"Hand", nullptr}, {"Body/", nullptr},        {"", nullptr},
        {"body", nullptr},
    };
    for (const Case& c : cases) {
        const Ref<Transform> found = root->Find(c.path);
        if (c.found == nullptr) {
            EXPECT_FALSE(found) << c.path;
        } else {
            // Fatal, because the next line dereferences the result.
            ASSERT_TRUE(found) << c.path;
            EXPECT_EQ(found->get_name(), c.found);
        }
    }
    const Ref<Transform> hand = tree["Hand"]->get_transform();
    EXPECT_TRUE(hand->IsChildOf(root));
    // A transform counts as a child of itself, so callers that need a strict descendant must rule
    // out equality.
    EXPECT_TRUE(hand->IsChildOf(hand));
    EXPECT_FALSE(root->IsChildOf(hand));
    EXPECT_FALSE(hand->IsChildOf(tree["Body2"]->get_transform()));
    EXPECT_TRUE(hand->get_root() == root);
}

// The checks build on one another: the parent is turned and moved, then scaled, then the child is
// placed in world space.
TEST_F(HierarchyTest, PosesComposeThroughParentsAndReadBackExactly) {
    const testkit::ObjectTree tree = testkit::BuildTree("Parent(Child)");
    const Ref<Transform> parent = tree["Parent"]->get_transform();
    const Ref<Transform> child = tree["Child"]->get_transform();
    parent->set_localEulerAngles(Vector3(0.0f, 180.0f, 0.0f));
    parent->set_localPosition(Vector3(5.0f, 0.0f, 0.0f));
    child->set_localPosition(Vector3(1.0f, 2.0f, 0.0f));

    // Compared with plain equality on purpose: half a turn must read back as 180 with no rounding
    // error.
    EXPECT_EQ(parent->get_localEulerAngles().y, 180.0f);
    EXPECT_EQ(child->get_eulerAngles().y, 180.0f);  // mirrored children read exactly 180
    // Half a turn about y negates x and z, so the local (1, 2, 0) becomes (-1, 2, 0), and adding
    // the parent's 5 on x gives (4, 2, 0).
    EXPECT_TRUE(child->get_position().Equals(Vector3(4.0f, 2.0f, 0.0f)));
    EXPECT_TRUE(child->get_right().Equals(Vector3(-1.0f, 0.0f, 0.0f)));
    ExpectNear(child->InverseTransformPoint(child->TransformPoint(Vector3(0.3f, 0.7f, -2.0f))),
               Vector3(0.3f, 0.7f, -2.0f), "point round trip");
    ExpectNear(parent->TransformDirection(Vector3::forward), Vector3::back, "direction");

    parent->set_localScale(Vector3(2.0f, 2.0f, 2.0f));
    // Scale applies before rotation and translation: (1, 2, 0) doubles to (2, 4, 0), turns to (-2,
    // 4, 0), and moves to (3, 4, 0).
    EXPECT_TRUE(child->get_position().Equals(Vector3(3.0f, 4.0f, 0.0f)));
    EXPECT_TRUE(child->get_lossyScale().Equals(Vector3(2.0f, 2.0f, 2.0f)));
    // A vector is scaled and turned but not moved. With the parent's position added, x would be 3
    // instead of -2.
    ExpectNear(parent->TransformVector(Vector3::right), Vector3(-2.0f, 0.0f, 0.0f), "vector");

    child->set_position(Vector3(0.0f, 0.0f, 0.0f));
    // The inverse path: world 0 minus 5 is -5, the turn makes it 5, and halving for the scale
    // gives 2.5.
    ExpectNear(child->get_localPosition(), Vector3(2.5f, 0.0f, 0.0f), "world set under parent");

    const Ref<Transform> lone = testkit::BuildTree("Lone")["Lone"]->get_transform();
    lone->set_position(Vector3(1.0f, 0.0f, 0.0f));
    // A quarter turn about y carries +x to -z. The object is also turned itself, so its own y
    // angle reads 90 afterwards.
    lone->RotateAround(Vector3::zero, Vector3::up, 90.0f);
    ExpectNear(lone->get_position(), Vector3(0.0f, 0.0f, -1.0f), "rotate around");
    EXPECT_NEAR(lone->get_eulerAngles().y, 90.0f, 1e-4);
}

// Tags form a closed list: the declared ones plus built-in ones such as Untagged and MainCamera.
TEST_F(HierarchyTest, TagsMustBeDeclared) {
    ProjectSettings::set_tags({"Player", "Enemy"});
    Ref<GameObject> hero = GameObject::Create("Hero");
    EXPECT_EQ(hero->get_tag(), "Untagged");
    hero->set_tag("Player");
    EXPECT_TRUE(hero->CompareTag("Player"));
    EXPECT_FALSE(hero->CompareTag("Enemy"));
    // MainCamera was not declared above, yet comparing with it returns false instead of throwing,
    // because it is built in.
    EXPECT_FALSE(hero->CompareTag("MainCamera"));
    EXPECT_THROW(hero->set_tag("Boss"), ArgumentError);
    // Comparing with an unknown tag throws rather than returning false, and tag names are
    // case-sensitive.
    EXPECT_THROW((void)hero->CompareTag("player"), ArgumentError);
    // The refused set_tag above must leave the earlier tag in place.
    EXPECT_EQ(hero->get_tag(), "Player");
    // A declared list is refused if it repeats a name, holds an empty one, or redeclares a
    // built-in tag.
    EXPECT_THROW(ProjectSettings::set_tags({"A", "A"}), ArgumentError);
    EXPECT_THROW(ProjectSettings::set_tags({""}), ArgumentError);
    EXPECT_THROW(ProjectSettings::set_tags({"Untagged"}), ArgumentError);
}

// Four objects carry the tag, but A2 is inactive, which leaves three. The order is depth first
// through the roots, so A1 comes ahead of B although B is higher in the tree.
TEST_F(HierarchyTest, FindWithTagSeesActiveObjectsInSceneOrder) {
    ProjectSettings::set_tags({"Enemy", "Stage"});
    const testkit::ObjectTree tree = testkit::BuildTree("A(A1 -A2) B(B1)");
    for (const char* name : {"A1", "A2", "B", "B1"}) {
        tree[name]->set_tag("Enemy");
    }
    EXPECT_TRUE(GameObject::FindWithTag("Enemy") == tree["A1"]);
    const std::vector<Ref<GameObject>> all = GameObject::FindGameObjectsWithTag("Enemy");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_TRUE(all[1] == tree["B"]);
    EXPECT_TRUE(all[2] == tree["B1"]);
    // A declared tag that no object carries gives an empty reference, while an undeclared one
    // throws.
    EXPECT_FALSE(GameObject::FindWithTag("Stage"));
    EXPECT_THROW(GameObject::FindWithTag("Boss"), ArgumentError);
}

TEST_F(HierarchyTest, LayersAndMasksUseTheProjectNames) {
    ProjectSettings::SetLayerName(8, "Ground");
    ProjectSettings::SetLayerName(31, "Offscreen");
    struct Case {
        const char* name;
        int32_t layer;
    };
    // Default and UI resolve without being set here. Unknown, empty and wrongly cased names give
    // -1 rather than an exception.
    for (const Case& c : {Case{"Default", 0}, Case{"UI", 5}, Case{"Ground", 8}, Case{"Offscreen", 31},
                          Case{"Water", -1}, Case{"", -1}, Case{"ground", -1}}) {
        EXPECT_EQ(LayerMask::NameToLayer(c.name), c.layer) << c.name;
    }
    EXPECT_EQ(LayerMask::LayerToName(8), "Ground");
    EXPECT_EQ(LayerMask::LayerToName(7), "");
    // Reading a name out of range yields an empty string, the same as an unnamed layer, whereas
    // setting one out of range throws.
    EXPECT_EQ(LayerMask::LayerToName(32), "");
    // Unknown names add no bit, so the result is 256 + 1 = 257.
    EXPECT_EQ(LayerMask::GetMask("Ground", "Default", "Nothing"), (1 << 8) | 1);
    // Bit 31 is the sign bit of a 32-bit int, so a mask with layer 31 is negative. Test masks
    // against zero with !=, not with >.
    EXPECT_EQ(LayerMask::GetMask("Offscreen"), INT32_MIN);
    EXPECT_EQ(LayerMask::LayerBit(LayerMask::NameToLayer("Water")), INT32_MIN);  // -1 selects layer 31
    // Layer 5 is within 0 to 31 but belongs to the built-in UI name, so it is refused like an
    // index past the end.
    EXPECT_THROW(ProjectSettings::SetLayerName(5, "Mine"), ArgumentOutOfRangeError);
    EXPECT_THROW(ProjectSettings::SetLayerName(32, "Far"), ArgumentOutOfRangeError);
    // Ground already names layer 8. A second holder would make the name lookup ambiguous.
    EXPECT_THROW(ProjectSettings::SetLayerName(9, "Ground"), ArgumentError);

    Ref<GameObject> object = GameObject::Create("Layered");
    object->set_layer(8);
    EXPECT_EQ(object->get_layer(), 8);
    EXPECT_THROW(object->set_layer(32), ArgumentOutOfRangeError);
    EXPECT_THROW(object->set_layer(-1), ArgumentOutOfRangeError);
}

TEST_F(HierarchyTest, RootsKeepTheirOrderThroughManyDepartures) {
    // Enough roots leaving, in every way a root leaves, that the list closes its gaps on the way.
    const Scene scene = SceneList::Create("many");
    // New objects go into the active scene, so this has to come before Parent is created. Creating
    // the other scene afterwards does not change which one is active.
    SceneList::set_activeScene(scene);
    std::vector<Ref<GameObject>> kept;
    const Ref<GameObject> parent = GameObject::Create("Parent");
    const Scene other = SceneList::Create("other");
    for (int32_t i = 0; i < 200; ++i) {
        const Ref<GameObject> root = GameObject::Create("R" + std::to_string(i));
        // The remainder spreads 200 roots evenly: 50 stay, 50 are destroyed, 50 become children of
        // Parent and 50 move to the other scene. Departures are thus mixed in between the roots
        // that stay.
        switch (i % 4) {
            case 0:
                kept.push_back(root);
                break;
            case 1:
                Object::DestroyImmediate(root);
                break;
            case 2:
                root->get_transform()->SetParent(parent->get_transform());
                break;
            default:
                SceneList::MoveRootToScene(root, other);
                break;
        }
    }
    const auto names = [&] {
        std::string text;
        for (const Ref<GameObject>& root : scene.GetRootGameObjects()) {
            text += root->get_name() + " ";
        }
        return text;
    };
    // Parent was created first and never leaves, so it heads the list, followed by the kept roots
    // in creation order.
    std::string expected = "Parent ";
    for (const Ref<GameObject>& root : kept) {
        expected += root->get_name() + " ";
    }
    EXPECT_EQ(names(), expected);
    // Parent plus the 50 kept roots.
    EXPECT_EQ(scene.get_rootCount(), 51);
    // Parent holds index 0, so kept[10], which is R40, sits at 11. The index must count live roots
    // and ignore the places of those that left.
    EXPECT_EQ(kept[10]->get_transform()->GetSiblingIndex(), 11);
    kept[10]->get_transform()->SetAsFirstSibling();
    EXPECT_EQ(scene.GetRootGameObjects()[0], kept[10]);
    EXPECT_EQ(parent->get_transform()->GetSiblingIndex(), 1);
    const Ref<GameObject> late = GameObject::Create("Late");
    // With 51 roots at 0 to 50, a new one is appended at 51, which shows that adding still works
    // after the departures and the reorder.
    EXPECT_EQ(late->get_transform()->GetSiblingIndex(), 51);
    EXPECT_EQ(other.get_rootCount(), 50);
}

// Follows objects through creation, parenting, keeping, moving and unloading, and checks root
// counts and scene membership after the steps.
TEST_F(HierarchyTest, ScenesHoldRootsInCreationOrder) {
    const Scene main = SceneList::Create("main", "scenes/main.scene.json", 1);
    const Scene level = SceneList::Create("1.1");
    SceneList::set_activeScene(level);
    Ref<GameObject> first = GameObject::Create("First");
    Ref<GameObject> second = GameObject::Create("Second");
    EXPECT_TRUE(first->get_scene() == level);
    EXPECT_EQ(level.get_rootCount(), 2);
    EXPECT_EQ(main.get_rootCount(), 0);
    EXPECT_EQ(main.get_name(), "main");
    EXPECT_EQ(main.get_buildIndex(), 1);

    Ref<GameObject> child = GameObject::Create("Child");
    // A child belongs to its parent's scene but is not one of its roots, so the count stays at 2.
    child->get_transform()->SetParent(first->get_transform());
    EXPECT_TRUE(child->get_scene() == level);
    EXPECT_EQ(level.get_rootCount(), 2);

    // The object is moved out of its scene into a separate one for kept objects, which lowers the
    // root count of level to 1.
    Object::DontDestroyOnLoad(second);
    const Scene kept = SceneList::get_dontDestroyOnLoadScene();
    EXPECT_TRUE(second->get_scene() == kept);
    EXPECT_EQ(level.get_rootCount(), 1);
    EXPECT_EQ(SceneList::get_loadedScenes().size(), 2u);  // the kept scene is not in the load order

    Object::DontDestroyOnLoad(child);  // not a root: refused with a warning
    EXPECT_TRUE(child->get_scene() == level);
    // Exactly one line is expected in the log, so none of the earlier steps may have logged
    // anything either.
    const std::vector<testkit::LoggedLine> log = TakeLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, EngineLogKind::Warning);
    EXPECT_NE(log[0].text.find("'Child'"), std::string::npos);

    // A kept object is not tied to its special scene and can be moved back to an ordinary one.
    SceneList::MoveRootToScene(second, main);
    EXPECT_TRUE(second->get_scene() == main);
    // Here a non-root is refused with an exception, unlike DontDestroyOnLoad, which only warns. A
    // default-constructed Scene refers to no scene and is refused as a target.
    EXPECT_THROW(SceneList::MoveRootToScene(child, main), ArgumentError);
    EXPECT_THROW(SceneList::MoveRootToScene(second, Scene()), ArgumentError);

    Object::DestroyImmediate(first);
    // Level was the active scene, so unloading it passes that role to main, the loaded scene that
    // remains. The old handle can still be asked whether it is loaded, but it can't be made active
    // again.
    SceneList::MarkUnloaded(level);
    EXPECT_FALSE(level.get_isLoaded());
    EXPECT_TRUE(SceneList::get_activeScene() == main);
    EXPECT_THROW(SceneList::set_activeScene(level), ArgumentError);
}

}  // namespace
}  // namespace engine
