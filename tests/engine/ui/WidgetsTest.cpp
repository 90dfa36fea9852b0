// Widgets: selection order, sliders, input fields, scroll views and colour transitions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/EventKit.h"

namespace uitest {
namespace {

// A selectable journaling its selection events as they arrive.
class SelectionProbe : public engine::Selectable {
    ENGINE_TYPE(SelectionProbe, engine::Selectable, "Test.SelectionProbe")

public:
    void OnSelect(engine::BaseEventData& eventData) override {
        Selectable::OnSelect(eventData);
        Recorded().push_back(get_name() + ".Select");
    }
    void OnDeselect(engine::BaseEventData& eventData) override {
        Selectable::OnDeselect(eventData);
        Recorded().push_back(get_name() + ".Deselect");
    }
};

class Widgets : public EventTest {};

TEST_F(Widgets, SelectionChangesAreSynchronousDeselectFirst) {
    const Ref<SelectionProbe> a = Target<SelectionProbe>("A", Vector2(0, 0), Vector2(10, 10));
    const Ref<SelectionProbe> b = Target<SelectionProbe>("B", Vector2(20, 0), Vector2(10, 10));
    system_->SetSelectedGameObject(a->get_gameObject());
    EXPECT_EQ(TakeRecorded(), (Events{"A.Select"}));
    system_->SetSelectedGameObject(b->get_gameObject());
    EXPECT_EQ(TakeRecorded(), (Events{"A.Deselect", "B.Select"}));
    b->Select();  // already selected: nothing
    system_->SetSelectedGameObject(b->get_gameObject());
    EXPECT_EQ(TakeRecorded(), Events{});
    // Disabling the selected object keeps the selection.
    b->set_enabled(false);
    EXPECT_EQ(system_->get_currentSelectedGameObject(), b->get_gameObject());
    b->set_enabled(true);
    // A press on a selectable selects it; a press on nothing clears the selection.
    Mouse(Vector2(5, 5));
    Button(true);
    EXPECT_EQ(Step(), (Events{"B.Deselect", "A.Select"}));
    Button(false);
    Step();
    Mouse(Vector2(50, 30));
    Button(true);
    EXPECT_EQ(Step(), (Events{"A.Deselect"}));
    EXPECT_FALSE(system_->get_currentSelectedGameObject());
}

TEST_F(Widgets, SliderClampsRoundsAndRaisesOneEventPerChange) {
    const Ref<engine::Slider> slider = Target<engine::Slider>("Slider", Vector2(0, 0), Vector2(40, 10));
    slider->set_maxValue(10.0f);
    std::vector<float> changes;
    slider->get_onValueChanged().AddListener(
        engine::MakeDelegate([&changes](float v) { changes.push_back(v); }));
    struct Step {
        float set;
        float value;
    };
    const Step plain[] = {{5.0f, 5.0f},   {5.0f, 5.0f},  {12.0f, 10.0f},
                          {11.0f, 10.0f}, {-3.0f, 0.0f}, {2.5f, 2.5f}};
    for (const Step& s : plain) {
        slider->set_value(s.set);
        EXPECT_EQ(slider->get_value(), s.value) << s.set;
    }
    EXPECT_EQ(changes, (std::vector<float>{5.0f, 10.0f, 0.0f, 2.5f}));
    changes.clear();
    slider->set_wholeNumbers(true);  // 2.5 rounds to 2 (ties to even): a change
    const Step whole[] = {{3.5f, 4.0f}, {2.6f, 3.0f}, {3.4f, 3.0f}};
    for (const Step& s : whole) {
        slider->set_value(s.set);
        EXPECT_EQ(slider->get_value(), s.value) << s.set;
    }
    EXPECT_EQ(changes, (std::vector<float>{2.0f, 4.0f, 3.0f}));
    changes.clear();
    slider->set_maxValue(2.0f);  // a new range clamps the value, also raising the event
    EXPECT_EQ(changes, (std::vector<float>{2.0f}));
    EXPECT_EQ(slider->get_normalizedValue(), 1.0f);
    // Moves along its axis step it.
    system_->SetSelectedGameObject(slider->get_gameObject());
    Key(engine::KeyCode::LeftArrow);
    Frame();
    EXPECT_EQ(slider->get_value(), 1.0f);
}

TEST_F(Widgets, SliderIgnoresValuesThatAreNotFiniteWithOneWarning) {
    const Ref<engine::Slider> slider = Target<engine::Slider>("Slider", Vector2(0, 0), Vector2(40, 10));
    slider->set_value(0.25f);
    int32_t changes = 0;
    slider->get_onValueChanged().AddListener(engine::MakeDelegate([&changes](float) { ++changes; }));
    // A ratio over a zero maximum, and its kin.
    const float zero = 0.0f;
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), 1.0f / zero, -1.0f / zero, 0.0f / zero}) {
        slider->set_value(bad);
        EXPECT_EQ(slider->get_value(), 0.25f);
    }
    slider->set_normalizedValue(std::numeric_limits<float>::infinity());
    EXPECT_EQ(slider->get_value(), 0.25f);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(TakeLog(),
              (std::vector<std::string>{"Warning: Slider::set_value: NaN leaves 'Slider' at its value"}));
}

