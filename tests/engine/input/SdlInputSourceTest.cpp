// SDL2 keyboard, mouse, touch and text events to engine input events.
#include "engine/input/SdlInputSource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/EnumTable.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/system/Screen.h"

namespace engine {
namespace {

// Feeds hand-built SDL events to an input source and checks the engine events that come out for a
// frame. Small builders fill in just the SDL fields a case needs, HandleEvent queues the results,
// and TakeFrameEvents hands them over once and ends the frame. Describe turns each event into a
// short string, so whole sequences compare as lists. The frame boundary matters beyond delivery:
// it releases the ids of lifted fingers and advances the frame number used by recording.
SDL_Event Key(uint32_t type, SDL_Keycode symbol, uint8_t repeat = 0) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = symbol;
    event.key.repeat = repeat;
    return event;
}

SDL_Event Motion(int32_t x, int32_t y, uint32_t which = 0) {
    // Value initialisation zeroes the event, so the fields not set here have a known value.
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.which = which;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

SDL_Event Button(uint32_t type, uint8_t button, int32_t x, int32_t y, uint32_t which = 0) {
    SDL_Event event{};
    event.type = type;
    event.button.which = which;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    return event;
}

// SDL gives finger positions as fractions of the window from 0 to 1, with y growing downwards,
// unlike the pixel positions of mouse events.
SDL_Event Finger(uint32_t type, SDL_FingerID finger, float x, float y) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.touchId = 1;
    event.tfinger.fingerId = finger;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

SDL_Event Text(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // Copies at most one byte less than the buffer holds. The last byte stays zero from the
    // initialisation, so even a text that is too long ends in a terminator.
    std::strncpy(event.text.text, text, sizeof(event.text.text) - 1);
    return event;
}

// Renders the fields that matter for the event's type, so a mismatch prints readably. A type
// without its own case yields just its enum name.
std::string Describe(const InputEvent& event) {
    switch (event.type) {
        case InputEventType::Key:
            return EnumName(event.key) + (event.down ? " down" : " up");
        case InputEventType::MouseMove:
            // The cast drops any fraction, so mouse positions are compared as whole pixels. Touch
            // positions below keep theirs, because the expected values include halves and
            // quarters.
            return "mouse " + std::to_string(static_cast<int>(event.position.x)) + "," +
                   std::to_string(static_cast<int>(event.position.y));
        case InputEventType::MouseButton:
            return "button " + std::to_string(event.index) + (event.down ? " down" : " up");
        case InputEventType::Touch:
            return "touch " + std::to_string(event.index) + " " + EnumName(event.phase) + " " +
                   NumberText::FormatG7(event.position.x) + "," + NumberText::FormatG7(event.position.y);
        case InputEventType::Text:
            return "text " + event.text;
        default:
            return EnumName(event.type);
    }
}

class SdlInputSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes first because the drawing area is set afterwards and has to last through
        // the test. Its 1280 by 720 size is what the expected positions are computed from.
        StaticsRegistry::ResetAll();
        Screen::SetDrawingArea(1280, 720, false);
    }
    void TearDown() override { StaticsRegistry::ResetAll(); }
};

