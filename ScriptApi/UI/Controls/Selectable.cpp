/*
 * Drives a control from input flags to a visible state and moves the selection between controls.
 * Pointer and selection handlers set a flag, then go through ReevaluateFromEvent, which stores a
 * state with ComputeState and shows it with RefreshState and ApplyState. Property setters skip the
 * computing and redraw the stored state when a value changes. Enabled controls register in one
 * shared static list, which FindNeighbour searches when a move has no explicit link. The
 * registrations at the end publish the types, their fields and part of their methods to the script
 * runtime under the script-side names.
 */
#include "ScriptApi/UI/Controls/Selectable.h"

#include <cmath>
#include <limits>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/SerializationAttributes.h"
#include "ScriptApi/UI/EventSystem/EventHandlerRegistration.h"
#include "ScriptApi/UI/EventSystem/EventSystem.h"
#include "ScriptApi/UI/EventSystem/PointerEventData.h"
#include "ScriptApi/UI/ObjectPool.h"
#include "ScriptApi/UI/UIPropertyUtility.h"

namespace NuvroEngine::UI
{
namespace
{
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;

// Creates the shared list on first use, and again after ResetForTests has set it to null. The
// return is a reference to the static handle itself, which is what lets ResetForTests clear it by
// assignment.
Ref<Selectable::SelectableList>& EnabledSelectables()
{
    static Ref<Selectable::SelectableList> selectables;
    if (selectables.Get() == nullptr)
        selectables = ScriptRuntime::New<Selectable::SelectableList>();
    return selectables;
}

// Compares with nullptr through Ref first, so a destroyed object counts as none, and only then by
// address. A destroyed link and an empty one are therefore equal, although their raw pointers
// differ; two live references are equal only when they point to the same object.
bool SameObject(const ScriptRuntime::Ref<NuvroEngine::Object>& a, const ScriptRuntime::Ref<NuvroEngine::Object>& b)
{
    const bool aNone = a == nullptr;
    const bool bNone = b == nullptr;
    return aNone || bNone ? aNone && bNone : a.Get() == b.Get();
}

template<typename T>
ScriptRuntime::Ref<NuvroEngine::Object> AsObject(const Ref<T>& value)
{
    return ScriptRuntime::Ref<NuvroEngine::Object>(value.Get());
}

// The inverse of a unit rotation.
NuvroEngine::Quaternion Conjugate(NuvroEngine::Quaternion q)
{
    return NuvroEngine::Quaternion{-q.x, -q.y, -q.z, q.w};
}

bool EmptyText(const Ref<System::String>& text)
{
    // The null test must come first, because Length is called through the pointer.
    return text.Get() == nullptr || text->Length() == 0;
}
} // namespace

// The header only forward-declares Selectable ahead of Navigation; here the type is complete.
// Navigation is a plain value and its setters refresh nothing. Since Selectable::navigation()
// returns a copy, a changed link takes effect on a control only once the copy is passed to
// set_navigation.
Ref<Selectable> Navigation::selectOnUp() const { return m_SelectOnUp; }
void Navigation::set_selectOnUp(Ref<Selectable> value) { m_SelectOnUp = std::move(value); }
Ref<Selectable> Navigation::selectOnDown() const { return m_SelectOnDown; }
void Navigation::set_selectOnDown(Ref<Selectable> value) { m_SelectOnDown = std::move(value); }
Ref<Selectable> Navigation::selectOnLeft() const { return m_SelectOnLeft; }
void Navigation::set_selectOnLeft(Ref<Selectable> value) { m_SelectOnLeft = std::move(value); }
Ref<Selectable> Navigation::selectOnRight() const { return m_SelectOnRight; }
void Navigation::set_selectOnRight(Ref<Selectable> value) { m_SelectOnRight = std::move(value); }

Navigation Navigation::defaultNavigation()
{
    Navigation navigation{};
    navigation.m_Mode = NavigationMode::Automatic;
    return navigation;
}

bool Navigation::Equals(const Navigation& other) const
{
    return m_Mode == other.m_Mode && SameObject(AsObject(m_SelectOnUp), AsObject(other.m_SelectOnUp)) &&
           SameObject(AsObject(m_SelectOnDown), AsObject(other.m_SelectOnDown)) && SameObject(AsObject(m_SelectOnLeft), AsObject(other.m_SelectOnLeft)) &&
           SameObject(AsObject(m_SelectOnRight), AsObject(other.m_SelectOnRight));
}

bool SpriteState::Equals(const SpriteState& other) const
{
    return SameObject(AsObject(m_HighlightedSprite), AsObject(other.m_HighlightedSprite)) && SameObject(AsObject(m_PressedSprite), AsObject(other.m_PressedSprite)) &&
           SameObject(AsObject(m_DisabledSprite), AsObject(other.m_DisabledSprite));
}

void Selectable::ctor()
{
    m_Navigation = Navigation::defaultNavigation();
    m_Transition = TransitionKind::ColorTint;
    m_Colors = ColorBlock::defaultColorBlock();
    m_AnimationTriggers = ScriptRuntime::New<TransitionTriggers>();
    m_Interactable = true;
    // Starts as if no canvas group forbids interaction. OnCanvasGroupChanged redraws only when its
    // answer differs from this value, so the start value decides whether the first walk causes a
    // refresh.
    m_GroupsAllowInteraction = true;
    m_CurrentState = InteractionState::Normal;
    // Scratch list that OnCanvasGroupChanged fills and clears for each ancestor, so the walk needs
    // no new list per step.
    m_CanvasGroupCache = ScriptRuntime::New<CanvasGroupList>();
}

// Hands out the live list, not a copy: it changes as controls are enabled and disabled, and a
// caller that edits it changes what FindNeighbour can find.
Ref<Selectable::SelectableList> Selectable::ActiveSelectables()
{
    return EnabledSelectables();
}

// Drops the shared list instead of emptying it. A handle obtained earlier keeps pointing to the
// old list, and controls that are still enabled are absent from the new one until OnEnable runs
// for them again.
void Selectable::ResetForTests()
{
    EnabledSelectables() = nullptr;
    ListPool<Ref<Selectable>>::ResetForTests();
}

// Like the setters below, redraws only when the helper reports a change. The refresh shows the
// stored m_CurrentState with the new setting and does not work the state out again.
void Selectable::set_navigation(Navigation value)
{
    if (UIPropertyUtility::SetStruct(&m_Navigation, value))
        RefreshState(false);
}

void Selectable::set_transition(TransitionKind value)
{
    if (UIPropertyUtility::SetStruct(&m_Transition, value))
        RefreshState(false);
}

void Selectable::set_colors(TransitionColors value)
{
    if (UIPropertyUtility::SetStruct(&m_Colors, value))
        RefreshState(false);
}

void Selectable::set_spriteState(SpriteState value)
{
    if (UIPropertyUtility::SetStruct(&m_SpriteState, value))
        RefreshState(false);
}

void Selectable::set_animationTriggers(Ref<TransitionTriggers> value)
{
    if (UIPropertyUtility::SetClass(&m_AnimationTriggers, std::move(value)))
        RefreshState(false);
}

void Selectable::set_targetGraphic(Ref<Graphic> value)
{
    if (UIPropertyUtility::SetClass(&m_TargetGraphic, std::move(value)))
        RefreshState(false);
}

void Selectable::set_interactable(bool value)
{
    if (!UIPropertyUtility::SetStruct(&m_Interactable, value))
        return;
    // A control that is switched off must not keep the selection. Both sides are compared by raw
    // pointer, so the extra null test makes sure that a real object is selected before the
    // selection is cleared.
    Ref<EventSystem> eventSystem = EventSystem::current();
    if (!m_Interactable && eventSystem != nullptr && eventSystem->currentSelectedGameObject().Get() == gameObject().Get() &&
        eventSystem->currentSelectedGameObject() != nullptr)
        eventSystem->SetSelectedGameObject(nullptr);
    // While interaction is off, events still update the flags but ReevaluateFromEvent leaves
    // m_CurrentState alone. If the pointer left in that time, m_PointerInside is false while the
    // state still says Highlighted; computing it here turns it to Normal before it is shown.
    if (m_Interactable)
        ComputeState(nullptr);
    RefreshState(false);
}

Ref<Image> Selectable::targetImage() const
{
    // Gives null when the target graphic is missing or is some other kind of Graphic, in which
    // case SwapSprite does nothing.
    return Ref<Image>(dynamic_cast<Image*>(m_TargetGraphic.Get()));
}

Ref<NuvroEngine::Animator> Selectable::animator()
{
    // Looked up on every call and not cached, so an animator added or removed later is taken into
    // account.
    return GetComponent<NuvroEngine::Animator>();
}

void Selectable::Awake()
{
    // A graphic that is already assigned wins; the one on the control's own object is only the
    // fallback.
    if (m_TargetGraphic == nullptr)
        m_TargetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable()
{
    UIBehaviour::OnEnable();
    EnabledSelectables()->Add(Ref<Selectable>(this));
    // Only the selection flag counts here. The pointer flags are not consulted, so a hover or
    // press shows again with the next event that computes the state.
    m_CurrentState = m_Selected ? InteractionState::Highlighted : InteractionState::Normal;
    // Instant, so that the control appears in its state without a fade.
    RefreshState(true);
}

void Selectable::OnDisable()
{
    // Leaves the list first, so later searches no longer find this control, then clears the flags
    // and the look before the base class handles the disabling.
    EnabledSelectables()->Remove(Ref<Selectable>(this));
    ResetStateInstantly();
    UIBehaviour::OnDisable();
}

void Selectable::OnTransformParentChanged()
{
    UIBehaviour::OnTransformParentChanged();
    // A new parent can bring other canvas groups above the control, so the walk has to be
    // repeated.
    OnCanvasGroupChanged();
}

// Walks from the control's own transform up to the root and stops at the first object with a group
// that forbids interaction or ignores its parents. For example, an interactable group with
// ignoreParentGroups set, below a parent group that is not interactable, leaves the control
// allowed, because the parent is never reached.
void Selectable::OnCanvasGroupChanged()
{
    bool allow = true;
    for (Ref<NuvroEngine::Transform> t = transform(); t != nullptr; t = t->parent())
    {
        t->GetComponents<NuvroEngine::CanvasGroup>(m_CanvasGroupCache);
        bool stop = false;
        // The inner loop does not break when stop is set: the remaining groups on the same object
        // still count, so one that forbids interaction is noticed even after one that ignores its
        // parents.
        for (int32_t i = 0; i < m_CanvasGroupCache->Count(); ++i)
        {
            NuvroEngine::CanvasGroup* group = (*m_CanvasGroupCache.Get())[i].Get();
            if (!group->interactable())
            {
                allow = false;
                stop = true;
            }
            if (group->ignoreParentGroups())
                stop = true;
        }
        m_CanvasGroupCache->Clear();
        if (stop)
            break;
    }
    if (allow != m_GroupsAllowInteraction)
    {
        m_GroupsAllowInteraction = allow;
        RefreshState(false);
    }
}

void Selectable::OnDidApplyAnimationProperties()
{
    // Animation can change the fields without going through the setters, so the look is applied
    // again here whether or not anything differs.
    RefreshState(false);
}

bool Selectable::IsPressedNow()
{
    // Both flags are needed: dragging off the control ends the pressed state while the button is
    // still held, and dragging back on restores it.
    return IsActive() && m_PointerInside && m_PointerDown;
}

bool Selectable::IsHighlightedFor(Ref<BaseEventData> eventData)
{
    // Pressed takes precedence, so the tests below never see the pointer both down and inside.
    if (!IsActive() || IsPressedNow())
        return false;
    bool highlighted = m_Selected;
    if (auto* pointer = dynamic_cast<PointerEventData*>(eventData.Get()))
    {
        const Ref<NuvroEngine::GameObject> pressed = pointer->pointerPress();
        const bool pressedHere = pressed != nullptr && pressed.Get() == gameObject().Get();
        // With a pointer event, hovering counts only if nothing is pressed or the press belongs to
        // this object; a press begun here also keeps the highlight while the pointer is dragged
        // outside. So passing over this control while another object is held does not highlight
        // it, unless it is selected.
        highlighted |= (m_PointerDown && !m_PointerInside && pressedHere) || (!m_PointerDown && m_PointerInside && pressedHere) ||
                       (!m_PointerDown && m_PointerInside && pressed == nullptr);
    }
    else
        highlighted |= m_PointerInside;
    return highlighted;
}

// Stores one of three states, with pressed before highlighted before normal. Disabled is never
// stored; RefreshState lays it over the result when showing. A null event is accepted.
void Selectable::ComputeState(Ref<BaseEventData> eventData)
{
    if (IsPressedNow())
        m_CurrentState = InteractionState::Pressed;
    else if (IsHighlightedFor(std::move(eventData)))
        m_CurrentState = InteractionState::Highlighted;
    else
        m_CurrentState = InteractionState::Normal;
}

void Selectable::ReevaluateFromEvent(Ref<BaseEventData> eventData)
{
    // The handlers have already updated their flag by this point, so an event that arrives while
    // interaction is forbidden is remembered but neither changes the stored state nor redraws.
    if (!IsActive() || !IsInteractionAllowed())
        return;
    ComputeState(std::move(eventData));
    RefreshState(false);
}

void Selectable::RefreshState(bool instant)
{
    // Works on a local copy so that Disabled does not overwrite m_CurrentState; once interaction
    // is allowed again, the stored state is still there to be shown.
    InteractionState state = m_CurrentState;
    if (IsActive() && !IsInteractionAllowed())
        state = InteractionState::Disabled;
    ApplyState(state, instant);
}

// Collects the colour, sprite and trigger for the state first, then uses only the one that
// m_Transition asks for. The normal state leaves the sprite null, which makes SwapSprite remove
// the override so that the image's own sprite shows.
void Selectable::ApplyState(InteractionState state, bool instant)
{
    NuvroEngine::Color color{0, 0, 0, 1};
    Ref<NuvroEngine::Sprite> sprite;
    Ref<System::String> trigger = System::String::New("");
    TransitionTriggers* triggers = m_AnimationTriggers.Get();
    switch (state)
    {
    case InteractionState::Normal:
        color = m_Colors.m_NormalColor;
        trigger = triggers != nullptr ? triggers->m_NormalTrigger : nullptr;
        break;
    case InteractionState::Highlighted:
        color = m_Colors.m_HighlightedColor;
        sprite = m_SpriteState.m_HighlightedSprite;
        trigger = triggers != nullptr ? triggers->m_HighlightedTrigger : nullptr;
        break;
    case InteractionState::Pressed:
        color = m_Colors.m_PressedColor;
        sprite = m_SpriteState.m_PressedSprite;
        trigger = triggers != nullptr ? triggers->m_PressedTrigger : nullptr;
        break;
    case InteractionState::Disabled:
        color = m_Colors.m_DisabledColor;
        sprite = m_SpriteState.m_DisabledSprite;
        trigger = triggers != nullptr ? triggers->m_DisabledTrigger : nullptr;
        break;
    }
    // Nothing is shown on an object that is inactive in the hierarchy; OnEnable applies the state
    // when it comes back.
    if (!gameObject()->activeInHierarchy())
        return;
    switch (m_Transition)
    {
    case TransitionKind::ColorTint:
        TintTarget(NuvroEngine::Color::op_Multiply(color, m_Colors.m_ColorMultiplier), instant);
        break;
    case TransitionKind::SpriteSwap:
        SwapSprite(std::move(sprite));
        break;
    case TransitionKind::Animation:
        FireAnimationTrigger(std::move(trigger));
        break;
    case TransitionKind::None:
        break;
    }
}

// Clears the input flags and undoes the effect of the current transition. The tint goes to white,
// not to m_NormalColor, and the sprite override is removed. m_CurrentState is not touched;
// OnEnable sets it anew.
void Selectable::ResetStateInstantly()
{
    Ref<System::String> normalTrigger = m_AnimationTriggers.Get() != nullptr ? m_AnimationTriggers->m_NormalTrigger : nullptr;
    m_PointerInside = false;
    m_PointerDown = false;
    m_Selected = false;
    switch (m_Transition)
    {
    case TransitionKind::ColorTint:
        TintTarget(NuvroEngine::Color::white(), true);
        break;
    case TransitionKind::SpriteSwap:
        SwapSprite(nullptr);
        break;
    case TransitionKind::Animation:
        FireAnimationTrigger(std::move(normalTrigger));
        break;
    case TransitionKind::None:
        break;
    }
}

void Selectable::TintTarget(NuvroEngine::Color color, bool instant)
{
    if (m_TargetGraphic == nullptr)
        return;
    // A duration of zero makes the change immediate; otherwise the fade time comes from the
    // control's colours.
    m_TargetGraphic->FadeColorTo(color, instant ? 0.0f : m_Colors.m_FadeDuration, true, true);
}

void Selectable::SwapSprite(Ref<NuvroEngine::Sprite> sprite)
{
    Ref<Image> image = targetImage();
    if (image == nullptr)
        return;
    image->set_overrideSprite(std::move(sprite));
}

void Selectable::FireAnimationTrigger(Ref<System::String> trigger)
{
    if (m_Transition != TransitionKind::Animation)
        return;
    Ref<NuvroEngine::Animator> controller = animator();
    // Trigger names may be null, since ApplyState passes null when there is no trigger set, or
    // empty; either way the animator is left as it is, without even the resets below.
    if (controller == nullptr || !controller->isActiveAndEnabled() || !controller->hasBoundPlayables() || EmptyText(trigger))
        return;
    TransitionTriggers* triggers = m_AnimationTriggers.Get();
    if (triggers != nullptr)
    {
        // Clears all four before setting one, so that a trigger left over from a quick earlier
        // change, such as highlighted followed at once by pressed, cannot fire after the new one.
        controller->ResetTrigger(triggers->m_NormalTrigger);
        controller->ResetTrigger(triggers->m_PressedTrigger);
        controller->ResetTrigger(triggers->m_HighlightedTrigger);
        controller->ResetTrigger(triggers->m_DisabledTrigger);
    }
    controller->SetTrigger(std::move(trigger));
}

// Goes through the virtual finds, so a derived control that overrides one of them also changes
// where move events lead.
Ref<Selectable> Selectable::FindNeighbourFor(MoveDirection move)
{
    switch (move)
    {
    case MoveDirection::Left:
        return FindLeftNeighbour();
    case MoveDirection::Up:
        return FindUpNeighbour();
    case MoveDirection::Right:
        return FindRightNeighbour();
    case MoveDirection::Down:
        return FindDownNeighbour();
    case MoveDirection::None:
        break;
    }
    return nullptr;
}

void Selectable::HandleMove(Ref<AxisEventData> eventData)
{
    const MoveDirection move = eventData->moveDir();
    if (move != MoveDirection::None)
        NavigateTo(eventData, FindNeighbourFor(move));
}

void Selectable::HandlePointerDown(Ref<PointerEventData> eventData)
{
    if (eventData->button() != PointerButton::Left)
        return;
    Ref<EventSystem> eventSystem = EventSystem::current();
    // A click selects the control only if it can take part in navigation; with mode None it still
    // shows as pressed but does not take the selection.
    if (IsInteractionAllowed() && m_Navigation.m_Mode != NavigationMode::None && eventSystem != nullptr)
        eventSystem->SetSelectedGameObject(gameObject(), Ref<BaseEventData>(eventData.Get()));
    // Set even when interaction is forbidden, since the check comes later in ReevaluateFromEvent.
    m_PointerDown = true;
    ReevaluateFromEvent(Ref<BaseEventData>(eventData.Get()));
}

void Selectable::HandlePointerUp(Ref<PointerEventData> eventData)
{
    // Releasing another button must not end a press that the left button still holds.
    if (eventData->button() != PointerButton::Left)
        return;
    m_PointerDown = false;
    ReevaluateFromEvent(Ref<BaseEventData>(eventData.Get()));
}

void Selectable::HandlePointerEnter(Ref<PointerEventData> eventData)
{
    // No button is checked here or on leaving, as hovering does not depend on one.
    m_PointerInside = true;
    ReevaluateFromEvent(Ref<BaseEventData>(eventData.Get()));
}

void Selectable::HandlePointerLeave(Ref<PointerEventData> eventData)
{
    m_PointerInside = false;
    ReevaluateFromEvent(Ref<BaseEventData>(eventData.Get()));
}

void Selectable::HandleSelect(Ref<BaseEventData> eventData)
{
    m_Selected = true;
    ReevaluateFromEvent(std::move(eventData));
}

void Selectable::HandleDeselect(Ref<BaseEventData> eventData)
{
    m_Selected = false;
    ReevaluateFromEvent(std::move(eventData));
}

void Selectable::Select()
{
    Ref<EventSystem> eventSystem = EventSystem::current();
    // Does nothing while the event system is already changing the selection, so that a call made
    // from within a select or deselect handler does not start a second change inside the first.
    if (eventSystem == nullptr || eventSystem->isSelecting())
        return;
    eventSystem->SetSelectedGameObject(gameObject());
}

void Selectable::NavigateTo(Ref<AxisEventData> eventData, Ref<Selectable> target)
{
    // With no target, or an inactive one, the selection stays where it is.
    if (target == nullptr || !target->IsActive())
        return;
    eventData->set_selectedObject(target->gameObject());
}

// Explicit has to be handled first: its value 4 shares no bit with Horizontal (1) or Vertical (2),
// so the mask test would reject it. An empty link then gives null and does not fall back to a
// search. Automatic is 3 and passes for both axes, while Vertical with a left or right move gives
// 2 & 1 = 0 and finds nothing.
Ref<Selectable> Selectable::FindAlong(Vector3 worldDirection, NavigationMode axis, const Ref<Selectable>& link)
{
    if (m_Navigation.m_Mode == NavigationMode::Explicit)
        return link;
    if ((static_cast<int32_t>(m_Navigation.m_Mode) & static_cast<int32_t>(axis)) == 0)
        return nullptr;
    // The callers pass an axis in the control's own frame; turning it by the control's rotation
    // makes left on a rotated control mean its own left side in the world.
    return FindNeighbour(NuvroEngine::Quaternion::op_Multiply(transform()->rotation(), worldDirection));
}

Ref<Selectable> Selectable::FindLeftNeighbour()
{
    return FindAlong(Vector3{-1, 0, 0}, NavigationMode::Horizontal, m_Navigation.m_SelectOnLeft);
}

Ref<Selectable> Selectable::FindRightNeighbour()
{
    return FindAlong(Vector3{1, 0, 0}, NavigationMode::Horizontal, m_Navigation.m_SelectOnRight);
}

Ref<Selectable> Selectable::FindUpNeighbour()
{
    return FindAlong(Vector3{0, 1, 0}, NavigationMode::Vertical, m_Navigation.m_SelectOnUp);
}

Ref<Selectable> Selectable::FindDownNeighbour()
{
    return FindAlong(Vector3{0, -1, 0}, NavigationMode::Vertical, m_Navigation.m_SelectOnDown);
}

// Gives the point where a ray from the rectangle's centre meets its border, in local coordinates.
// Dividing by the larger component stretches the direction to the edge of a square of half-size 1:
// (0.6, 0.8) becomes (0.75, 1). On a 100 by 40 rectangle centred at the origin that gives (37.5,
// 20), on the top edge.
Vector3 Selectable::EdgePointTowards(Ref<NuvroEngine::RectTransform> rect, Vector2 direction)
{
    if (rect == nullptr)
        return Vector3{0, 0, 0};
    // A zero direction is left as it is, which avoids dividing by zero and yields the centre.
    if (!(direction == Vector2{0, 0}))
    {
        const float largest = std::fmax(std::fabs(direction.x), std::fabs(direction.y));
        direction = Vector2{direction.x / largest, direction.y / largest};
    }
    const NuvroEngine::Rect area = rect->rect();
    const Vector2 centre = area.center();
    return Vector3{centre.x + area.width * direction.x * 0.5f, centre.y + area.height * direction.y * 0.5f, 0.0f};
}

Ref<Selectable> Selectable::FindNeighbour(Vector3 direction)
{
    direction = direction.normalized();
    Ref<NuvroEngine::Transform> own = transform();
    // The direction arrives in world space, but the rectangle is in local space, so the control's
    // rotation is undone before the edge point is taken. TransformPoint then brings that point
    // back to the world.
    const Vector3 localDirection = NuvroEngine::Quaternion::op_Multiply(Conjugate(own->rotation()), direction);
    Ref<NuvroEngine::RectTransform> ownRect(dynamic_cast<NuvroEngine::RectTransform*>(own.Get()));
    const Vector3 origin = own->TransformPoint(EdgePointTowards(ownRect, Vector2{localDirection.x, localDirection.y}));

    // Walked over a copy, so that the list may change under the walk.
    Ref<SelectableList> candidates = ListPool<Ref<Selectable>>::Get();
    Ref<SelectableList>& active = EnabledSelectables();
    for (int32_t i = 0; i < active->Count(); ++i)
        candidates->Add((*active.Get())[i]);

    Ref<Selectable> best;
    float bestScore = -std::numeric_limits<float>::infinity();
    for (int32_t i = 0; i < candidates->Count(); ++i)
    {
        const Ref<Selectable>& candidate = (*candidates.Get())[i];
        if (candidate.Get() == this || candidate == nullptr)
            continue;
        // Mode None takes a control out of the search entirely. One in Explicit mode can still be
        // found here, as its links only govern moves that start from it.
        if (!candidate->IsInteractionAllowed() || candidate->m_Navigation.m_Mode == NavigationMode::None)
            continue;
        Ref<NuvroEngine::Transform> other = candidate->transform();
        Vector3 centre{0, 0, 0};
        if (auto* otherRect = dynamic_cast<NuvroEngine::RectTransform*>(other.Get()))
        {
            // Aims at the middle of the rectangle and not at the transform's position, which is
            // the pivot and may lie at a corner. Without a RectTransform the position itself is
            // used.
            const Vector2 local = otherRect->rect().center();
            centre = Vector3{local.x, local.y, 0};
        }
        const Vector3 world = other->TransformPoint(centre);
        const Vector3 toCandidate{world.x - origin.x, world.y - origin.y, world.z - origin.z};
        const float dot = Vector3::Dot(direction, toCandidate);
        // Drops candidates behind or exactly to the side. It also rules out a zero offset, which
        // would make the division below 0 / 0.
        if (dot <= 0)
            continue;
        // Dividing by the squared distance rewards both alignment and closeness. Searching along
        // (1, 0, 0), an offset of (100, 0, 0) scores 100 / 10000 = 0.01, while (40, 30, 0) scores
        // 40 / 2500 = 0.016 and wins although it is off the axis.
        const float score = dot / toCandidate.sqrMagnitude();
        if (score > bestScore)
        {
            bestScore = score;
            best = candidate;
        }
    }
    // The list belongs to the pool again from here and must not be used; best holds its own
    // reference. An early return added to the loop above would skip this step.
    ListPool<Ref<Selectable>>::Release(std::move(candidates));
    return best;
}
} // namespace NuvroEngine::UI

using NuvroEngine::Serialization::FormerlySerializedAs;
using NuvroEngine::UI::InteractionState;
using NuvroEngine::UI::Navigation;
using NuvroEngine::UI::NavigationMode;
using NuvroEngine::UI::Selectable;
using NuvroEngine::UI::SpriteState;
using NuvroEngine::UI::TransitionKind;

// The strings are the names the script side sees, and the slash marks a type nested in another.
// They are separate from the C++ names, so renaming on one side does not rename the other.
NUVRO_SCRIPT_STRUCT(NavigationMode, "NuvroEngine.UI.dll", "NuvroEngine.UI", "Navigation/Mode")
{
    c.EnumValue("None", NavigationMode::None);
    c.EnumValue("Horizontal", NavigationMode::Horizontal);
    c.EnumValue("Vertical", NavigationMode::Vertical);
    c.EnumValue("Automatic", NavigationMode::Automatic);
    c.EnumValue("Explicit", NavigationMode::Explicit);
}

NUVRO_SCRIPT_STRUCT(Navigation, "NuvroEngine.UI.dll", "NuvroEngine.UI", "Navigation")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_Mode", &Navigation::m_Mode, ScriptRuntime::kFieldPrivate);
    c.Field("m_SelectOnUp", &Navigation::m_SelectOnUp, ScriptRuntime::kFieldPrivate);
    c.Field("m_SelectOnDown", &Navigation::m_SelectOnDown, ScriptRuntime::kFieldPrivate);
    c.Field("m_SelectOnLeft", &Navigation::m_SelectOnLeft, ScriptRuntime::kFieldPrivate);
    c.Field("m_SelectOnRight", &Navigation::m_SelectOnRight, ScriptRuntime::kFieldPrivate);
    // Only the mode accessors and the default are registered as methods; the four links are
    // registered as fields alone.
    c.Method("get_mode", &Navigation::mode);
    c.Method("set_mode", &Navigation::set_mode);
    c.Method("get_defaultNavigation", &Navigation::defaultNavigation);
}

