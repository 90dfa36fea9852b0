// The component and asset types the content fixtures (tests/fixtures/content) are written in, and a
// per-test world that reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/EnumTable.h"
#include "engine/math/AnimationCurve.h"
#include "engine/object/LayerMask.h"
#include "engine/object/PersistentEvent.h"
#include "tests/support/ObjectBuilders.h"

namespace testkit {

ENUM_TABLE(FixtureMood, (Calm, 0), (Angry, 5), (Sleepy, -2))

/// A sub-asset of a fixture sheet ("testsheet/1": {"sprites": [names]}).
class FixtureSprite : public engine::Object {
    ENGINE_TYPE(FixtureSprite, engine::Object, "Test.FixtureSprite")

public:
    FixtureSprite() = default;
};

/// A fixture sheet: its sprites are its sub-assets.
class FixtureSheet : public engine::Object {
    ENGINE_TYPE(FixtureSheet, engine::Object, "Test.FixtureSheet")

public:
    FixtureSheet() = default;
};

struct FixtureEntry {
    static constexpr const char* kRecordName = "FixtureEntry";
    std::string name;
    engine::Ref<engine::GameObject> target;
    float time = 1.0f;

    static void Reflect(engine::Reflector<FixtureEntry>& v) {
        v.field("name", &FixtureEntry::name)
            .field("target", &FixtureEntry::target)
            .field("time", &FixtureEntry::time);
    }
};

struct FixturePhase {
    static constexpr const char* kRecordName = "FixturePhase";
    std::vector<FixtureEntry> entries;
    int32_t repeat = 1;
    bool fired = false;

    static void Reflect(engine::Reflector<FixturePhase>& v) {
        v.field("entries", &FixturePhase::entries)
            .field("repeat", &FixturePhase::repeat)
            .runtimeField("fired", &FixturePhase::fired);
    }
};

/// A journaling behaviour with a field of every kind.
class FixtureProbe : public JournalBehaviour {
    ENGINE_TYPE(FixtureProbe, JournalBehaviour, "Test.FixtureProbe")

public:
    bool flag = false;
    int32_t count = 3;
    int64_t big = 0;
    float speed = 1.5f;
    double precise = 0.25;
    std::string title = "untitled";
    FixtureMood mood = FixtureMood::Calm;
    engine::Vector2 v2;
    engine::Vector3 v3;
    engine::Vector4 v4;
    engine::Quaternion turn = engine::Quaternion::identity;
    engine::Color tint = engine::Color::white;
    engine::Rect area;
    engine::Bounds box;
    engine::LayerMask mask;
    engine::AnimationCurve curve;
    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::Transform> anchor;
    engine::Ref<FixtureProbe> peer;
    engine::Ref<engine::GameObject> prefab;
    engine::Ref<FixtureSprite> sprite;
    FixturePhase phase;
    std::vector<FixturePhase> phases;
    std::vector<int32_t> numbers;
    std::vector<engine::Ref<engine::GameObject>> targets;
    engine::PersistentEvent<float> changed;
    std::string objectKey;

    static void Reflect(engine::Reflector<FixtureProbe>& v);
    void OnChanged(float value) { speed = value; }
};

/// Goes first in activation batches (the fixture project lists it in its execution order).
class FixtureClock : public JournalBehaviour {
    ENGINE_TYPE(FixtureClock, JournalBehaviour, "Test.FixtureClock")
};

/// A component that is not a behaviour (it cannot be disabled).
class FixtureNote : public engine::Component {
    ENGINE_TYPE(FixtureNote, engine::Component, "Test.FixtureNote")

public:
    std::string text;
    static void Reflect(engine::Reflector<FixtureNote>& v) { v.field("text", &FixtureNote::text); }
};

/// A class that cannot be created.
class FixtureAbstract : public engine::MonoBehaviour {
    ENGINE_TYPE(FixtureAbstract, engine::MonoBehaviour, "Test.FixtureAbstract")

public:
    virtual void Act() = 0;
};

/// A behaviour that needs a `FixtureNote` beside it.
class FixtureNeedsNote : public engine::MonoBehaviour {
    ENGINE_TYPE(FixtureNeedsNote, engine::MonoBehaviour, "Test.FixtureNeedsNote")
    REQUIRE_COMPONENT(FixtureNote)
};

/// Raises `InvalidOperationError` in the callback named by `failIn` ("Awake", "Start", "Update" ...).
class FixtureFaulty : public engine::MonoBehaviour {
    ENGINE_TYPE(FixtureFaulty, engine::MonoBehaviour, "Test.FixtureFaulty")

public:
    std::string failIn;

    static void Reflect(engine::Reflector<FixtureFaulty>& v) { v.field("failIn", &FixtureFaulty::failIn); }
    void Awake() override { FailIn("Awake"); }
    void OnEnable() override { FailIn("OnEnable"); }
    void Start() override { FailIn("Start"); }
    void Update() override { FailIn("Update"); }
    void OnDisable() override { FailIn("OnDisable"); }

private:
    void FailIn(const char* callback);
};

/// Text fields that name things (tags, layers, messages, middleware paths ...) and by-name methods, for
/// the checker's rules.
class FixtureNamed : public engine::MonoBehaviour {
    ENGINE_TYPE(FixtureNamed, engine::MonoBehaviour, "Test.FixtureNamed")

public:
    std::string tagName;
    std::string layerName;
    std::string sortingLayer;
    std::string message;
    std::string oneShot;
    std::string loop;
    std::string snapshot;
    std::vector<std::string> sounds;
    engine::PersistentEvent<std::string> said;

    static void Reflect(engine::Reflector<FixtureNamed>& v);
    void OnText(std::string value) { message = std::move(value); }
    void OnNothing() {}
};

/// Registers the fixture types and the "testsheet" loader, and the scene module's own loaders.
void RegisterContentFixtures();

/// A fresh object world (as `ObjectWorldTest`) whose asset database and project come from the content
/// folder `root`: the project is read and applied, so fixture files load by path and scenes by name.
class ContentWorldTest : public ObjectWorldTest {
protected:
    explicit ContentWorldTest(std::string root) : root_(std::move(root)) {}
    void SetUp() override;
    void TearDown() override;
    const std::string& get_root() const { return root_; }

private:
    std::string root_;
};

}  // namespace testkit