TEST_F(Widgets, SliderFillAndHandleFollowTheValueAndPointer) {
    const Ref<engine::Slider> slider = Target<engine::Slider>("Slider", Vector2(10, 10), Vector2(40, 10));
    const Ref<RectTransform> area = MakeRect("Area", slider->get_transform(), Vector2::zero, Vector2::one,
                                             Vector2(0.5f, 0.5f), Vector2::zero, Vector2::zero);
    const Ref<RectTransform> fill = MakeRect("Fill", area, Vector2::zero, Vector2::one, Vector2(0.5f, 0.5f),
                                             Vector2::zero, Vector2::zero);
    const Ref<RectTransform> handle = MakeRect("Handle", area, Vector2::zero, Vector2::one,
                                               Vector2(0.5f, 0.5f), Vector2::zero, Vector2(4, 0));
    slider->set_fillRect(fill);
    slider->set_handleRect(handle);
    slider->set_value(0.25f);
    EXPECT_TRUE(Near(fill->get_anchorMax(), Vector2(0.25f, 1.0f)));
    EXPECT_TRUE(Near(handle->get_anchorMin(), Vector2(0.25f, 0.0f)));
    // A press at three quarters of the track sets the value there, a drag follows.
    Mouse(Vector2(40, 15));
    Button(true);
    Frame();
    EXPECT_NEAR(slider->get_value(), 0.75f, 1e-6f);
    Mouse(Vector2(20, 15));
    Frame();
    EXPECT_NEAR(slider->get_value(), 0.25f, 1e-6f);
}

TEST_F(Widgets, InputFieldTypesWithinItsLimitAndSubmitsThenEnds) {
    const Ref<engine::InputField> field = Target<engine::InputField>("Field", Vector2(0, 0), Vector2(60, 12));
    const Ref<engine::Text> label = MakeRect("Label", field->get_transform(), Vector2::zero, Vector2::one,
                                             Vector2(0.5f, 0.5f), Vector2::zero, Vector2::zero)
                                        ->get_gameObject()
                                        ->AddComponent<engine::Text>();
    label->set_font(engine::Font::Create("DejaVu Sans", 10));
    field->set_textComponent(label);
    field->set_characterLimit(5);
    std::vector<std::string> calls;
    field->get_onSubmit().AddListener(
        engine::MakeDelegate([&calls](std::string t) { calls.push_back("submit " + t); }));
    field->get_onEndEdit().AddListener(
        engine::MakeDelegate([&calls](std::string t) { calls.push_back("end " + t); }));
    const auto type = [&](const char* text) {
        world().get_input().AddNext(engine::InputEvent::Text(text));
        Frame();
    };

    type("abc");
    EXPECT_EQ(field->get_text(), "");  // not focused yet
    field->Select();
    EXPECT_TRUE(field->get_isFocused());
    type("abc");
    type("d\tefg");  // control characters are dropped; the limit keeps 5 units
    EXPECT_EQ(field->get_text(), "abcde");
    EXPECT_EQ(label->get_text(), "abcde");
    Key(engine::KeyCode::Backspace);
    Frame();
    EXPECT_EQ(field->get_text(), "abcd");
    type("\xF0\x9F\x98\x80");  // a pair needs two units: one is left
    EXPECT_EQ(field->get_text(), "abcd");
    Key(engine::KeyCode::Backspace);
    Frame();
    type("\xF0\x9F\x98\x80");
    EXPECT_EQ(field->get_text(), "abc\xF0\x9F\x98\x80");
    Key(engine::KeyCode::Backspace);  // the pair goes at once
    Frame();
    EXPECT_EQ(field->get_text(), "abc");
    // Arrows do not navigate away while typing; Return submits, then ends the edit.
    Key(engine::KeyCode::RightArrow);
    Frame();
    EXPECT_EQ(system_->get_currentSelectedGameObject(), field->get_gameObject());
    Key(engine::KeyCode::Return);
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"submit abc", "end abc"}));
    EXPECT_FALSE(field->get_isFocused());
    // Losing the selection ends an edit too.
    field->ActivateInputField();
    system_->SetSelectedGameObject(Ref<GameObject>());
    EXPECT_EQ(calls.back(), "end abc");
    EXPECT_EQ(calls.size(), 3u);
    // Text set from code is cut to the limit without splitting a pair.
    field->set_text("abcd\xF0\x9F\x98\x80");
    EXPECT_EQ(field->get_text(), "abcd");
}

