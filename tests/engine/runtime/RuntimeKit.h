// Behaviours and routines the frame-loop tests share: scripted callbacks, scoped probes, step recorders.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "engine/runtime/Routine.h"
#include "engine/runtime/Time.h"
#include "tests/support/TestWorld.h"

namespace engine::runtimetest {

using testkit::CallJournal;

/// Records its callbacks like a frame journal, then runs the test's action for that callback.
class Scripted : public testkit::FrameJournalBehaviour {
    ENGINE_TYPE(Scripted, testkit::FrameJournalBehaviour, "Test.Scripted")

public:
    std::function<void(Scripted&)> onStart;
    std::function<void(Scripted&)> onFixedUpdate;
    std::function<void(Scripted&)> onUpdate;
    std::function<void(Scripted&)> onLateUpdate;

    void Start() override { Run("Start", onStart); }
    void FixedUpdate() override { Run("FixedUpdate", onFixedUpdate); }
    void Update() override { Run("Update", onUpdate); }
    void LateUpdate() override { Run("LateUpdate", onLateUpdate); }

private:
    void Run(const char* callback, const std::function<void(Scripted&)>& action) {
        Note(callback);
        if (action) {
            action(*this);
        }
    }
};

/// A scoped token: records "~<name>" when destroyed (a routine's local whose destructor must run).
class Probe {
public:
    explicit Probe(std::string name) : name_(std::move(name)) {}
    ~Probe() { CallJournal::Record("~" + name_); }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

private:
    std::string name_;
};

/// "<label>@<frame>" for the current frame.
inline std::string At(const std::string& label) {
    return label + "@" + std::to_string(Time::get_frameCount());
}

/// Records "<label>@<frame>" at its start and after each of `count` yields of `yielded`.
template <typename Y>
Routine Repeat(std::string label, int count, Y yielded) {
    CallJournal::Record(At(label));
    for (int i = 0; i < count; ++i) {
        co_yield yielded;
        CallJournal::Record(At(label));
    }
}

}  // namespace engine::runtimetest
