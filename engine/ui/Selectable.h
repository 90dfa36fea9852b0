// Selectable: the base of UI controls that take the selection: interactable state, navigation
// neighbours and visual transitions between normal, highlighted, pressed and disabled.
#pragma once

#include <string>
#include <vector>

#include "engine/base/EnumTable.h"
#include "engine/math/Color.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Reflector.h"
#include "engine/ui/ExecuteEvents.h"

namespace engine {

class Graphic;
class Image;
class Selectable;
class Sprite;

/// How a selectable finds its neighbours (the numbers are the game's).
ENUM_TABLE(NavigationMode, (None, 0), (Automatic, 3), (Explicit, 4))
/// What a state change shows on the target graphic.
ENUM_TABLE(SelectableTransition, (None, 0), (ColorTint, 1), (SpriteSwap, 2), (Animation, 3))
/// The states a selectable shows.
ENUM_TABLE(SelectionState, (Normal, 0), (Highlighted, 1), (Pressed, 2), (Disabled, 3))

/// Navigation settings; files write the neighbours as "up", "down", "left", "right".
struct Navigation {
    static constexpr const char* kRecordName = "Navigation";
    NavigationMode mode = NavigationMode::Automatic;
    Ref<Selectable> selectOnUp;
    Ref<Selectable> selectOnDown;
    Ref<Selectable> selectOnLeft;
    Ref<Selectable> selectOnRight;

    static void Reflect(Reflector<Navigation>& v);
};

/// The colour tint of each state (times `colorMultiplier`); the change is immediate.
struct ColorBlock {
    static constexpr const char* kRecordName = "ColorBlock";
    Color normalColor = Color::white;
    Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1.0f};
    Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1.0f};
    Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;

    static void Reflect(Reflector<ColorBlock>& v);
};

/// The sprites shown instead of the image's own in the other states (none: the own sprite).
struct SpriteState {
    static constexpr const char* kRecordName = "SpriteState";
    Ref<Sprite> highlightedSprite;
    Ref<Sprite> pressedSprite;
    Ref<Sprite> disabledSprite;

    static void Reflect(Reflector<SpriteState>& v);
};

/// The animator triggers of each state.
struct AnimationTriggers {
    static constexpr const char* kRecordName = "AnimationTriggers";
    std::string normalTrigger = "Normal";
    std::string highlightedTrigger = "Highlighted";
    std::string pressedTrigger = "Pressed";
    std::string disabledTrigger = "Disabled";

    static void Reflect(Reflector<AnimationTriggers>& v);
};

/// Disabled while not interactable (itself or through a canvas group above it); pressed while a pointer
/// pressed on it is still over it; highlighted while a pointer is over it or it is selected; else
/// normal. A press on it selects it (unless its navigation is `None`). Moves select the neighbour in
/// that direction: `Explicit` the one set, `Automatic` the nearest active, interactable selectable of
/// the same canvas whose rectangle's centre lies that way, within 45 degrees of the direction (ties: the
/// first in the canvas's tree order).
class Selectable : public MonoBehaviour,
                   public IMoveHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
    ENGINE_TYPE(Selectable, MonoBehaviour, "Engine.Selectable")

public:
    Selectable() = default;

    /// Every enabled selectable on an active object, in the order they were enabled.
    static std::vector<Ref<Selectable>> get_allSelectables();

    bool get_interactable() const noexcept { return interactable_; }
    void set_interactable(bool value);
    const Navigation& get_navigation() const noexcept { return navigation_; }
    void set_navigation(const Navigation& value) { navigation_ = value; }
    SelectableTransition get_transition() const noexcept { return transition_; }
    void set_transition(SelectableTransition value);
    const ColorBlock& get_colors() const noexcept { return colors_; }
    void set_colors(const ColorBlock& value);
    const SpriteState& get_spriteState() const noexcept { return spriteState_; }
    void set_spriteState(const SpriteState& value);
    const AnimationTriggers& get_animationTriggers() const noexcept { return animationTriggers_; }
    void set_animationTriggers(const AnimationTriggers& value);
    Ref<Graphic> get_targetGraphic() const noexcept;
    void set_targetGraphic(Ref<Graphic> value);
    /// The target graphic as an image (null when it is none).
    Ref<Image> get_image() const;

    /// Interactable, and no canvas group above it says otherwise.
    bool IsInteractable() const;
    /// Enabled on an active object.
    bool IsActive() const { return get_isActiveAndEnabled(); }
    /// Makes it the event system's selection.
    virtual void Select();
    virtual Ref<Selectable> FindSelectableOnLeft();
    virtual Ref<Selectable> FindSelectableOnRight();
    virtual Ref<Selectable> FindSelectableOnUp();
    virtual Ref<Selectable> FindSelectableOnDown();
    /// The nearest candidate whose centre lies along `direction` (canvas space), or null.
    Ref<Selectable> FindSelectable(const Vector2& direction);
    /// The state shown now.
    SelectionState get_currentSelectionState() const;
    /// Shows the current state if it changed (the UI phase calls it for every selectable).
    void RefreshState();

    void OnMove(AxisEventData& eventData) override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    /// Shows `state` on the target graphic (or through the animator).
    virtual void DoStateTransition(SelectionState state, bool instant);
    void EvaluateAndTransitionToSelectionState();
    bool get_isPointerInside() const noexcept { return isPointerInside_; }
    bool get_isPointerDown() const noexcept { return isPointerDown_; }
    bool get_hasSelection() const noexcept { return hasSelection_; }

private:
    static void Reflect(Reflector<Selectable>& v);
    void Navigate(AxisEventData& eventData, const Ref<Selectable>& target);

    Navigation navigation_;
    SelectableTransition transition_ = SelectableTransition::ColorTint;
    ColorBlock colors_;
    SpriteState spriteState_;
    AnimationTriggers animationTriggers_;
    bool interactable_ = true;
    Ref<Graphic> targetGraphic_;
    bool isPointerInside_ = false;
    bool isPointerDown_ = false;
    bool hasSelection_ = false;
    SelectionState shown_ = SelectionState::Normal;
    bool shownOnce_ = false;
};

}  // namespace engine
