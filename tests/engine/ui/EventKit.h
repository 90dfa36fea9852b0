// Event tests' pieces: a component recording every UI event it gets, and a test world with an event
// system and scripted pointers.
#pragma once

#include <string>
#include <vector>

#include "engine/input/InputEvent.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ExecuteEvents.h"
#include "tests/engine/ui/UiFixture.h"

namespace uitest {

/// The events recorded by `EventRecorder`s, as "<object>.<event>", in order.
inline std::vector<std::string>& Recorded() {
    // A static inside an inline function is one object for the whole program, so recorders and
    // tests compiled in different sources share this list. It is created on first use.
    static std::vector<std::string> events;
    return events;
}

// Swapping hands over the contents and leaves the shared list empty in one go, so an event is
// returned once and the next call starts from nothing.
inline std::vector<std::string> TakeRecorded() {
    std::vector<std::string> taken;
    taken.swap(Recorded());
    return taken;
}

/// Handles every pointer, drag, selection and navigation event by recording it.
class EventRecorder : public engine::MonoBehaviour,
                      public engine::IPointerEnterHandler,
                      public engine::IPointerExitHandler,
                      public engine::IPointerDownHandler,
                      public engine::IPointerUpHandler,
                      public engine::IPointerClickHandler,
                      public engine::IInitializePotentialDragHandler,
                      public engine::IBeginDragHandler,
                      public engine::IDragHandler,
                      public engine::IEndDragHandler,
                      public engine::ISelectHandler,
                      public engine::IDeselectHandler,
                      public engine::ISubmitHandler {
    ENGINE_TYPE(EventRecorder, engine::MonoBehaviour, "Test.EventRecorder")

public:
    // The recorders ignore the event data and note just a short word. The words are not the full
    // method names: OnInitializePotentialDrag is noted as "Init".
    void OnPointerEnter(engine::PointerEventData&) override { Note("Enter"); }
    void OnPointerExit(engine::PointerEventData&) override { Note("Exit"); }
    void OnPointerDown(engine::PointerEventData&) override { Note("Down"); }
    void OnPointerUp(engine::PointerEventData&) override { Note("Up"); }
    void OnPointerClick(engine::PointerEventData&) override { Note("Click"); }
    void OnInitializePotentialDrag(engine::PointerEventData&) override { Note("Init"); }
    void OnBeginDrag(engine::PointerEventData&) override { Note("BeginDrag"); }
    void OnDrag(engine::PointerEventData&) override { Note("Drag"); }
    void OnEndDrag(engine::PointerEventData&) override { Note("EndDrag"); }
    void OnSelect(engine::BaseEventData&) override { Note("Select"); }
    void OnDeselect(engine::BaseEventData&) override { Note("Deselect"); }
    void OnSubmit(engine::BaseEventData&) override { Note("Submit"); }

private:
    // The object's name is read when the event arrives, so a press on "A" adds "A.Down". Two
    // objects with the same name cannot be told apart in the list.
    void Note(const char* event) { Recorded().push_back(get_name() + "." + event); }
};

/// Records only presses, releases and clicks (no drag handler: a press that leaves cannot drag).
class PressRecorder : public engine::MonoBehaviour,
                      public engine::IPointerDownHandler,
                      public engine::IPointerUpHandler,
                      public engine::IPointerClickHandler,
                      public engine::IPointerExitHandler {
    ENGINE_TYPE(PressRecorder, engine::MonoBehaviour, "Test.PressRecorder")

public:
    // Same "<object>.<event>" form as EventRecorder. Entering is not handled here, so expected
    // lists for these objects have an Exit without an Enter before it.
    void OnPointerDown(engine::PointerEventData&) override { Recorded().push_back(get_name() + ".Down"); }
    void OnPointerUp(engine::PointerEventData&) override { Recorded().push_back(get_name() + ".Up"); }
    void OnPointerClick(engine::PointerEventData&) override { Recorded().push_back(get_name() + ".Click"); }
    void OnPointerExit(engine::PointerEventData&) override { Recorded().push_back(get_name() + ".Exit"); }
};

/// An overlay canvas on the 64 x 36 screen (one unit a pixel) with an event system.
class EventTest : public UiTest {
public:
    // The base class goes first, because the objects below are created in the world it prepares.
    // Tests that build several scenes call this again after restarting the world, which replaces
    // system_ and canvas_ and drops events left from the scene before.
    void Prepare() override {
        UiTest::Prepare();
        Recorded().clear();
        system_ = GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        canvas_ = MakeCanvas("Canvas");
        // Brings the canvas up to date before the first frame is played.
        engine::Canvas::ForceUpdateCanvases();
    }
    void TearDown() override {
        Recorded().clear();
        UiTest::TearDown();
    }

    /// An image whose lower left corner is at screen pixel `corner`, with a T.
    template <typename T>
    Ref<T> Target(const std::string& name, Vector2 corner, Vector2 size,
                  const Ref<engine::Transform>& parent = Ref<engine::Transform>()) {
        // An empty parent means the canvas made by Prepare, so Prepare must have run before the
        // first target is built.
        const Ref<RectTransform> rect = MakeRect(name, parent ? parent : canvas_->get_transform(),
                                                 Vector2::zero, Vector2::zero, Vector2::zero, corner, size);
        // The image is what a pointer can hit; the T added after it receives the events. A test
        // can turn off the image's raycast target to let the pointer through.
        rect->get_gameObject()->AddComponent<engine::Image>();
        return rect->get_gameObject()->AddComponent<T>();
    }

    // This and the helpers below just queue input; nothing is delivered until Step plays a frame.
    // Calls made before the same Step share that frame, so a move followed by a press lands at the
    // new place.
    void Mouse(Vector2 at) { world().get_input().AddNext(engine::InputEvent::MouseMove(at)); }
    void Button(bool down) { world().get_input().AddNext(engine::InputEvent::MouseButton(0, down)); }
    void Finger(int32_t id, engine::TouchPhase phase, Vector2 at) {
        world().get_input().AddNext(engine::InputEvent::TouchAt(id, phase, at));
    }
    // Queues the press for the next frame and the release by frame number: with 10 frames played,
    // the release is queued for 12. Callers step once per key and need not queue the release
    // themselves.
    void Key(engine::KeyCode key) {
        world().get_input().AddNext(engine::InputEvent::Key(key, true));
        world().get_input().Add(world().get_input().get_framesPlayed() + 2,
                                engine::InputEvent::Key(key, false));
    }
    /// Runs a frame and returns what it recorded.
    std::vector<std::string> Step() {
        // Only the list is emptied by Step, and that after the frame, so events recorded between
        // two steps would show up in the later result.
        Frame();
        return TakeRecorded();
    }

    Ref<engine::EventSystem> system_;
    // Default parent of the objects built by Target.
    Ref<engine::Canvas> canvas_;
};

using Events = std::vector<std::string>;

}  // namespace uitest