TEST_F(Widgets, ScrollViewPositionsAndDragsItsContent) {
    const Ref<engine::ScrollRect> scroll =
        Target<engine::ScrollRect>("Scroll", Vector2(10, 6), Vector2(40, 24));
    const Ref<RectTransform> content =
        MakeRect("Content", scroll->get_transform(), Vector2(0, 1), Vector2(1, 1), Vector2(0.5f, 1),
                 Vector2::zero, Vector2(0, 84));
    scroll->set_content(content);
    // Taller than the view by 60: 1 is the top, 0 the bottom.
    EXPECT_EQ(scroll->get_verticalNormalizedPosition(), 1.0f);
    scroll->set_verticalNormalizedPosition(0.0f);
    EXPECT_TRUE(Near(content->get_anchoredPosition(), Vector2(0, 60)));
    scroll->set_verticalNormalizedPosition(0.5f);
    EXPECT_TRUE(Near(content->get_anchoredPosition(), Vector2(0, 30)));
    EXPECT_NEAR(scroll->get_verticalNormalizedPosition(), 0.5f, 1e-6f);
    // Dragging moves it from where the drag began (past the threshold), kept inside its bounds.
    Mouse(Vector2(30, 10));
    Button(true);
    Frame();
    Mouse(Vector2(30, 20));
    Frame();
    EXPECT_TRUE(Near(content->get_anchoredPosition(), Vector2(0, 30)));
    Mouse(Vector2(30, 35));
    Frame();
    EXPECT_TRUE(Near(content->get_anchoredPosition(), Vector2(0, 45)));
    Mouse(Vector2(30, -40));
    Frame();
    EXPECT_TRUE(Near(content->get_anchoredPosition(), Vector2(0, 0)));
    // Content no taller than the view stays at the top.
    content->set_sizeDelta(Vector2(0, 10));
    scroll->set_verticalNormalizedPosition(0.0f);
    EXPECT_TRUE(Near(content->get_anchoredPosition(), Vector2(0, 0)));
    scroll->set_verticalNormalizedPosition(0.7f);
    EXPECT_TRUE(Near(content->get_anchoredPosition(), Vector2(0, 0)));
}

TEST_F(Widgets, ColourTintShowsEachStateOnTheTargetGraphic) {
    const Ref<engine::Button> button = Target<engine::Button>("Button", Vector2(10, 10), Vector2(20, 10));
    const Ref<engine::Image> image = button->GetComponent<engine::Image>();
    button->set_targetGraphic(image);
    const engine::ColorBlock colors = button->get_colors();
    const auto tint = [&] { return image->get_canvasRenderer()->GetColor(); };
    EXPECT_EQ(tint(), colors.normalColor);
    Mouse(Vector2(15, 15));
    Frame();
    EXPECT_EQ(tint(), colors.highlightedColor);
    Button(true);
    Frame();
    EXPECT_EQ(tint(), colors.pressedColor);
    Button(false);
    Mouse(Vector2(50, 30));
    Frame();
    EXPECT_EQ(tint(), colors.highlightedColor);  // selected by the press
    button->set_interactable(false);
    EXPECT_EQ(tint(), colors.disabledColor);
    // The graphic's own colour and the shared material are never written.
    EXPECT_EQ(image->get_color(), Color::white);
    EXPECT_EQ(image->get_material(), engine::Graphic::GetDefaultGraphicMaterial());
    EXPECT_EQ(engine::Graphic::GetDefaultGraphicMaterial()->get_color(), Color::white);
}

}  // namespace
}  // namespace uitest
