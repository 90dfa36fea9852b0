// The collider types as content reaches them: by registered name, with their serialized fields.
#include "engine/physics/PhysicsTypes.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/Exception.h"
#include "engine/object/JsonFieldReader.h"
#include "engine/object/TypeRegistry.h"
#include "engine/physics/Physics2D.h"
#include "tests/engine/physics/ColliderBuilders.h"
#include "tests/support/ObjectBuilders.h"

namespace engine {
namespace {

using PhysicsTypesTest = testkit::ObjectWorldTest;

TEST_F(PhysicsTypesTest, CollidersAreMadeByTheirRegisteredNames) {
    RegisterPhysicsTypes();
    // The second call is deliberate: registering again must be harmless, and the lookups below
    // still have to work.
    RegisterPhysicsTypes();
    struct Case {
        const char* name;
        const char* fullName;
    };
    const Case cases[] = {
        {"BoxCollider2D", "Engine.BoxCollider2D"},
        {"CircleCollider2D", "Engine.CircleCollider2D"},
        {"EdgeCollider2D", "Engine.EdgeCollider2D"},
    };
    // Moves each collider to its own column, 10 apart, so a ray can only meet the one just made.
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TypeInfo* type = TypeRegistry::Find(c.name);
        // Stops the test before the pointer is used below.
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->get_fullName(), c.fullName);
        EXPECT_TRUE(type->IsSubclassOf(Collider2D::StaticType()));
        // No fields are set, so the ray on the next line also shows that a fresh collider of each
        // type has an outline that can be hit at its object's position.
        const Ref<Component> made = testkit::PlacedObject(c.name, {x, 0, 0})->AddComponent(*type);
        EXPECT_EQ(Physics2D::Raycast({x, 5}, {0, -1}).get_collider(), made);
        x += 10;
    }
    // The base type can be looked up by name, but adding it as a component must throw.
    const TypeInfo* base = TypeRegistry::Find("Collider2D");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->get_fullName(), "Engine.Collider2D");
    EXPECT_THROW(testkit::PlacedObject("Abstract", {0, 0, 0})->AddComponent(*base), ArgumentError);
}

TEST_F(PhysicsTypesTest, ContentFieldsReachTheOutline) {
    using Json = JsonFieldReader::Json;
    struct Case {
        const char* type;
        Json fields;
        Vector2 rayStart;
        float hitY;
        bool isTrigger;
    };
    // Each ray is placed so the offset matters. The box covers x -1 to 3 and y 0 to 1; without its
    // offset it would end at x 2 and miss the ray at 2.5. The circle's top is 1 + 2 = 3. On the
    // sloped edge, half a unit right of the object gives 0.5, plus the offset 0.5 makes 1.
    const Case cases[] = {
        {"BoxCollider2D",
         Json::parse(R"({"size": [4, 1], "offset": [1, 0.5], "isTrigger": true})"),
         {2.5f, 5},
         1,
         true},
        {"CircleCollider2D", Json::parse(R"({"radius": 2, "offset": [0, 1]})"), {10, 5}, 3, false},
        {"EdgeCollider2D",
         Json::parse(R"({"points": [[-1, -1], [1, 1]], "offset": [0, 0.5]})"),
         {20.5f, 5},
         1,
         false},
    };
    RegisterPhysicsTypes();
    const JsonFieldReader reader;
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const Ref<Component> made =
            testkit::PlacedObject(c.type, {x, 0, 0})->AddComponent(*TypeRegistry::Find(c.type));
        // The fields arrive after the component was added, so the outline used by queries has to
        // follow them.
        reader.ReadObject(*made, c.fields, "/fields");
        const RaycastHit2D hit = Physics2D::Raycast(c.rayStart, {0, -1});
        EXPECT_EQ(hit.get_collider(), made);
        EXPECT_FLOAT_EQ(hit.get_point().y, c.hitY);
        EXPECT_EQ(made.Cast<Collider2D>()->get_isTrigger(), c.isTrigger);
        x += 10;
    }
    // Each shape's own fields belong to it alone.
    const Ref<BoxCollider2D> box = testkit::PlacedBox("Box", {0, 0, 0}, {1, 1});
    // A field of another shape is an error, not silently ignored.
    EXPECT_THROW(reader.ReadObject(*box, Json::parse(R"({"radius": 2})"), "/fields"), FieldReadError);
    EXPECT_THROW(reader.ReadObject(*box, Json::parse(R"({"points": []})"), "/fields"), FieldReadError);
}

TEST_F(PhysicsTypesTest, AnEdgeLoadedWithFewerThanTwoPointsIsAPointOrNothing) {
    using Json = JsonFieldReader::Json;
    const JsonFieldReader reader;
    // Starts as a full edge, so the load has to replace an outline that already exists.
    const Ref<EdgeCollider2D> single = testkit::PlacedEdge("Single", {0, 0, 0}, {{-1, 0}, {1, 0}});
    reader.ReadObject(*single, Json::parse(R"({"points": [[0.5, 0]]})"), "/fields");
    const Ref<EdgeCollider2D> empty = testkit::PlacedEdge("Empty", {10, 0, 0}, {{-1, 0}, {1, 0}});
    reader.ReadObject(*empty, Json::parse(R"({"points": []})"), "/fields");

    EXPECT_TRUE(single->OverlapPoint({0.5f, 0}));
    // The origin lay on the old edge, so a miss here shows that the old points are gone.
    EXPECT_FALSE(single->OverlapPoint({0, 0}));
    // A single point still stops a ray that passes exactly through it.
    EXPECT_EQ(testkit::HitName(Physics2D::Raycast({0.5f, 5}, {0, -1})), "Single");
    EXPECT_FALSE(empty->OverlapPoint({10, 0}));
    EXPECT_FALSE(Physics2D::Raycast({10, 5}, {0, -1}));
    // With no points left, the bounds must still be usable and centred on the object's x.
    EXPECT_FLOAT_EQ(empty->get_bounds().get_center().x, 10);
}

}  // namespace
}  // namespace engine