// Each case is one frame of input. Mouse y is flipped as 719 - y, so 700 becomes 19, and a button
// event is preceded by a move to its position. Button numbers count from 0 with left 0 and right
// 1. Touch fractions scale by 1279 and 719: x 0.25 gives 319.75, and y 0 at the top gives 719.
// Finger 902 gets id 2 because 0 was lifted in this same frame, and finger 777 yields nothing
// because it never went down.
TEST_F(SdlInputSourceTest, EventsBecomeEngineEventsForTheNextFrame) {
    const struct {
        const char* name;
        std::vector<SDL_Event> events;
        std::vector<std::string> expected;
    } cases[] = {
        {"letters, digits and punctuation keep their codes",
         {Key(SDL_KEYDOWN, SDLK_a), Key(SDL_KEYUP, SDLK_z), Key(SDL_KEYDOWN, SDLK_0),
          Key(SDL_KEYDOWN, SDLK_BACKQUOTE), Key(SDL_KEYDOWN, SDLK_RETURN), Key(SDL_KEYDOWN, SDLK_ESCAPE),
          Key(SDL_KEYDOWN, SDLK_DELETE)},
         {"A down", "Z up", "Alpha0 down", "BackQuote down", "Return down", "Escape down", "Delete down"}},
        {"keys beyond ASCII",
         {Key(SDL_KEYDOWN, SDLK_KP_0), Key(SDL_KEYDOWN, SDLK_KP_4), Key(SDL_KEYDOWN, SDLK_KP_MINUS),
          Key(SDL_KEYDOWN, SDLK_KP_ENTER), Key(SDL_KEYDOWN, SDLK_UP), Key(SDL_KEYDOWN, SDLK_LEFT),
          Key(SDL_KEYDOWN, SDLK_F12), Key(SDL_KEYDOWN, SDLK_F13), Key(SDL_KEYDOWN, SDLK_RSHIFT),
          Key(SDL_KEYDOWN, SDLK_LCTRL), Key(SDL_KEYDOWN, SDLK_CAPSLOCK)},
         {"Keypad0 down", "Keypad4 down", "KeypadMinus down", "KeypadEnter down", "UpArrow down",
          "LeftArrow down", "F12 down", "F13 down", "RightShift down", "LeftControl down", "CapsLock down"}},
        {"repeats and keys without a code are dropped",
         {Key(SDL_KEYDOWN, SDLK_a, 1), Key(SDL_KEYDOWN, SDLK_VOLUMEUP), Key(SDL_KEYDOWN, SDLK_F24)},
         {}},
        {"mouse positions count from the bottom",
         {Motion(10, 0), Motion(0, 719), Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 700),
          Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 5, 700),
          Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X2, 1, 1)},
         {"mouse 10,719", "mouse 0,0", "mouse 5,19", "button 1 down", "mouse 5,19", "button 0 up",
          "mouse 1,718", "button 4 down"}},
        {"the mouse SDL makes from touches is dropped",
         {Motion(3, 3, SDL_TOUCH_MOUSEID),
          Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 3, 3, SDL_TOUCH_MOUSEID)},
         {}},
        {"fingers get small ids; a lifted one is still taken this frame",
         {Finger(SDL_FINGERDOWN, 900, 0.0f, 0.0f), Finger(SDL_FINGERDOWN, 901, 1.0f, 1.0f),
          Finger(SDL_FINGERMOTION, 900, 0.5f, 0.5f), Finger(SDL_FINGERUP, 900, 0.5f, 0.5f),
          Finger(SDL_FINGERDOWN, 902, 0.25f, 0.0f), Finger(SDL_FINGERMOTION, 777, 0.5f, 0.5f)},
         {"touch 0 Began 0,719", "touch 1 Began 1279,0", "touch 0 Moved 639.5,359.5",
          "touch 0 Ended 639.5,359.5", "touch 2 Began 319.75,719"}},
        {"typed text", {Text("h"), Text("\xE4\xBD\xA0")}, {"text h", "text \xE4\xBD\xA0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh source for each case keeps finger ids and queued events from leaking into the
        // next one.
        SdlInputSource source;
        for (const SDL_Event& event : c.events) {
            source.HandleEvent(event);
        }
        std::vector<InputEvent> events;
        source.TakeFrameEvents(events);
        std::vector<std::string> described;
        for (const InputEvent& event : events) {
            described.push_back(Describe(event));
        }
        EXPECT_EQ(described, c.expected);
        // A second take with no new input must come back empty, which shows that the first one
        // drained the queue.
        events.clear();
        source.TakeFrameEvents(events);
        EXPECT_TRUE(events.empty());
    }
}

// Counterpart of the finger case above: there the lifted id stayed reserved within the frame, here
// a take lies between the lift and the next touch, so id 0 is handed out again.
TEST_F(SdlInputSourceTest, AFingerIdIsFreeAgainTheFrameAfterItLifts) {
    SdlInputSource source;
    std::vector<InputEvent> events;
    source.HandleEvent(Finger(SDL_FINGERDOWN, 1, 0, 0));
    source.HandleEvent(Finger(SDL_FINGERUP, 1, 0, 0));
    source.TakeFrameEvents(events);
    // Emptied so that the size check below counts the second frame's events alone.
    events.clear();
    source.HandleEvent(Finger(SDL_FINGERDOWN, 2, 0, 0));
    source.TakeFrameEvents(events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].index, 0);
}

TEST_F(SdlInputSourceTest, RecordingStartsAtFrameOneAndKeepsEmptyFramesOut) {
    SdlInputSource source;
    std::vector<InputEvent> events;
    source.HandleEvent(Key(SDL_KEYDOWN, SDLK_q));
    source.TakeFrameEvents(events);  // before recording
    source.set_recording(true);
    // This take is frame 1 of the recording. It has no events and leaves no entry, but it still
    // counts, which is why the W press and its text are expected at frame 2.
    source.TakeFrameEvents(events);
    source.HandleEvent(Key(SDL_KEYDOWN, SDLK_w));
    source.HandleEvent(Text("w"));
    source.TakeFrameEvents(events);
    InputScript expected;
    expected.Add(2, InputEvent::Key(KeyCode::W, true));
    expected.Add(2, InputEvent::Text("w"));
    EXPECT_EQ(source.get_recording(), expected);
    // Switching recording off keeps what was recorded. The key release that follows is delivered
    // but not added.
    source.set_recording(false);
    source.HandleEvent(Key(SDL_KEYUP, SDLK_w));
    source.TakeFrameEvents(events);
    EXPECT_EQ(source.get_recording(), expected);
}

}  // namespace
}  // namespace engine