NUVRO_SCRIPT_STRUCT(SpriteState, "NuvroEngine.UI.dll", "NuvroEngine.UI", "SpriteState")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_HighlightedSprite", &SpriteState::m_HighlightedSprite, ScriptRuntime::kFieldPrivate);
    c.Field("m_PressedSprite", &SpriteState::m_PressedSprite, ScriptRuntime::kFieldPrivate);
    c.Field("m_DisabledSprite", &SpriteState::m_DisabledSprite, ScriptRuntime::kFieldPrivate);
}

NUVRO_SCRIPT_STRUCT(TransitionKind, "NuvroEngine.UI.dll", "NuvroEngine.UI", "Selectable/Transition")
{
    c.EnumValue("None", TransitionKind::None);
    c.EnumValue("ColorTint", TransitionKind::ColorTint);
    c.EnumValue("SpriteSwap", TransitionKind::SpriteSwap);
    c.EnumValue("Animation", TransitionKind::Animation);
}

// The script-side name differs from the C++ one here: InteractionState is published as
// SelectionState inside Selectable.
NUVRO_SCRIPT_STRUCT(InteractionState, "NuvroEngine.UI.dll", "NuvroEngine.UI", "Selectable/SelectionState")
{
    c.EnumValue("Normal", InteractionState::Normal);
    c.EnumValue("Highlighted", InteractionState::Highlighted);
    c.EnumValue("Pressed", InteractionState::Pressed);
    c.EnumValue("Disabled", InteractionState::Disabled);
}

