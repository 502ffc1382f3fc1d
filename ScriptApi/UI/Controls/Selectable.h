#pragma once
// The base of every control that answers pointer and navigation input. It derives one of
// four interaction states from whether the pointer is over it, the primary button is held
// on it and it holds the selection; shows the state by tinting a graphic, swapping an
// image's sprite or firing an animator trigger; finds its neighbour for a move, from
// explicit links or by searching the enabled controls; and is disabled by a canvas group
// above it that forbids interaction.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/Sprite.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/UI/ColorBlock.h"
#include "ScriptApi/UI/Controls/AnimationTriggers.h"
#include "ScriptApi/UI/EventSystem/EventData.h"
#include "ScriptApi/UI/EventSystem/EventInterfaces.h"
#include "ScriptApi/UI/EventSystem/PointerEventData.h"
#include "ScriptApi/UI/EventSystem/UIBehaviour.h"
#include "ScriptApi/UI/Graphic.h"
#include "ScriptApi/UI/Image.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace NuvroEngine::UI
{
class Selectable;
enum class MoveDirection : int32_t;

enum class InteractionState : int32_t
{
    Normal = 0,
    Highlighted = 1,
    Pressed = 2,
    Disabled = 3,
};

enum class TransitionKind : int32_t
{
    None = 0,
    ColorTint = 1,
    SpriteSwap = 2,
    Animation = 3,
};

// Bit 1 searches left and right, bit 2 up and down.
enum class NavigationMode : int32_t
{
    None = 0,
    Horizontal = 1,
    Vertical = 2,
    Automatic = 3,
    Explicit = 4,
};

struct Navigation
{
    NavigationMode m_Mode;
    Ref<Selectable> m_SelectOnUp;
    Ref<Selectable> m_SelectOnDown;
    Ref<Selectable> m_SelectOnLeft;
    Ref<Selectable> m_SelectOnRight;

    NavigationMode mode() const { return m_Mode; }
    void set_mode(NavigationMode value) { m_Mode = value; }
    Ref<Selectable> selectOnUp() const;
    void set_selectOnUp(Ref<Selectable> value);
    Ref<Selectable> selectOnDown() const;
    void set_selectOnDown(Ref<Selectable> value);
    Ref<Selectable> selectOnLeft() const;
    void set_selectOnLeft(Ref<Selectable> value);
    Ref<Selectable> selectOnRight() const;
    void set_selectOnRight(Ref<Selectable> value);

    // Automatic, without links.
    static Navigation defaultNavigation();
    // Equal modes and links equal under the engine's equality (destroyed equals none).
    bool Equals(const Navigation& other) const;
};

struct SpriteState
{
    Ref<NuvroEngine::Sprite> m_HighlightedSprite;
    Ref<NuvroEngine::Sprite> m_PressedSprite;
    Ref<NuvroEngine::Sprite> m_DisabledSprite;

    bool Equals(const SpriteState& other) const;
};

class Selectable : public UIBehaviour,
                   public IMoveHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler
{
public:
    using SelectableList = System::Collections::Generic::List<Ref<Selectable>>;
    using CanvasGroupList = System::Collections::Generic::List<Ref<NuvroEngine::CanvasGroup>>;

    void ctor();
    // Every enabled control, in the order enabled.
    static Ref<SelectableList> ActiveSelectables();
    static void ResetForTests();

    Navigation navigation() const { return m_Navigation; }
    void set_navigation(Navigation value);
    TransitionKind transition() const { return m_Transition; }
    void set_transition(TransitionKind value);
    TransitionColors colors() const { return m_Colors; }
    void set_colors(TransitionColors value);
    SpriteState spriteState() const { return m_SpriteState; }
    void set_spriteState(SpriteState value);
    Ref<TransitionTriggers> animationTriggers() const { return m_AnimationTriggers; }
    void set_animationTriggers(Ref<TransitionTriggers> value);
    Ref<Graphic> targetGraphic() const { return m_TargetGraphic; }
    void set_targetGraphic(Ref<Graphic> value);
    bool interactable() const { return m_Interactable; }
    void set_interactable(bool value);
    Ref<Image> targetImage() const;
    void set_targetImage(Ref<Image> value) { m_TargetGraphic = Ref<Graphic>(value.Get()); }
    Ref<NuvroEngine::Animator> animator();
    InteractionState currentState() const { return m_CurrentState; }
    bool pointerInside() const { return m_PointerInside; }
    void set_pointerInside(bool value) { m_PointerInside = value; }
    bool pointerDown() const { return m_PointerDown; }
    void set_pointerDown(bool value) { m_PointerDown = value; }
    bool selected() const { return m_Selected; }
    void set_selected(bool value) { m_Selected = value; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    void OnCanvasGroupChanged() override;
    void OnDidApplyAnimationProperties() override;

    virtual bool IsInteractionAllowed() { return m_GroupsAllowInteraction && m_Interactable; }
    virtual void ResetStateInstantly();
    virtual void ApplyState(InteractionState state, bool instant);
    virtual Ref<Selectable> FindLeftNeighbour();
    virtual Ref<Selectable> FindRightNeighbour();
    virtual Ref<Selectable> FindUpNeighbour();
    virtual Ref<Selectable> FindDownNeighbour();
    // The neighbour a move event goes to: one of the four finds above; none for no move.
    Ref<Selectable> FindNeighbourFor(MoveDirection move);

    virtual void HandleMove(Ref<AxisEventData> eventData);
    virtual void HandlePointerDown(Ref<PointerEventData> eventData);
    virtual void HandlePointerUp(Ref<PointerEventData> eventData);
    virtual void HandlePointerEnter(Ref<PointerEventData> eventData);
    virtual void HandlePointerLeave(Ref<PointerEventData> eventData);
    virtual void HandleSelect(Ref<BaseEventData> eventData);
    virtual void HandleDeselect(Ref<BaseEventData> eventData);
    virtual void Select();

    void OnMove(Ref<AxisEventData> eventData) override { HandleMove(std::move(eventData)); }
    void OnPointerDown(Ref<PointerEventData> eventData) override { HandlePointerDown(std::move(eventData)); }
    void OnPointerUp(Ref<PointerEventData> eventData) override { HandlePointerUp(std::move(eventData)); }
    void OnPointerEnter(Ref<PointerEventData> eventData) override { HandlePointerEnter(std::move(eventData)); }
    void OnPointerExit(Ref<PointerEventData> eventData) override { HandlePointerLeave(std::move(eventData)); }
    void OnSelect(Ref<BaseEventData> eventData) override { HandleSelect(std::move(eventData)); }
    void OnDeselect(Ref<BaseEventData> eventData) override { HandleDeselect(std::move(eventData)); }

    static void NavigateTo(Ref<AxisEventData> eventData, Ref<Selectable> target);
    // The enabled, interactable, navigable control ahead in the direction that is nearest
    // and best aligned (cos θ / distance); a tie keeps the earlier enabled one.
    Ref<Selectable> FindNeighbour(NuvroEngine::Vector3 direction);
    static NuvroEngine::Vector3 EdgePointTowards(Ref<NuvroEngine::RectTransform> rect, NuvroEngine::Vector2 direction);

    bool IsPressedNow();
    bool IsHighlightedFor(Ref<BaseEventData> eventData);
    void ComputeState(Ref<BaseEventData> eventData);
    void ReevaluateFromEvent(Ref<BaseEventData> eventData);
    void RefreshState(bool instant);

    Navigation m_Navigation;
    TransitionKind m_Transition;
    TransitionColors m_Colors;
    SpriteState m_SpriteState;
    Ref<TransitionTriggers> m_AnimationTriggers;
    bool m_Interactable;
    Ref<Graphic> m_TargetGraphic;
    bool m_GroupsAllowInteraction;
    InteractionState m_CurrentState;
    bool m_PointerInside;
    bool m_PointerDown;
    bool m_Selected;
    Ref<CanvasGroupList> m_CanvasGroupCache;

private:
    void TintTarget(NuvroEngine::Color color, bool instant);
    void SwapSprite(Ref<NuvroEngine::Sprite> sprite);
    void FireAnimationTrigger(Ref<System::String> trigger);
    Ref<Selectable> FindAlong(NuvroEngine::Vector3 worldDirection, NavigationMode axis, const Ref<Selectable>& link);
};
} // namespace NuvroEngine::UI
