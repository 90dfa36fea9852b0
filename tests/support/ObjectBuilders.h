// Test kit for engine objects: a clean object world per test, tree builders and a callback journal.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/object/CallbackGuard.h"
#include "engine/object/GameObject.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Transform.h"

namespace testkit {

/// Named game objects made by `BuildTree`.
class ObjectTree {
public:
    /// The object named `name`; fails the test when there is none.
    engine::Ref<engine::GameObject> operator[](std::string_view name) const;
    /// Roots in layout order.
    const std::vector<engine::Ref<engine::GameObject>>& get_roots() const { return roots_; }
    /// Adds a T to object `name` and returns it.
    template <typename T>
    engine::Ref<T> Add(std::string_view name) const {
        return (*this)[name]->template AddComponent<T>();
    }

private:
    friend ObjectTree BuildTree(std::string_view layout);

    std::map<std::string, engine::Ref<engine::GameObject>, std::less<>> byName_;
    std::vector<engine::Ref<engine::GameObject>> roots_;
};

/// Builds game objects from a layout such as "Root(A(A1 -A2(A21)) B) Other": names are separated by blanks,
/// children follow in parentheses, a leading '-' makes the object inactive itself. Objects are roots of
/// the active scene; names must be unique. Raises `std::invalid_argument` on a malformed layout.
ObjectTree BuildTree(std::string_view layout);

/// The callbacks recorded by journal behaviours, in call order, as "<object>.<label>.<callback>" (the
/// label defaults to the class name).
class CallJournal {
public:
    static void Record(std::string entry);
    /// Everything recorded since the last `Take` (and clears it).
    static std::vector<std::string> Take();
    static void Clear();
};

/// A behaviour that records its lifecycle callbacks into the journal; `label` tells components apart.
class JournalBehaviour : public engine::MonoBehaviour {
    ENGINE_TYPE(JournalBehaviour, engine::MonoBehaviour, "Test.JournalBehaviour")

public:
    std::string label;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

protected:
    void Note(const char* callback) {
        CallJournal::Record(get_name() + "." + (label.empty() ? GetType().get_name() : label) + "." +
                            callback);
    }
};

/// One line the engine reported.
struct LoggedLine {
    engine::EngineLogKind kind;
    std::string text;
};

/// A fresh object world (objects, scenes, settings, log) for each test; fails the test when engine lines
/// were reported and not taken with `TakeLog`.
class ObjectWorldTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    /// The engine lines reported so far (and clears them).
    std::vector<LoggedLine> TakeLog();
};

}  // namespace testkit