NUVRO_SCRIPT_CLASS(Selectable, NuvroEngine::UI::UIBehaviour, "NuvroEngine.UI.dll", "NuvroEngine.UI", "Selectable")
{
    NuvroEngine::UI::RegisterEventHandlers<Selectable, NuvroEngine::UI::UIBehaviour>(c);
    // The second name is the one the field was formerly saved under, so that data written with it
    // still loads. Removing it would lose those values in such data.
    FormerlySerializedAs(c.Field("m_Navigation", &Selectable::m_Navigation, ScriptRuntime::kFieldPrivate), "navigation");
    FormerlySerializedAs(c.Field("m_Transition", &Selectable::m_Transition, ScriptRuntime::kFieldPrivate), "transition");
    FormerlySerializedAs(c.Field("m_Colors", &Selectable::m_Colors, ScriptRuntime::kFieldPrivate), "colors");
    FormerlySerializedAs(c.Field("m_SpriteState", &Selectable::m_SpriteState, ScriptRuntime::kFieldPrivate), "spriteState");
    FormerlySerializedAs(c.Field("m_AnimationTriggers", &Selectable::m_AnimationTriggers, ScriptRuntime::kFieldPrivate), "animationTriggers");
    c.Field("m_Interactable", &Selectable::m_Interactable, ScriptRuntime::kFieldPrivate);
    // Nested calls because this field has two former names.
    FormerlySerializedAs(FormerlySerializedAs(c.Field("m_TargetGraphic", &Selectable::m_TargetGraphic, ScriptRuntime::kFieldPrivate), "highlightGraphic"),
                         "m_HighlightGraphic");
    // From here on the fields hold runtime state and are kept out of saved data; the flags come
    // from input, and the group result is worked out from the hierarchy.
    c.Field("m_GroupsAllowInteraction", &Selectable::m_GroupsAllowInteraction, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_CurrentState", &Selectable::m_CurrentState, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_PointerInside", &Selectable::m_PointerInside, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_PointerDown", &Selectable::m_PointerDown, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_Selected", &Selectable::m_Selected, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_CanvasGroupCache", &Selectable::m_CanvasGroupCache, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("get_interactable", &Selectable::interactable);
    c.Method("set_interactable", &Selectable::set_interactable);
    c.Method("IsInteractionAllowed", &Selectable::IsInteractionAllowed).Virtual();
    c.Method("Select", &Selectable::Select).Virtual();
    c.Method("Awake", &Selectable::Awake).Virtual();
    c.Method("OnEnable", &Selectable::OnEnable).Virtual();
    c.Method("OnDisable", &Selectable::OnDisable).Virtual();
    c.Method("OnCanvasGroupChanged", &Selectable::OnCanvasGroupChanged).Virtual();
    c.Method("OnTransformParentChanged", &Selectable::OnTransformParentChanged).Virtual();
    c.Method("OnDidApplyAnimationProperties", &Selectable::OnDidApplyAnimationProperties).Virtual();
}
