// The collider types as content reaches them: by registered name, with their serialized fields.
#include "engine/physics/PhysicsTypes.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/Exception.h"
#include "engine/object/TypeRegistry.h"
#include "engine/physics/Physics2D.h"
#include "tests/engine/physics/ColliderBuilders.h"
#include "tests/support/ObjectBuilders.h"

namespace engine {
namespace {

using PhysicsTypesTest = testkit::ObjectWorldTest;

TEST_F(PhysicsTypesTest, CollidersAreMadeByTheirRegisteredNames) {
    RegisterPhysicsTypes();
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
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TypeInfo* type = TypeRegistry::Find(c.name);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->get_fullName(), c.fullName);
        EXPECT_TRUE(type->IsSubclassOf(Collider2D::StaticType()));
        const Ref<Component> made = testkit::PlacedObject(c.name, {x, 0, 0})->AddComponent(*type);
        EXPECT_EQ(Physics2D::Raycast({x, 5}, {0, -1}).get_collider(), made);
        x += 10;
    }
    const TypeInfo* base = TypeRegistry::Find("Collider2D");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->get_fullName(), "Engine.Collider2D");
    EXPECT_THROW(testkit::PlacedObject("Abstract", {0, 0, 0})->AddComponent(*base), ArgumentError);
}

TEST_F(PhysicsTypesTest, SerializedFieldsHaveTheirContentNamesAndKinds) {
    struct Case {
        const TypeInfo& type;
        const char* field;
        FieldKind kind;
    };
    const Case cases[] = {
        {BoxCollider2D::StaticType(), "isTrigger", FieldKind::Bool},
        {CircleCollider2D::StaticType(), "radius", FieldKind::Float},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.get_name() + "." + c.field);
        const FieldInfo* field = c.type.FindField(c.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->get_kind(), c.kind);
        EXPECT_FALSE(field->get_runtimeOnly());
    }
    // Written through the field, the value reaches the query.
    const Ref<CircleCollider2D> circle = testkit::PlacedCircle("Circle", {0, 0, 0}, 0.5f);
    *static_cast<float*>(CircleCollider2D::StaticType().FindField("radius")->Address(circle.Get())) = 2;
    EXPECT_FLOAT_EQ(Physics2D::Raycast({0, 5}, {0, -1}).get_point().y, 2);
}

}  // namespace
}  // namespace engine
