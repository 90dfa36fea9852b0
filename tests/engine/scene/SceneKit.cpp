// Shared pieces of the scene module's tests.
#include "tests/engine/scene/SceneKit.h"

#include <map>

#include "engine/base/Exception.h"
#include "engine/object/Behaviour.h"
#include "engine/object/FieldPath.h"
#include "engine/object/JsonFieldWriter.h"
#include "engine/object/Transform.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/ObjectTreeReader.h"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

// Names every object and component of a tree by its place: "<root index>/<child index>.../#<component>".
std::map<ObjectId, std::string> Places(const std::vector<Ref<GameObject>>& roots) {
    std::map<ObjectId, std::string> places;
    // Held in a std::function because the lambda calls itself and needs a name it can capture; it
    // fills the map by reference.
    std::function<void(const GameObject&, const std::string&)> walk = [&](const GameObject& object,
                                                                          const std::string& at) {
        places[object.GetObjectId()] = at;
        for (int32_t i = 0; i < object.get_componentCount(); ++i) {
            // The second child of the first root is "0/1" and its component 2 is "0/1#2".
            // Component 0 is the Transform, so references to transforms get a place too.
            places[object.GetComponentAtIndex(i).get_id()] = at + "#" + std::to_string(i);
        }
        const Ref<Transform> transform = object.get_transform();
        for (int32_t i = 0; i < transform->get_childCount(); ++i) {
            walk(*transform->GetChild(i)->get_gameObject(), at + "/" + std::to_string(i));
        }
    };
    for (size_t i = 0; i < roots.size(); ++i) {
        walk(*roots[i], std::to_string(i));
    }
    return places;
}

// The returned writer keeps a reference to the map, so the map must outlive it; a temporary passed
// here would dangle.
JsonFieldWriter PlaceWriter(const std::map<ObjectId, std::string>& places) {
    JsonFieldWriter writer;
    // Fields at their default are written too, so the text of a component covers all its
    // serialized values and not just the changed ones.
    writer.set_writeDefaults(true);
    writer.set_namer([&places](const Object& object) -> Json {
        // Object ids differ between two copies of a tree, but places do not. Naming a target by
        // its place makes equal trees give equal text.
        const auto found = places.find(object.GetObjectId());
        if (found != places.end()) {
            return Json{{"place", found->second}};
        }
        std::string path;
        std::string name;
        const Object* asset = &object;
        if (const auto* component = dynamic_cast<const Component*>(&object)) {
            // Assets are looked up by their game object, so a component stands in through its
            // owner; the type in the result tells the two kinds of reference apart.
            asset = component->get_gameObject().Get();
        }
        if (AssetDatabase::TryGetPath(*asset, path, name)) {
            return Json{{"asset", path}, {"name", name}, {"type", object.GetType().get_name()}};
        }
        // A target that is neither in the tree nor an asset has no name that would hold for both
        // trees, so the comparison is abandoned with an exception.
        throw FormatError("a reference to something outside the tree: " + object.get_name());
    });
    return writer;
}

// Compares one object, then calls itself for the children. An ASSERT returns only from the current
// call, so after a mismatch the siblings are still compared.
void ExpectSameObject(const GameObject& expected, const GameObject& actual,
                      const JsonFieldWriter& expectedWriter, const JsonFieldWriter& actualWriter,
                      const std::string& at) {
    SCOPED_TRACE("object " + at + " '" + expected.get_name() + "'");
    EXPECT_EQ(actual.get_name(), expected.get_name());
    EXPECT_EQ(actual.get_tag(), expected.get_tag());
    EXPECT_EQ(actual.get_layer(), expected.get_layer());
    EXPECT_EQ(actual.get_activeSelf(), expected.get_activeSelf());
    const Ref<Transform> a = expected.get_transform();
    const Ref<Transform> b = actual.get_transform();
    // The getters' results are stored first because FieldValuesEqual takes pointers and needs
    // variables to point at.
    const Vector3 pa = a->get_localPosition(), pb = b->get_localPosition();
    const Quaternion ra = a->get_localRotation(), rb = b->get_localRotation();
    const Vector3 sa = a->get_localScale(), sb = b->get_localScale();
    EXPECT_TRUE(FieldValuesEqual(FieldTypeOf<Vector3>(), &pa, &pb));
    EXPECT_TRUE(FieldValuesEqual(FieldTypeOf<Quaternion>(), &ra, &rb));
    EXPECT_TRUE(FieldValuesEqual(FieldTypeOf<Vector3>(), &sa, &sb));
    ASSERT_EQ(actual.get_componentCount(), expected.get_componentCount());
    // Starts at 1, since component 0 is the Transform, whose values were compared above.
    for (int32_t i = 1; i < expected.get_componentCount(); ++i) {
        const Ref<Component> ca = expected.GetComponentAtIndex(i);
        const Ref<Component> cb = actual.GetComponentAtIndex(i);
        // Compares addresses, as the type descriptor is one shared object per type. Stopping on a
        // difference also keeps the cast of cb below from giving null.
        ASSERT_EQ(&cb->GetType(), &ca->GetType());
        const auto* ba = dynamic_cast<const Behaviour*>(ca.Get());
        if (ba != nullptr) {
            EXPECT_EQ(dynamic_cast<const Behaviour*>(cb.Get())->get_enabled(), ba->get_enabled());
        }
        // Each side is written with its own map of places, so two references agree when they point
        // to the same spot in their respective trees.
        EXPECT_EQ(actualWriter.WriteObject(*cb).dump(), expectedWriter.WriteObject(*ca).dump());
    }
    ASSERT_EQ(b->get_childCount(), a->get_childCount());
    for (int32_t i = 0; i < a->get_childCount(); ++i) {
        ExpectSameObject(*a->GetChild(i)->get_gameObject(), *b->GetChild(i)->get_gameObject(), expectedWriter,
                         actualWriter, at + "/" + std::to_string(i));
    }
}

}  // namespace

std::vector<Ref<GameObject>> FixtureContentTest::ReadSceneFile(const std::string& path) {
    const ContentDocument document = ContentDocument::Read(get_root() + "/" + path, path);
    return ObjectTreeReader::ReadScene(document, SceneList::CreateDormant(path));
}

void ExpectSameTrees(const std::vector<Ref<GameObject>>& expected,
                     const std::vector<Ref<GameObject>>& actual) {
    // The loop below indexes both lists by the length of the first.
    ASSERT_EQ(actual.size(), expected.size());
    // The two maps are named locals declared before the writers that refer to them, so they live
    // longer.
    const std::map<ObjectId, std::string> expectedPlaces = Places(expected);
    const std::map<ObjectId, std::string> actualPlaces = Places(actual);
    const JsonFieldWriter expectedWriter = PlaceWriter(expectedPlaces);
    const JsonFieldWriter actualWriter = PlaceWriter(actualPlaces);
    for (size_t i = 0; i < expected.size(); ++i) {
        ExpectSameObject(*expected[i], *actual[i], expectedWriter, actualWriter, std::to_string(i));
    }
}

}  // namespace engine
