// Selectable: state, transitions and navigation.
#include "engine/ui/Selectable.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

namespace engine {
namespace {

// Keeps the interaction state of a UI control, shows it on a target, and moves the selection
// between controls. Event handlers and setters change a flag or a setting and then call
// EvaluateAndTransitionToSelectionState, which derives one state from the flags and passes it to
// DoStateTransition only if it differs from the one shown or shownOnce_ was reset. Navigation runs
// from OnMove through a FindSelectableOn method to Navigate. Enabled controls share one list,
// which OnEnable joins and OnDisable leaves.
std::vector<Ref<Selectable>>& EnabledSelectables() {
    static std::vector<Ref<Selectable>> selectables;
    // A static initialiser runs once, so the clearing callback is registered on the first call
    // only. The callback enters this function again and so must not run before the initialiser has
    // finished.
    static const bool registered = [] {
        StaticsRegistry::Register("engine.ui.selectables", [] { EnabledSelectables().clear(); });
        return true;
    }();
    (void)registered;
    return selectables;
}

// The centre of `selectable`'s rectangle in `space`'s local coordinates (world without one).
Vector2 CentreIn(const Selectable& selectable, const Transform* space) {
    Vector3 centre = selectable.get_transform()->get_position();
    if (const auto* rect = dynamic_cast<const RectTransform*>(selectable.get_transform().Get())) {
        const Rect r = rect->get_rect();
        // The transform's position is the pivot, not the middle. A 100 x 40 rectangle with pivot
        // (0, 0) has its centre at (50, 20), and comparing pivots would skew the directions
        // between controls of different pivots.
        centre = rect->TransformPoint(Vector3(r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0.0f));
    }
    if (space != nullptr) {
        centre = space->InverseTransformPoint(centre);
    }
    return Vector2(centre.x, centre.y);
}

}  // namespace

void Navigation::Reflect(Reflector<Navigation>& v) {
    v.field("mode", &Navigation::mode)
        .field("up", &Navigation::selectOnUp)
        .field("down", &Navigation::selectOnDown)
        .field("left", &Navigation::selectOnLeft)
        .field("right", &Navigation::selectOnRight);
}

void ColorBlock::Reflect(Reflector<ColorBlock>& v) {
    v.field("normalColor", &ColorBlock::normalColor)
        .field("highlightedColor", &ColorBlock::highlightedColor)
        .field("pressedColor", &ColorBlock::pressedColor)
        .field("disabledColor", &ColorBlock::disabledColor)
        .field("colorMultiplier", &ColorBlock::colorMultiplier)
        .field("fadeDuration", &ColorBlock::fadeDuration);
}

void SpriteState::Reflect(Reflector<SpriteState>& v) {
    v.field("highlightedSprite", &SpriteState::highlightedSprite)
        .field("pressedSprite", &SpriteState::pressedSprite)
        .field("disabledSprite", &SpriteState::disabledSprite);
}

void AnimationTriggers::Reflect(Reflector<AnimationTriggers>& v) {
    // Each role call marks the field just before it, so the two must stay together when fields are
    // added or moved.
    v.field("normalTrigger", &AnimationTriggers::normalTrigger)
        .role(FieldRole::AnimatorParameter)
        .field("highlightedTrigger", &AnimationTriggers::highlightedTrigger)
        .role(FieldRole::AnimatorParameter)
        .field("pressedTrigger", &AnimationTriggers::pressedTrigger)
        .role(FieldRole::AnimatorParameter)
        .field("disabledTrigger", &AnimationTriggers::disabledTrigger)
        .role(FieldRole::AnimatorParameter);
}

void Selectable::Reflect(Reflector<Selectable>& v) {
    v.field("navigation", &Selectable::navigation_)
        .field("transition", &Selectable::transition_)
        .field("colors", &Selectable::colors_)
        .field("spriteState", &Selectable::spriteState_)
        .field("animationTriggers", &Selectable::animationTriggers_)
        .field("interactable", &Selectable::interactable_)
        .field("targetGraphic", &Selectable::targetGraphic_);
}

std::vector<Ref<Selectable>> Selectable::get_allSelectables() {
    // The result is a copy, so a caller may enable or disable controls, which edits the shared
    // list, while walking it.
    std::vector<Ref<Selectable>> all;
    for (const Ref<Selectable>& selectable : EnabledSelectables()) {
        if (selectable && selectable->IsActive()) {
            all.push_back(selectable);
        }
    }
    return all;
}

void Selectable::set_interactable(bool value) {
    interactable_ = value;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::set_transition(SelectableTransition value) {
    transition_ = value;
    // The state itself is usually unchanged, and the evaluation would then return early. Resetting
    // the flag makes the new transition show the current state at once.
    shownOnce_ = false;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::set_colors(const ColorBlock& value) {
    colors_ = value;
    // Same need as in set_transition: without the reset a control that stays in its state would
    // keep showing the old colours.
    shownOnce_ = false;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::set_spriteState(const SpriteState& value) {
    spriteState_ = value;
    shownOnce_ = false;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::set_animationTriggers(const AnimationTriggers& value) {
    // Nothing is sent to the animator here; the new names are first used at the next state change.
    animationTriggers_ = value;
}

Ref<Graphic> Selectable::get_targetGraphic() const noexcept {
    return targetGraphic_;
}

void Selectable::set_targetGraphic(Ref<Graphic> value) {
    targetGraphic_ = value;
    // The new graphic has not been given the current state yet, so it has to be shown again even
    // though the state is the same.
    shownOnce_ = false;
    EvaluateAndTransitionToSelectionState();
}

Ref<Image> Selectable::get_image() const {
    return targetGraphic_.As<Image>();
}

bool Selectable::IsInteractable() const {
    // Both must agree: the control's own flag cannot override a canvas group that blocks
    // interaction, nor the other way round.
    return interactable_ && CanvasGroup::IsInteractable(*get_gameObject());
}

void Selectable::OnEnable() {
    EnabledSelectables().emplace_back(this);
    const Ref<EventSystem> system = EventSystem::get_current();
    // OnDisable cleared this flag, and the object may have been selected while no handler of this
    // control was listening, so the event system is asked again. Without one the control counts as
    // not selected.
    hasSelection_ = system && system->get_currentSelectedGameObject() == get_gameObject();
    // Makes the evaluation below show the state even if it equals the last one shown before the
    // control was disabled.
    shownOnce_ = false;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnDisable() {
    std::vector<Ref<Selectable>>& all = EnabledSelectables();
    const Ref<Selectable> self(this);
    all.erase(std::remove(all.begin(), all.end(), self), all.end());
    // The matching exit, up or deselect may not reach a disabled control. A flag left set would
    // make it come back highlighted or pressed with no pointer on it.
    isPointerInside_ = false;
    isPointerDown_ = false;
    hasSelection_ = false;
    // Called directly because the usual evaluation does nothing on an inactive control, and on a
    // non-interactable one would choose Disabled rather than Normal.
    DoStateTransition(SelectionState::Normal, true);
    shown_ = SelectionState::Normal;
}

// The order of the tests is the priority: Disabled beats everything, then Pressed, then
// Highlighted. Pressed needs the pointer both down and inside, so sliding off while holding drops
// to Highlighted if the control is selected or Normal if not, and sliding back in shows Pressed
// again.
SelectionState Selectable::get_currentSelectionState() const {
    if (!IsInteractable()) {
        return SelectionState::Disabled;
    }
    if (isPointerDown_ && isPointerInside_) {
        return SelectionState::Pressed;
    }
    if (isPointerInside_ || hasSelection_) {
        return SelectionState::Highlighted;
    }
    return SelectionState::Normal;
}

void Selectable::EvaluateAndTransitionToSelectionState() {
    if (!IsActive()) {
        return;
    }
    const SelectionState state = get_currentSelectionState();
    // Several events can lead to the same state, such as a select on a control already hovered.
    // Returning here keeps them from restarting the colour fade or sending the animator trigger
    // again.
    if (shownOnce_ && state == shown_) {
        return;
    }
    shown_ = state;
    shownOnce_ = true;
    DoStateTransition(state, false);
}

void Selectable::RefreshState() {
    // Covers causes that set no flag here, such as a canvas group that starts or stops blocking
    // interaction.
    EvaluateAndTransitionToSelectionState();
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
    (void)instant;
    switch (transition_) {
        case SelectableTransition::None:
            return;
        case SelectableTransition::ColorTint: {
            Graphic* graphic = targetGraphic_.Get();
            if (graphic == nullptr) {
                return;
            }
            // Normal is the starting choice, and the tests below replace it for the other three
            // states.
            Color tint = colors_.normalColor;
            if (state == SelectionState::Highlighted) {
                tint = colors_.highlightedColor;
            } else if (state == SelectionState::Pressed) {
                tint = colors_.pressedColor;
            } else if (state == SelectionState::Disabled) {
                tint = colors_.disabledColor;
            }
            graphic->CrossFadeColor(tint * colors_.colorMultiplier, colors_.fadeDuration, true, true);
            return;
        }
        case SelectableTransition::SpriteSwap: {
            // Swapping needs an Image; with any other kind of graphic, or none, this transition
            // does nothing.
            Image* image = targetGraphic_.As<Image>().Get();
            if (image == nullptr) {
                return;
            }
            // Stays empty for Normal and for states with no sprite assigned, which clears the
            // override instead of leaving the previous state's sprite in place.
            Ref<Sprite> sprite;
            if (state == SelectionState::Highlighted) {
                sprite = spriteState_.highlightedSprite;
            } else if (state == SelectionState::Pressed) {
                sprite = spriteState_.pressedSprite;
            } else if (state == SelectionState::Disabled) {
                sprite = spriteState_.disabledSprite;
            }
            image->set_overrideSprite(sprite);
            return;
        }
        case SelectableTransition::Animation: {
            const Ref<Animator> animator = GetComponent<Animator>();
            // Triggers are sent only to an animator that is present, enabled and initialised.
            if (!animator || !animator->get_isActiveAndEnabled() || !animator->get_isInitialized()) {
                return;
            }
            const std::string* trigger = &animationTriggers_.normalTrigger;
            if (state == SelectionState::Highlighted) {
                trigger = &animationTriggers_.highlightedTrigger;
            } else if (state == SelectionState::Pressed) {
                trigger = &animationTriggers_.pressedTrigger;
            } else if (state == SelectionState::Disabled) {
                trigger = &animationTriggers_.disabledTrigger;
            }
            // Clears all four first, since a trigger stays set until a transition uses it. If
            // Highlighted was set and Pressed follows before the animator has used it, the stale
            // trigger could later pull the animation back to Highlighted.
            for (const std::string* each :
                 {&animationTriggers_.normalTrigger, &animationTriggers_.highlightedTrigger,
                  &animationTriggers_.pressedTrigger, &animationTriggers_.disabledTrigger}) {
                animator->ResetTrigger(*each);
            }
            animator->SetTrigger(*trigger);
            return;
        }
    }
}

void Selectable::Select() {
    const Ref<EventSystem> system = EventSystem::get_current();
    // A select or deselect handler may call this while the event system is still changing the
    // selection; such a nested request is dropped.
    if (!system || system->get_alreadySelecting()) {
        return;
    }
    system->SetSelectedGameObject(get_gameObject());
}

Ref<Selectable> Selectable::FindSelectable(const Vector2& direction) {
    const Ref<Canvas> canvas = [this] {
        // Walks up from this object to the nearest enabled canvas and takes that one's root, so
        // controls under different nested canvases of one root can reach each other. Disabled
        // canvases are passed over.
        for (const Transform* at = get_transform().Get(); at != nullptr; at = at->get_parent().Get()) {
            for (const Ref<Canvas>& found : at->get_gameObject()->GetComponents<Canvas>()) {
                if (found->get_enabled()) {
                    return found->get_rootCanvas();
                }
            }
        }
        return Ref<Canvas>();
    }();
    // Without a canvas, positions are compared in world space and the search covers the whole
    // hierarchy from its root.
    const Transform* space = canvas ? canvas->get_transform().Get() : nullptr;
    const Ref<Transform> root = canvas ? canvas->get_transform() : get_transform()->get_root();
    const Vector2 from = CentreIn(*this, space);
    Ref<Selectable> best;
    float bestDistance = 0.0f;
    for (const Ref<Selectable>& candidate :
         root->get_gameObject()->GetComponentsInChildren<Selectable>(false)) {
        // Mode None takes a control out of navigation in both directions: it looks for no
        // neighbour and is not found as one.
        if (candidate.Get() == this || !candidate->get_enabled() || !candidate->IsInteractable() ||
            candidate->navigation_.mode == NavigationMode::None) {
            continue;
        }
        // "That way": within 45 degrees of the direction.
        const Vector2 offset = CentreIn(*candidate, space) - from;
        // The dot product measures how far the candidate lies that way, the cross product how far
        // it lies to the side. Going up, (0, 1), an offset of (30, 40) gives 40 along and 30
        // across and passes; (40, 30) gives 30 and 40 and is skipped. Exactly 45 degrees passes,
        // and a candidate at the same centre fails because it is 0 along.
        const float along = Vector2::Dot(offset, direction);
        const float across = offset.x * direction.y - offset.y * direction.x;
        if (along <= 0.0f || along < std::abs(across)) {
            continue;
        }
        // Squared distances order the same way as real ones, so no root is needed. The nearest
        // centre in a straight line wins, and on a tie the one found first stays.
        const float distance = offset.get_sqrMagnitude();
        if (!best || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

Ref<Selectable> Selectable::FindSelectableOnLeft() {
    // Explicit mode returns its link even when it is empty: there is no fallback to the search, so
    // an unset side stops navigation there.
    if (navigation_.mode == NavigationMode::Explicit) {
        return navigation_.selectOnLeft;
    }
    return navigation_.mode == NavigationMode::Automatic ? FindSelectable(Vector2(-1.0f, 0.0f))
                                                         : Ref<Selectable>();
}

Ref<Selectable> Selectable::FindSelectableOnRight() {
    if (navigation_.mode == NavigationMode::Explicit) {
        return navigation_.selectOnRight;
    }
    return navigation_.mode == NavigationMode::Automatic ? FindSelectable(Vector2(1.0f, 0.0f))
                                                         : Ref<Selectable>();
}

Ref<Selectable> Selectable::FindSelectableOnUp() {
    if (navigation_.mode == NavigationMode::Explicit) {
        return navigation_.selectOnUp;
    }
    // Up is +y here, as the canvas's local space has y growing upwards; OnDown searches with -1.
    return navigation_.mode == NavigationMode::Automatic ? FindSelectable(Vector2(0.0f, 1.0f))
                                                         : Ref<Selectable>();
}

Ref<Selectable> Selectable::FindSelectableOnDown() {
    if (navigation_.mode == NavigationMode::Explicit) {
        return navigation_.selectOnDown;
    }
    return navigation_.mode == NavigationMode::Automatic ? FindSelectable(Vector2(0.0f, -1.0f))
                                                         : Ref<Selectable>();
}

void Selectable::Navigate(AxisEventData& eventData, const Ref<Selectable>& target) {
    // With no target, or an inactive one as an explicit link can be, the event's selected object
    // is left alone and the move has no effect.
    if (target && target->IsActive()) {
        eventData.set_selectedObject(target->get_gameObject());
    }
}

void Selectable::OnMove(AxisEventData& eventData) {
    switch (eventData.moveDir) {
        case MoveDirection::Left:
            Navigate(eventData, FindSelectableOnLeft());
            break;
        case MoveDirection::Right:
            Navigate(eventData, FindSelectableOnRight());
            break;
        case MoveDirection::Up:
            Navigate(eventData, FindSelectableOnUp());
            break;
        case MoveDirection::Down:
            Navigate(eventData, FindSelectableOnDown());
            break;
        case MoveDirection::None:
            break;
    }
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
    if (eventData.button != InputButton::Left) {
        return;
    }
    // A control that is not interactable, or is out of navigation, does not take the selection
    // from another one when it is clicked.
    if (IsInteractable() && navigation_.mode != NavigationMode::None) {
        if (const Ref<EventSystem> system = eventData.get_eventSystem()) {
            system->SetSelectedGameObject(get_gameObject(), eventData);
        }
    }
    // Recorded even when the control is not interactable. The state stays Disabled for now, but
    // shows Pressed if the control becomes interactable while the button is still held over it.
    isPointerDown_ = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
    if (eventData.button != InputButton::Left) {
        return;
    }
    // Cleared wherever the release happens. The state then falls back to Highlighted if the
    // pointer is inside or the control is selected, otherwise to Normal.
    isPointerDown_ = false;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    isPointerInside_ = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerExit(PointerEventData&) {
    // A selected control stays Highlighted after the pointer leaves, because the selection alone
    // is enough for that state.
    isPointerInside_ = false;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnSelect(BaseEventData&) {
    hasSelection_ = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnDeselect(BaseEventData&) {
    // The reverse also holds: a control that loses the selection under the pointer remains
    // Highlighted until the pointer leaves.
    hasSelection_ = false;
    EvaluateAndTransitionToSelectionState();
}

}  // namespace engine
