// The type registry: literal names, base chains, the script flag, factories, requirements, duplicates.
#include "engine/object/TypeRegistry.h"

#include <gtest/gtest.h>

#include "engine/base/Exception.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/ObjectTypes.h"
#include "engine/object/Transform.h"
#include "tests/support/ObjectBuilders.h"

namespace engine {
namespace {

// The middle of a chain from MonoBehaviour to DoorTrigger, used to test base lookups over more
// than one step.
class TriggerBase : public MonoBehaviour {
    ENGINE_TYPE(TriggerBase, MonoBehaviour, "Objects.TriggerBase")
};

class DoorTrigger : public TriggerBase {
    ENGINE_TYPE(DoorTrigger, TriggerBase, "Objects.DoorTrigger")
};

// The pure virtual method makes the class impossible to construct, so it is registered without a
// factory.
class AbstractPart : public MonoBehaviour {
    ENGINE_TYPE(AbstractPart, MonoBehaviour, "Objects.AbstractPart")

public:
    virtual void Operate() = 0;
};

class Needed : public MonoBehaviour {
    ENGINE_TYPE(Needed, MonoBehaviour, "Objects.Needed")
};

class AlsoNeeded : public MonoBehaviour {
    ENGINE_TYPE(AlsoNeeded, MonoBehaviour, "Objects.AlsoNeeded")
};

// The requirement is declared here only. NeedyChild adds none of its own, so a test with the child
// shows that requirements are inherited.
class Needy : public MonoBehaviour {
    ENGINE_TYPE(Needy, MonoBehaviour, "Objects.Needy")
    REQUIRE_COMPONENT(Needed, AlsoNeeded)
};

class NeedyChild : public Needy {
    ENGINE_TYPE(NeedyChild, Needy, "Objects.NeedyChild")
};

namespace other {
// The same class name in another namespace: a second registration under that name must fail.
class DoorTrigger : public MonoBehaviour {
    // Clashes with the outer DoorTrigger by class name alone; its full name is unique.
    ENGINE_TYPE(DoorTrigger, MonoBehaviour, "Other.DoorTrigger")
};
// The reverse clash: a unique class name with a full name that is already taken.
class Renamed : public MonoBehaviour {
    ENGINE_TYPE(Renamed, MonoBehaviour, "Objects.DoorTrigger")
};
}  // namespace other

using TypeRegistryTest = testkit::ObjectWorldTest;

TEST_F(TypeRegistryTest, NamesAreTheRegisteredStrings) {
    struct Case {
        // Holds a reference, so each case reads the type's own TypeInfo and not a copy.
        const TypeInfo& type;
        const char* name;
        const char* fullName;
    };
    const Case cases[] = {
        {Object::StaticType(), "Object", "Engine.Object"},
        {GameObject::StaticType(), "GameObject", "Engine.GameObject"},
        {Component::StaticType(), "Component", "Engine.Component"},
        {Transform::StaticType(), "Transform", "Engine.Transform"},
        {Behaviour::StaticType(), "Behaviour", "Engine.Behaviour"},
        {MonoBehaviour::StaticType(), "MonoBehaviour", "Engine.MonoBehaviour"},
        {DoorTrigger::StaticType(), "DoorTrigger", "Objects.DoorTrigger"},
        {other::DoorTrigger::StaticType(), "DoorTrigger", "Other.DoorTrigger"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.type.get_name(), c.name);
        EXPECT_EQ(c.type.get_fullName(), c.fullName);
    }
    Ref<GameObject> object = GameObject::Create("Door");
    const Ref<Component> trigger = object->AddComponent<DoorTrigger>();
    // Compares addresses: a type has a single TypeInfo, and GetType() returns the one for the
    // runtime class even through a Component handle.
    EXPECT_EQ(&trigger->GetType(), &DoorTrigger::StaticType());
}

TEST_F(TypeRegistryTest, BaseChainsAndTheScriptFlag) {
    const TypeInfo& door = DoorTrigger::StaticType();
    EXPECT_TRUE(door.IsSubclassOf(TriggerBase::StaticType()));
    EXPECT_TRUE(door.IsSubclassOf(MonoBehaviour::StaticType()));
    EXPECT_TRUE(door.IsSubclassOf(Object::StaticType()));
    // IsSubclassOf is strict and excludes the type itself, whereas IsA includes it.
    EXPECT_FALSE(door.IsSubclassOf(door));
    EXPECT_TRUE(door.IsA(door));
    EXPECT_FALSE(TriggerBase::StaticType().IsSubclassOf(door));
    // Transform is a component but not a Behaviour, so the two branches must not be mixed up.
    EXPECT_FALSE(Transform::StaticType().IsA(Behaviour::StaticType()));

    EXPECT_TRUE(door.get_isScript());
    EXPECT_TRUE(TriggerBase::StaticType().get_isScript());
    // The script flag marks classes derived from MonoBehaviour. MonoBehaviour itself is the script
    // base and does not count as a script.
    EXPECT_FALSE(MonoBehaviour::StaticType().get_isScript());
    EXPECT_TRUE(MonoBehaviour::StaticType().get_isScriptBase());
    EXPECT_FALSE(Transform::StaticType().get_isScript());
    EXPECT_FALSE(Behaviour::StaticType().get_isScript());
}

TEST_F(TypeRegistryTest, FactoriesExistOnlyForConcreteClasses) {
    EXPECT_TRUE(DoorTrigger::StaticType().get_canCreate());
    // Besides the abstract class, this covers engine types that the registry must not build.
    // GameObject is among them even though GameObject::Create makes one: only CreateInstance is
    // refused.
    for (const TypeInfo* type :
         {&AbstractPart::StaticType(), &MonoBehaviour::StaticType(), &Component::StaticType(),
          &GameObject::StaticType(), &Object::StaticType()}) {
        EXPECT_FALSE(type->get_canCreate()) << type->get_name();
        EXPECT_THROW(type->CreateInstance(), NotSupportedError) << type->get_name();
    }
    Ref<GameObject> object = GameObject::Create("Holder");
    EXPECT_THROW(object->AddComponent(AbstractPart::StaticType()), ArgumentError);
    // A game object is not a component, and the next line asks for a second Transform; both are
    // refused just like the abstract class.
    EXPECT_THROW(object->AddComponent(GameObject::StaticType()), ArgumentError);
    EXPECT_THROW(object->AddComponent<Transform>(), ArgumentError);
    // Only the transform is left, so the refused calls added nothing.
    EXPECT_EQ(object->get_componentCount(), 1);
}

TEST_F(TypeRegistryTest, RegistrationFindsByNameAndRejectsDuplicates) {
    TypeRegistry::Register<DoorTrigger>();
    TypeRegistry::Register<DoorTrigger>();  // twice is harmless
    EXPECT_EQ(TypeRegistry::Find("DoorTrigger"), &DoorTrigger::StaticType());
    EXPECT_EQ(TypeRegistry::Find("TriggerBase"), &TriggerBase::StaticType());  // bases come along
    EXPECT_EQ(TypeRegistry::FindByFullName("Objects.DoorTrigger"), &DoorTrigger::StaticType());
    // Each lookup takes its own kind of name, and the match is exact: neither a full name passed
    // to Find nor a different letter case succeeds.
    EXPECT_EQ(TypeRegistry::Find("Objects.DoorTrigger"), nullptr);
    EXPECT_EQ(TypeRegistry::Find("doortrigger"), nullptr);

    EXPECT_THROW(TypeRegistry::Register<other::DoorTrigger>(), ArgumentError);
    // A refused registration must not leave its other, unclashing name behind to be found.
    EXPECT_EQ(TypeRegistry::FindByFullName("Other.DoorTrigger"), nullptr);
    EXPECT_THROW(TypeRegistry::Register<other::Renamed>(), ArgumentError);
    EXPECT_EQ(TypeRegistry::Find("Renamed"), nullptr);
}

TEST_F(TypeRegistryTest, TheModuleRegistersItsOwnTypes) {
    RegisterObjectTypes();
    // Called twice because registering the module's types again must be harmless.
    RegisterObjectTypes();
    for (const char* name :
         {"Object", "GameObject", "Component", "Transform", "Behaviour", "MonoBehaviour"}) {
        const TypeInfo* type = TypeRegistry::Find(name);
        // Asserted, not expected, because the pointer is used on the next line.
        ASSERT_NE(type, nullptr) << name;
        EXPECT_EQ(type->get_fullName(), std::string("Engine.") + name);
    }
}

TEST_F(TypeRegistryTest, LookupsByBaseFindDerivedComponents) {
    Ref<GameObject> object = GameObject::Create("Door");
    const Ref<DoorTrigger> door = object->AddComponent<DoorTrigger>();
    EXPECT_TRUE(object->GetComponent<TriggerBase>() == door);
    EXPECT_TRUE(object->GetComponent<MonoBehaviour>() == door);
    EXPECT_TRUE(object->GetComponent(TriggerBase::StaticType()) == door);
    EXPECT_TRUE(object->GetComponent<Behaviour>() == door);
    // A search returns the first component that matches. Every component is a Component, so this
    // gives the transform at index 0 and not the door.
    EXPECT_TRUE(object->GetComponent<Component>() == object->get_transform());
    EXPECT_FALSE(object->GetComponent<Needed>());
}

// Index 0 is the transform and 1 the Needed added by hand. Adding NeedyChild then brings in
// AlsoNeeded at 2 before the child itself at 3, which makes four components.
TEST_F(TypeRegistryTest, RequiredComponentsAreAddedFirstOnce) {
    Ref<GameObject> object = GameObject::Create("Needy");
    const Ref<Needed> present = object->AddComponent<Needed>();
    const Ref<NeedyChild> needy = object->AddComponent<NeedyChild>();
    ASSERT_TRUE(needy);
    ASSERT_EQ(object->get_componentCount(), 4);
    EXPECT_TRUE(object->GetComponentAtIndex(1) == present);  // not added a second time
    EXPECT_TRUE(object->GetComponentAtIndex(2).As<AlsoNeeded>());
    EXPECT_TRUE(object->GetComponentAtIndex(3) == needy);
    // Both entries come from the base class Needy.
    EXPECT_EQ(NeedyChild::StaticType().GetRequiredComponents().size(), 2u);

    Ref<GameObject> stored = GameObject::Create("Stored");
    // AppendComponent ignores requirements, so the count is 2: the transform and NeedyChild.
    // AddComponent on an empty object would have made 4.
    stored->AppendComponent(NeedyChild::StaticType());  // builders reproduce lists as they are
    EXPECT_EQ(stored->get_componentCount(), 2);
}

}  // namespace
}  // namespace engine
