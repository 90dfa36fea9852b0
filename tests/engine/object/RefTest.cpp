// Handles: dead targets equal null and raise on use, casts, ids never reused.
#include "engine/object/Ref.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/base/Dictionary.h"
#include "engine/base/Exception.h"
#include "engine/object/Lifecycle.h"
#include "engine/object/ObjectTable.h"
#include "tests/support/ObjectBuilders.h"

namespace engine {
namespace {

class Marker : public MonoBehaviour {
    ENGINE_TYPE(Marker, MonoBehaviour, "Test.Marker")
};

// An Object that is not a component and is made through NewObject, so casts can also be tried
// outside the component classes.
class Asset : public Object {
    ENGINE_TYPE(Asset, Object, "Test.Asset")

public:
    explicit Asset(int value) : payload(value) {}
    int payload;
};

using RefTest = testkit::ObjectWorldTest;

// Only the game object is destroyed, but its components go with it, so handles to the marker and
// the transform taken beforehand must turn null as well.
TEST_F(RefTest, DestroyedTargetsTestFalseEqualNullAndRaiseNamingTheType) {
    Ref<GameObject> object = GameObject::Create("Doomed");
    Ref<Marker> marker = object->AddComponent<Marker>();
    Ref<Transform> transform = object->get_transform();
    const Ref<Marker> copy = marker;
    ASSERT_TRUE(marker && transform && object);
    EXPECT_FALSE(marker == nullptr);

    Object::DestroyImmediate(object);

    for (bool alive : {static_cast<bool>(object), static_cast<bool>(marker), static_cast<bool>(transform)}) {
        EXPECT_FALSE(alive);
    }
    EXPECT_TRUE(marker == nullptr);
    EXPECT_TRUE(marker == Ref<Marker>());
    // Both handles were taken from the same object, and they stay equal after its death because
    // each now equals null.
    EXPECT_TRUE(copy == marker);
    EXPECT_EQ(marker.Get(), nullptr);
    try {
        (void)marker->get_enabled();
        // FAIL() returns from the test, so a call that does not raise ends here and cannot pass
        // unnoticed.
        FAIL() << "no exception";
    } catch (const NullReferenceError& error) {
        // The message for a dead target has to name the type and say it was destroyed; for a
        // handle that was never set, below, only the type name is checked.
        EXPECT_NE(error.message().find("'Marker'"), std::string::npos) << error.message();
        EXPECT_NE(error.message().find("destroyed"), std::string::npos) << error.message();
    }
    try {
        (void)Ref<Transform>()->get_childCount();
        FAIL() << "no exception";
    } catch (const NullReferenceError& error) {
        EXPECT_NE(error.message().find("Transform"), std::string::npos) << error.message();
    }
}

TEST_F(RefTest, EqualityIsByObjectWhileAlive) {
    Ref<GameObject> a = GameObject::Create("A");
    Ref<GameObject> b = GameObject::Create("B");
    // Handles of different static types can be compared, since equality goes by the object and not
    // by the handle's type.
    const Ref<Object> aAsObject = a;
    EXPECT_TRUE(aAsObject == a);
    EXPECT_FALSE(a == b);
    Object::DestroyImmediate(a);
    // With one side dead and the other alive they still differ, because a live handle never equals
    // null.
    EXPECT_FALSE(a == b);
    Object::DestroyImmediate(b);
    EXPECT_TRUE(a == b);  // both dead: both equal null
}

// On a type mismatch As gives a null handle, while Cast raises InvalidCastError. Both go by the
// runtime type, so a Component handle to a Marker can become a MonoBehaviour but not a Transform.
TEST_F(RefTest, AsAndCastCheckTheRuntimeType) {
    Ref<GameObject> object = GameObject::Create("Holder");
    const Ref<Component> asComponent = object->AddComponent<Marker>();
    EXPECT_TRUE(asComponent.As<Marker>());
    EXPECT_TRUE(asComponent.As<MonoBehaviour>());
    EXPECT_FALSE(asComponent.As<Transform>());
    EXPECT_TRUE(asComponent.Cast<Behaviour>());
    EXPECT_THROW(asComponent.Cast<Transform>(), InvalidCastError);
    EXPECT_FALSE(Ref<Component>().Cast<Transform>());  // null casts to null
    const Ref<Object> asset = NewObject<Asset>(7);
    EXPECT_EQ(asset.Cast<Asset>()->payload, 7);
    EXPECT_THROW(asset.Cast<GameObject>(), InvalidCastError);
}

// Every cycle creates, destroys and frees an object, which gives the table each chance to hand out
// an old id again. Handle ids must stay unique, and instance ids must keep rising.
TEST_F(RefTest, IdsAreNeverReusedOverManyCreateDestroyCycles) {
    std::set<ObjectId> handles;
    std::vector<Ref<GameObject>> stale;
    int32_t lastInstanceId = 0;
    for (int cycle = 0; cycle < 3000; ++cycle) {
        Ref<GameObject> object = GameObject::Create("Cycle");
        EXPECT_GT(object->GetInstanceID(), lastInstanceId);
        // The transform is made along with its object and takes an id of its own, so the next
        // object has to come after the transform's id and not just after this object's.
        lastInstanceId = object->get_transform()->GetInstanceID();
        EXPECT_TRUE(handles.insert(object.get_id()).second) << "handle reused at cycle " << cycle;
        // Keeps 30 handles, from cycles 0, 100 and so on to 2900. They are tested at the end, when
        // thousands of later objects could have taken their place.
        if (cycle % 100 == 0) {
            stale.push_back(object);
        }
        // Even cycles destroy at once; odd ones queue the destroy and then run the due ones, so
        // both paths are covered.
        if (cycle % 2 == 0) {
            Object::DestroyImmediate(object);
        } else {
            Object::Destroy(object);
            Lifecycle::RunDueDestroys();
        }
        // Without this the dead objects would pile up in memory, and reuse after freeing would not
        // be tested.
        Lifecycle::FreeDestroyedObjects();
    }
    for (const Ref<GameObject>& old : stale) {
        EXPECT_FALSE(old);
    }
    EXPECT_EQ(ObjectTable::get_liveCount(), 0u);
}

// Hashed containers need equal keys to have equal hashes. Dead handles equal null and each other,
// so they must hash like null too. Unequal handles may share a hash, so those pairs are only
// compared.
TEST_F(RefTest, HandlesThatCompareEqualHashEqualDeadOrAlive) {
    Ref<GameObject> a = GameObject::Create("A");
    Ref<GameObject> b = GameObject::Create("B");
    const Ref<GameObject> aAgain = a;
    Ref<GameObject> doomedA = GameObject::Create("DoomedA");
    Ref<GameObject> doomedB = GameObject::Create("DoomedB");
    Object::DestroyImmediate(doomedA);
    Object::DestroyImmediate(doomedB);
    const std::hash<Ref<GameObject>> hash;
    const struct {
        const char* name;
        Ref<GameObject> left;
        Ref<GameObject> right;
        bool equal;
    } cases[] = {
        {"a live handle and its copy", a, aAgain, true},
        {"two live objects", a, b, false},
        {"a dead handle and null", doomedA, Ref<GameObject>(), true},
        {"two dead handles", doomedA, doomedB, true},
        {"a live and a dead handle", a, doomedA, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.left == c.right, c.equal);
        if (c.equal) {
            EXPECT_EQ(hash(c.left), hash(c.right));
        }
    }
}

// Once both objects are dead, a == b holds, yet each key must still find its own value and null
// must find none. Keys therefore cannot be matched by operator== alone.
TEST_F(RefTest, HandlesKeepTheirPlaceAsDictionaryKeysAfterTheirObjectDies) {
    Dictionary<Ref<GameObject>, int> scores;
    Ref<GameObject> a = GameObject::Create("A");
    Ref<GameObject> b = GameObject::Create("B");
    scores.Add(a, 1);
    scores.Add(b, 2);
    Object::DestroyImmediate(a);
    Object::DestroyImmediate(b);
    EXPECT_EQ(scores.Get(a), 1);  // dead handles still find their own entries
    EXPECT_EQ(scores.Get(b), 2);
    EXPECT_FALSE(scores.ContainsKey(Ref<GameObject>()));
    EXPECT_TRUE(scores.Remove(a));
    EXPECT_EQ(scores.get_Count(), 1);
}

TEST_F(RefTest, DestroyedObjectsStayInMemoryUntilFreed) {
    Ref<GameObject> object = GameObject::Create("Kept");
    // Taken while the object is alive, since Get() returns null afterwards. The pointer stays
    // readable until FreeDestroyedObjects runs and must not be used after that.
    GameObject* raw = object.Get();
    Object::DestroyImmediate(object);
    EXPECT_EQ(ObjectTable::get_deadCount(), 2u);  // the object and its transform
    EXPECT_EQ(raw->get_name(), "Kept");           // a caller inside the object survives
    Lifecycle::FreeDestroyedObjects();
    EXPECT_EQ(ObjectTable::get_deadCount(), 0u);
}

}  // namespace
}  // namespace engine
