// Pointer events: press, drag threshold, drags, release and click; releases elsewhere; independent
// touches; which graphic a point hits; navigation by keys with the switch on and off.
#include <gtest/gtest.h>

#include "engine/object/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Mask.h"
#include "tests/engine/ui/EventKit.h"

namespace uitest {
namespace {

using engine::TouchPhase;

// Plays scripted mouse, touch and key input through the event system and compares the resulting
// handler calls with exact lists. Targets are laid out on the canvas of EventTest, input is
// queued, and Step plays one frame and returns what that frame recorded, in call order. The
// recorder tests show which object receives which event and when; the navigation and button tests
// use real buttons, counting clicks or looking at the selection. Since the lists must match
// exactly, an extra event fails a test just as a missing one does.
TEST_F(EventTest, APressDragsPastTheThresholdAndClicksOnRelease) {
    // Covers x from 10 to 40 and y from 10 to 30, so the points up to (20, 14) are inside and (60,
    // 30) is outside.
    Target<EventRecorder>("A", Vector2(10, 10), Vector2(30, 20));
    Mouse(Vector2(12, 12));
    EXPECT_EQ(Step(), (Events{"A.Enter"}));
    Button(true);
    EXPECT_EQ(Step(), (Events{"A.Down", "A.Init"}));
    Mouse(Vector2(15, 12));  // 3 pixels: below the threshold of 5
    EXPECT_EQ(Step(), Events{});
    // The distance counts from the press at (12, 12): 18 - 12 = 6 passes the threshold of 5,
    // although this move by itself is just 3 pixels. The start of the drag and its first step
    // arrive in the same frame.
    Mouse(Vector2(18, 12));
    EXPECT_EQ(Step(), (Events{"A.BeginDrag", "A.Drag"}));
    Mouse(Vector2(20, 14));
    EXPECT_EQ(Step(), (Events{"A.Drag"}));
    Mouse(Vector2(20, 14));
    EXPECT_EQ(Step(), Events{});  // no movement, no drag event
    Button(false);
    // Dragging does not cancel the click here: the pointer is still over the object that was
    // pressed. The drag ends after the click.
    EXPECT_EQ(Step(), (Events{"A.Up", "A.Click", "A.EndDrag"}));
    // The id -1 asks about the mouse; touches are asked about by their finger id.
    EXPECT_TRUE(system_->IsPointerOverGameObject(-1));
    Mouse(Vector2(60, 30));
    EXPECT_EQ(Step(), (Events{"A.Exit"}));
    EXPECT_FALSE(system_->IsPointerOverGameObject(-1));
}

TEST_F(EventTest, AReleaseAwayFromThePressGivesNoClick) {
    // C covers x from 10 to 30 and D from 40 to 60, with a gap between them.
    Target<PressRecorder>("C", Vector2(10, 10), Vector2(20, 10));
    Target<PressRecorder>("D", Vector2(40, 10), Vector2(20, 10));
    // The move is queued before the press, so the press happens at (15, 15) in the same frame.
    Mouse(Vector2(15, 15));
    Button(true);
    EXPECT_EQ(Step(), (Events{"C.Down"}));
    Mouse(Vector2(45, 15));
    EXPECT_EQ(Step(), (Events{"C.Exit"}));
    Button(false);
    // The release goes to the object that took the press, even though the pointer is over D by
    // now.
    EXPECT_EQ(Step(), (Events{"C.Up"}));  // D never pressed: no click anywhere
    // Back over the press target the release clicks.
    Button(true);
    // The mouse has not moved since the last release, so this press lands on D.
    EXPECT_EQ(Step(), (Events{"D.Down"}));
    Mouse(Vector2(15, 15));
    EXPECT_EQ(Step(), (Events{"D.Exit"}));
    Mouse(Vector2(46, 15));
    Button(false);
    // The move back and the release share a frame. The release is judged at the new point, which
    // is over D, and so clicks; leaving C is reported after it.
    EXPECT_EQ(Step(), (Events{"D.Up", "D.Click", "C.Exit"}));
}

TEST_F(EventTest, TwoTouchesOnTwoControlsStayIndependent) {
    Target<PressRecorder>("Left", Vector2(2, 2), Vector2(20, 20));
    Target<PressRecorder>("Right", Vector2(40, 2), Vector2(20, 20));
    Finger(0, TouchPhase::Began, Vector2(10, 10));
    Finger(1, TouchPhase::Began, Vector2(50, 10));
    EXPECT_EQ(Step(), (Events{"Left.Down", "Right.Down"}));
    // (30, 30) is outside both controls, which end at y = 22. This finger is queued first, yet the
    // expected list has the events of finger 0 first.
    Finger(1, TouchPhase::Moved, Vector2(30, 30));  // the second finger slides off its control
    Finger(0, TouchPhase::Ended, Vector2(10, 10));
    // A finger that lifts is no longer over anything, so Left gets an Exit right after its click,
    // unlike the mouse, which stays where it was.
    EXPECT_EQ(Step(), (Events{"Left.Up", "Left.Click", "Left.Exit", "Right.Exit"}));
    Finger(1, TouchPhase::Ended, Vector2(30, 30));
    // Up still reaches the pressed control. There is no click, since the finger is off it, and no
    // second Exit.
    EXPECT_EQ(Step(), (Events{"Right.Up"}));
}

TEST_F(EventTest, ALostTouchEndsItsDragAndLeaves) {
    Target<EventRecorder>("A", Vector2(10, 10), Vector2(30, 20));
    Finger(3, TouchPhase::Began, Vector2(12, 12));
    // A finger does not hover before it lands, so entering and pressing fall in one frame.
    EXPECT_EQ(Step(), (Events{"A.Enter", "A.Down", "A.Init"}));
    Finger(3, TouchPhase::Moved, Vector2(30, 12));
    EXPECT_EQ(Step(), (Events{"A.BeginDrag", "A.Drag"}));
    Finger(3, TouchPhase::Canceled, Vector2(30, 12));
    // A cancelled touch is closed like a lifted one: at (30, 12) it is still over A, so the click
    // comes too. The final Exit leaves nothing hovered for this finger, as the check below
    // confirms.
    EXPECT_EQ(Step(), (Events{"A.Up", "A.Click", "A.EndDrag", "A.Exit"}));
    EXPECT_FALSE(system_->IsPointerOverGameObject(3));
}

TEST_F(EventTest, TheTopmostGraphicUnderThePointGetsThePress) {
    struct Case {
        const char* name;
        // Builds the scene in the fixture it is given, so that it uses the canvas made for this
        // case and not an earlier one.
        std::function<void(EventTest&)> build;
        const char* pressed;
    };
    const Case cases[] = {
        {"a later sibling covers an earlier one",
         [](EventTest& t) {
             t.Target<PressRecorder>("Under", Vector2(0, 0), Vector2(30, 30));
             t.Target<PressRecorder>("Over", Vector2(10, 10), Vector2(30, 20));
         },
         "Over"},
        {"a canvas of a higher order covers one created later",
         [](EventTest& t) {
             const Ref<engine::Canvas> high = MakeCanvas("High");
             // Order beats age: OnLow is created last but loses to the canvas with order 3.
             high->set_sortingOrder(3);
             engine::Canvas::ForceUpdateCanvases();
             t.Target<PressRecorder>("OnHigh", Vector2(10, 10), Vector2(30, 20), high->get_transform());
             t.Target<PressRecorder>("OnLow", Vector2(10, 10), Vector2(30, 20));
         },
         "OnHigh"},
        {"a canvas group without raycast blocking lets the hit through",
         [](EventTest& t) {
             t.Target<PressRecorder>("Under", Vector2(0, 0), Vector2(30, 30));
             const Ref<PressRecorder> over =
                 t.Target<PressRecorder>("Over", Vector2(10, 10), Vector2(30, 20));
             // The group is added to Over itself, so Over stays on top in the drawing but lets the
             // pointer reach Under.
             over->get_gameObject()->AddComponent<engine::CanvasGroup>()->set_blocksRaycasts(false);
         },
         "Under"},
        {"a graphic that is no raycast target is passed over",
         [](EventTest& t) {
             t.Target<PressRecorder>("Under", Vector2(0, 0), Vector2(30, 30));
             t.Target<PressRecorder>("Over", Vector2(10, 10), Vector2(30, 20))
                 ->template GetComponent<engine::Image>()
                 ->set_raycastTarget(false);
         },
         "Under"},
        {"a child outside its mask is not hit",
         [](EventTest& t) {
             t.Target<PressRecorder>("Under", Vector2(0, 0), Vector2(30, 30));
             const Ref<PressRecorder> window =
                 t.Target<PressRecorder>("Window", Vector2(0, 0), Vector2(12, 12));
             // The window ends at 12 on both axes. Clipped spans 8 to 28 and would contain (15,
             // 15), but that point lies outside the window, so the press goes to Under.
             window->get_gameObject()->AddComponent<engine::Mask>();
             t.Target<PressRecorder>("Clipped", Vector2(8, 8), Vector2(20, 20), window->get_transform());
         },
         "Under"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a new world, objects of earlier cases would still lie under the point. Prepare
        // must follow, as it makes the event system and the canvas for the new world.
        RestartWorld();
        Prepare();
        c.build(*this);
        // This point lies inside both competing rectangles of each case, for example Under from 0
        // to 30 and Over from (10, 10) to (40, 30), so the result depends on the rule and not on
        // the layout.
        Mouse(Vector2(15, 15));
        Button(true);
        // A single Down also shows that the object that lost the press heard nothing.
        EXPECT_EQ(Step(), (Events{std::string(c.pressed) + ".Down"}));
    }
}

TEST_F(EventTest, NavigationKeysFollowNeighboursOnlyWhileTheSwitchIsOn) {
    const Ref<engine::Button> a = Target<engine::Button>("A", Vector2(0, 0), Vector2(10, 10));
    const Ref<engine::Button> b = Target<engine::Button>("B", Vector2(20, 0), Vector2(10, 10));
    // A gets a fixed neighbour on its right, while B keeps its default navigation; the test thus
    // covers both ways of finding the next control.
    engine::Navigation explicitRight;
    explicitRight.mode = engine::NavigationMode::Explicit;
    explicitRight.selectOnRight = b;
    a->set_navigation(explicitRight);
    int32_t clicksA = 0;
    int32_t clicksB = 0;
    a->get_onClick().AddListener(engine::MakeDelegate([&clicksA] { ++clicksA; }));
    b->get_onClick().AddListener(engine::MakeDelegate([&clicksB] { ++clicksB; }));
    system_->SetSelectedGameObject(a->get_gameObject());

    // With the switch off the arrow must not move the selection and Return must not click, so both
    // are tried before checking.
    system_->set_sendNavigationEvents(false);
    Key(engine::KeyCode::RightArrow);
    Step();
    Key(engine::KeyCode::Return);
    Step();
    EXPECT_EQ(system_->get_currentSelectedGameObject(), a->get_gameObject());
    EXPECT_EQ(clicksA, 0);

    system_->set_sendNavigationEvents(true);
    Key(engine::KeyCode::Return);
    Step();
    // A is still selected, so Return reaches it; the press made while the switch was off is not
    // made up for later.
    EXPECT_EQ(clicksA, 1);
    Key(engine::KeyCode::RightArrow);
    Step();
    EXPECT_EQ(system_->get_currentSelectedGameObject(), b->get_gameObject());
    Key(engine::KeyCode::Return);
    Step();
    // Return follows the selection, which the arrow has just moved to B.
    EXPECT_EQ(clicksB, 1);
    // B's automatic navigation finds A to its left.
    Key(engine::KeyCode::LeftArrow);
    Step();
    EXPECT_EQ(system_->get_currentSelectedGameObject(), a->get_gameObject());
}

TEST_F(EventTest, AutomaticNavigationPicksTheNearestInteractableThatWay) {
    // Centres: From (20, 20); Near (30, 22); Far (50, 20); Above (20, 32); Locked (26, 20), not interactable.
    const Ref<engine::Button> from = Target<engine::Button>("From", Vector2(17, 17), Vector2(6, 6));
    const Ref<engine::Button> near = Target<engine::Button>("Near", Vector2(27, 19), Vector2(6, 6));
    Target<engine::Button>("Far", Vector2(47, 17), Vector2(6, 6));
    const Ref<engine::Button> above = Target<engine::Button>("Above", Vector2(17, 29), Vector2(6, 6));
    const Ref<engine::Button> locked = Target<engine::Button>("Locked", Vector2(23, 17), Vector2(6, 6));
    // Locked is 6 to the right of From, closer than Near, so it would win the search below if it
    // took part.
    locked->set_interactable(false);
    // Near is 10 across and 2 up, Far is 30 straight across: being closer counts for more here
    // than being exactly in line.
    EXPECT_EQ(from->FindSelectableOnRight(), near);
    EXPECT_EQ(from->FindSelectableOnUp(), above);
    // Nothing lies to the left, so the result is an empty reference; the search does not wrap
    // round to the other side.
    EXPECT_FALSE(from->FindSelectableOnLeft());
    EXPECT_EQ(above->FindSelectableOnDown(), from);
    // Equally near: the first in the canvas's tree order.
    const Ref<engine::Button> twin = Target<engine::Button>("Twin", Vector2(27, 15), Vector2(6, 6));
    EXPECT_EQ(from->FindSelectableOnRight(), near);
    // Locked again interactable: now the nearest on the right.
    locked->set_interactable(true);
    EXPECT_EQ(from->FindSelectableOnRight(), locked);
    (void)twin;
}

TEST_F(EventTest, ANonInteractableButtonTakesNoClick) {
    const Ref<engine::Button> button = Target<engine::Button>("Button", Vector2(10, 10), Vector2(20, 10));
    int32_t clicks = 0;
    button->get_onClick().AddListener(engine::MakeDelegate([&clicks] { ++clicks; }));
    // Press and release are played in separate frames, both at (15, 15) inside the button, so an
    // interactable button counts one click.
    const auto click = [&] {
        Mouse(Vector2(15, 15));
        Button(true);
        Step();
        Button(false);
        Step();
    };
    click();
    EXPECT_EQ(clicks, 1);
    button->set_interactable(false);
    click();
    // The count stays at 1 from the first click, so the disabled button ignored the whole press
    // and release.
    EXPECT_EQ(clicks, 1);
    // Neither through a canvas group that is not interactable.
    button->set_interactable(true);
    // The button's own flag is on again, so what blocks the click now is the group alone.
    button->get_gameObject()->AddComponent<engine::CanvasGroup>()->set_interactable(false);
    click();
    EXPECT_EQ(clicks, 1);
    // Takes the group into account as well as the button's own flag, which is still true here.
    EXPECT_FALSE(button->IsInteractable());
}

}  // namespace
}  // namespace uitest
