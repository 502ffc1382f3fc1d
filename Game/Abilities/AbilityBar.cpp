/*
 * Drives one ability slot on screen: its icon, amount preview, arrows, use pips, ready state and
 * touch input. SetAbility binds an owner and a definition, rebuilds the pips and calls Refresh,
 * which brings preview, arrows, penalty pulse and pips in line with the current battle.
 * UpdateMeter separately switches between the ready and idle looks, each a tween sequence held in
 * m_ReadyTween. Presses are timed in Update and end in OnRelease as either a click or a long
 * press. Side, preview source and services may be absent, and each use checks for that.
 */
#include "Game/Abilities/AbilityBar.h"

#include <cmath>

#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::Abilities
{
using ScriptRuntime::Ref;
using NuvroEngine::Vector3;

namespace
{
// The four events are not among the fields registered at the end of the file, so their handlers
// are reported to the collector here.
void TraverseAbilityBarEventsImpl(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    AbilityBar* bar = static_cast<AbilityBar*>(object);
    bar->m_Tapped.VisitReferences(visitor);
    bar->m_Clicked.VisitReferences(visitor);
    bar->m_LongPressed.VisitReferences(visitor);
    bar->m_DefinitionChanged.VisitReferences(visitor);
}

void SetShown(const Ref<NuvroEngine::GameObject>& part, bool shown)
{
    if (part != nullptr)
        part->SetActive(shown);
}

// Of the status abilities, only status kinds 3 and 5 have an amount. For these Refresh still feeds
// the preview, so that the arrows can be decided, but keeps the preview's own object hidden.
bool ShowsAmount(const AbilityDefinition& definition)
{
    const int32_t kind = definition.Kind();
    return kind == AbilityDefinition::kDamageKind || kind == AbilityDefinition::kHealKind ||
           (kind == AbilityDefinition::kStatusKind && (definition.StatusKind() == 3 || definition.StatusKind() == 5));
}
} // namespace

// The handlers of the slot's events, for the collector.
void TraverseAbilityBarEvents(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    TraverseAbilityBarEventsImpl(object, visitor);
}

void AbilityBar::ctor()
{
    m_IdleScale = Vector3{0.75f, 0.75f, 1.0f};
    m_ReadyScale = Vector3{1.0f, 1.0f, 1.0f};
    m_Usable = true;
    m_PreviewVisible = true;
    m_PlayReadySound = true;
    m_Pips = ScriptRuntime::New<GameObjectList>();
    m_ReadyColourSetting = NuvroEngine::Color{1.0f, 1.0f, 1.0f, 1.0f};
    m_IdleColourSetting = NuvroEngine::Color{0.5137255f, 0.5137255f, 0.5137255f, 1.0f};
    m_PulseColour = NuvroEngine::Color{1.0f, 0.0f, 0.0f, 1.0f};
    m_PulseTime = 1.0f;
}

void AbilityBar::Awake()
{
    // A manager that is already set is kept; only an empty field is filled by searching from this
    // transform.
    if (m_Manager == nullptr)
        if (AbilitySlotSide* side = AbilitySlotSide::Installed())
            m_Manager = side->FindManager(transform());
    if (m_RaisedArrowPart == nullptr && NuvroEngine::Object::op_Implicit(m_RaisedArrowAnimator.Get()))
        m_RaisedArrowPart = m_RaisedArrowAnimator->gameObject();
    InitColours();
    // Only x and y of the configured scales count; a depth of 1 keeps the scale tweens from
    // changing z.
    m_IdleScale.z = 1.0f;
    m_ReadyScale.z = 1.0f;
    if (m_ScaleRoot != nullptr)
        m_ScaleRoot->set_localScale(m_IdleScale);
    for (const Ref<Sprite2DToolkit::SpriteComponent>* sprite : {&m_Badge, &m_Icon})
        if (*sprite != nullptr)
            (*sprite)->Sprite().SetColor(Sprite2D::Color{m_Colours.IdleColour.r, m_Colours.IdleColour.g, m_Colours.IdleColour.b, m_Colours.IdleColour.a});
    SetShown(m_Glow, false);
}

// Hands the pips back through the service and empties the list but keeps the list object for the
// next AddPips. Without a release service the pips are only forgotten.
void AbilityBar::ReleasePips()
{
    if (m_Pips == nullptr)
        return;
    if (s_Services.releasePip != nullptr)
        for (const Ref<NuvroEngine::GameObject>& pip : *m_Pips.Get())
            s_Services.releasePip(pip);
    m_Pips->Clear();
}

// Spreads the pips on an arc centred on 90 degrees, the top, or on -90 when flipped. With three
// pips the angles are the centre plus one spacing, the centre, and the centre minus one spacing;
// with two they lie half a spacing to either side.
void AbilityBar::AddPips(int32_t count)
{
    if (m_Pips == nullptr)
        m_Pips = ScriptRuntime::New<GameObjectList>();
    const float first = (m_Flipped ? -90.0f : 90.0f) + static_cast<float>(count - 1) * kPipSpacing * 0.5f;
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<NuvroEngine::GameObject> pip = s_Services.spawnPip != nullptr ? s_Services.spawnPip() : nullptr;
        // A pip that cannot be spawned leaves its gap in the arc, and the list ends up shorter
        // than count. Refresh therefore loops over the list and not over the use limit.
        if (pip == nullptr)
            continue;
        const float radians = (first - kPipSpacing * static_cast<float>(i)) * 3.14159265358979f / 180.0f;
        Ref<NuvroEngine::Transform> place = pip->transform();
        place->SetParent(m_PipRoot, false);
        place->set_localScale(Vector3{1, 1, 1});
        place->set_localPosition(Vector3{kPipRadius * std::cos(radians), kPipRadius * std::sin(radians), 0.0f});
        m_Pips->Add(pip);
    }
}

// Binds the slot to an owner and an ability; either may be null. Setting the same pair again
// returns early, without a refresh or an event, so callers may repeat it freely.
void AbilityBar::SetAbility(Ref<ScriptRuntime::Object> owner, Ref<AbilityDefinition> definition)
{
    if (owner.Get() == m_Record.Get() && definition.Get() == m_Definition.Get())
        return;
    ReleasePips();
    AbilitySlotSide* side = AbilitySlotSide::Installed();
    // The old owner's watch has to end before m_Record is overwritten, since m_Record is what
    // identifies it.
    if (side != nullptr && m_Record != nullptr)
        side->WatchOwner(this, m_Record, false);
    m_Record = std::move(owner);
    m_Definition = std::move(definition);
    if (m_Record != nullptr && m_Definition != nullptr)
    {
        // An ability without an icon name leaves the previous sprite in place.
        if (m_Icon != nullptr && m_Definition->IconName() != nullptr && m_Definition->IconName()->Length() > 0)
            m_Icon->Sprite().SetSprite(m_Definition->IconName()->ToUtf8());
        RefreshLook();
        if (m_Definition->UseLimit() > 0)
            AddPips(m_Definition->UseLimit());
    }
    // An owner without a definition is still watched, but Refresh then returns at its first check.
    if (m_Record != nullptr)
    {
        if (side != nullptr)
            side->WatchOwner(this, m_Record, true);
        Refresh();
    }
    // Listeners are told last, when the slot already shows the new ability; the definition they
    // get is null when the slot was cleared.
    m_DefinitionChanged.Invoke(m_Definition);
}

// Recomputes all that depends on the battle, and can be called at any time. A disabled or unbound
// slot is left exactly as it was.
void AbilityBar::Refresh()
{
    if (!isActiveAndEnabled() || m_Record == nullptr || m_Definition == nullptr)
        return;
    const bool withAmount = ShowsAmount(*m_Definition.Get());
    if (withAmount && m_Preview != nullptr)
    {
        AbilityPreviewSource* source = AbilityPreviewSource::Installed();
        m_Preview->Show(m_Definition, m_Record, source != nullptr ? source->RunningBattle() : nullptr, m_Position);
        const int32_t kind = m_Definition->Kind();
        m_Preview->gameObject()->SetActive(m_PreviewVisible && (kind == AbilityDefinition::kDamageKind || kind == AbilityDefinition::kHealKind));
    }
    else if (m_Preview != nullptr)
        m_Preview->gameObject()->SetActive(false);
    const bool raised = withAmount && m_Preview != nullptr && m_Preview->ShowsRaised();
    // Raised wins over lowered, so the two arrows are never switched on together.
    const bool lowered = withAmount && m_Preview != nullptr && !raised && m_Preview->ShowsLowered();
    // An arrow already up bounces instead of showing again.
    if (raised && m_RaisedArrow != nullptr && m_RaisedArrow->activeSelf() && m_RaisedArrowAnimator != nullptr)
        m_RaisedArrowAnimator->Play(System::String::New(kRaisedArrowState));
    SetShown(m_RaisedArrow, raised);
    SetShown(m_LoweredArrow, lowered);
    SetShown(m_EqualMarker, false);

    AbilityPreviewSource* source = AbilityPreviewSource::Installed();
    // Counts as penalised only for a reduction above zero; without a source or a tracker a running
    // pulse is stopped.
    const bool penalised = source != nullptr && source->HasPenaltyTracker() && source->PenaltyReduction(m_Record, m_Definition) > 0.0f;
    if (penalised && m_PulseTween == nullptr)
        m_PulseRoutine = StartCoroutine(PenaltyPulse());
    else if (!penalised && m_PulseTween != nullptr)
        StopPulse();

    if (m_Definition->UseLimit() > 0 && m_Pips != nullptr)
    {
        AbilitySlotSide* side = AbilitySlotSide::Installed();
        // With a limit of 3 and a use count of 1, only the first pip is shown. Without a side or a
        // manager there is no count to ask for, and all pips are shown.
        const int32_t used = side != nullptr && m_Manager != nullptr ? side->UseCount(m_Manager, m_Record, m_Definition) : m_Pips->Count();
        for (int32_t i = 0; i < m_Pips->Count(); ++i)
            SetShown((*m_Pips.Get())[i], i < used);
    }
}

// Compares the meter with m_Position on a scale of 0 to 100: a fraction of 0.5 makes a slot at
// position 50 ready and leaves one at 60 idle. The look changes only when the state does, so
// frequent calls do not restart the tweens.
void AbilityBar::UpdateMeter(float fraction)
{
    // Stored even while the slot is inactive, because SetUsable evaluates the last fraction again.
    m_MeterFraction = fraction;
    if (!isActiveAndEnabled())
        return;
    const float filled = fraction * 100.0f;
    if (m_Usable && !m_Ready && filled >= m_Position)
        BecomeReady();
    else if (m_Ready && (!m_Usable || filled < m_Position))
        BecomeIdle();
}

void AbilityBar::SetUsable(bool usable)
{
    if (m_Usable == usable)
        return;
    m_Usable = usable;
    // Turning unusable drops a ready slot to idle at once; turning usable again makes it ready
    // without waiting for the meter to move.
    UpdateMeter(m_MeterFraction);
}

void AbilityBar::BecomeReady()
{
    if (m_Ready)
        return;
    // Must come before the new sequence is stored. Otherwise the old one would lose its handle and
    // keep running against the new one on the same scale and colours.
    KillReadyAndFlash();
    std::shared_ptr<Tween::Sequence> ready = Tweening::TweenHost::Manager().NewSequence();
    // Inserted at time 0, and TweenColours receives the same sequence, so one handle covers both
    // scale and colours.
    if (m_ScaleRoot != nullptr)
        ready->Insert(0.0f, Tweening::Scale(m_ScaleRoot, m_ReadyScale, kTweenSeconds)->SetEase(Tween::Ease::kOutBack).shared_from_this());
    TweenColours(IsOpponentSide() ? m_Colours.OpponentColour : m_Colours.ReadyColour, true, true, *ready);
    KeepUntilComplete(&AbilityBar::m_ReadyTween, ready);
    SetShown(m_Glow, true);
    if (m_PlayReadySound && s_Services.playSound != nullptr)
        s_Services.playSound(kReadySound);
    m_Ready = true;
}

void AbilityBar::BecomeIdle()
{
    if (!m_Ready)
        return;
    KillReadyAndFlash();
    std::shared_ptr<Tween::Sequence> idle = Tweening::TweenHost::Manager().NewSequence();
    if (m_ScaleRoot != nullptr)
        idle->Insert(0.0f, Tweening::Scale(m_ScaleRoot, m_IdleScale, kTweenSeconds)->SetEase(Tween::Ease::kOutBack).shared_from_this());
    // The opponent's side keeps one colour in both states; there, scale and glow tell ready from
    // idle.
    TweenColours(IsOpponentSide() ? m_Colours.OpponentColour : m_Colours.IdleColour, true, false, *idle);
    KeepUntilComplete(&AbilityBar::m_ReadyTween, idle);
    SetShown(m_Glow, false);
    m_Ready = false;
}

void AbilityBar::set_PreviewVisible(bool value)
{
    if (m_PreviewVisible == value)
        return;
    m_PreviewVisible = value;
    Refresh();
}

void AbilityBar::set_Flipped(bool value)
{
    if (m_Flipped == value)
        return;
    m_Flipped = value;
    ApplyLayout();
}

// Mirrors the slot for the flipped side by setting fixed heights, not by negating the current
// ones, so calling it twice gives the same result. x and z of the moved parts are kept.
void AbilityBar::ApplyLayout()
{
    if (m_ScaleRoot != nullptr)
    {
        Vector3 at = m_ScaleRoot->localPosition();
        at.y = m_Flipped ? -11.0f : 11.0f;
        m_ScaleRoot->set_localPosition(at);
    }
    if (m_TouchItem != nullptr)
    {
        Ref<NuvroEngine::Transform> touch = m_TouchItem->transform();
        Vector3 at = touch->localPosition();
        at.y = m_Flipped ? -30.0f : 30.0f;
        touch->set_localPosition(at);
    }
    if (m_Icon != nullptr)
        m_Icon->Sprite().SetFlipX(m_Flipped);
    if (m_Badge != nullptr)
        m_Badge->Sprite().SetFlipY(m_Flipped);
    if (m_PipRoot != nullptr)
        m_PipRoot->set_localPosition(Vector3{0.0f, 0.0f, -1.0f});
}

// Clears both handles for a new look. The flash is killed with true and the ready tween with
// false, so a change of state halfway sets out from the scale reached so far.
void AbilityBar::KillReadyAndFlash()
{
    // The handles are let go of first: the flash's completion forgets its own.
    const std::shared_ptr<Tween::Tween> flash = std::move(m_FlashTween);
    const std::shared_ptr<Tween::Tween> ready = std::move(m_ReadyTween);
    m_FlashTween = m_ReadyTween = nullptr;
    if (flash != nullptr)
        flash->Kill(true);
    if (ready != nullptr)
        ready->Kill(false);
}

// Stores a tween in the given member and empties that member on completion, unless a newer tween
// has taken its place by then.
void AbilityBar::KeepUntilComplete(std::shared_ptr<Tween::Tween> AbilityBar::*handle, const std::shared_ptr<Tween::Tween>& tween)
{
    // The callback keeps a bare pointer, used only for comparison. A shared pointer held by the
    // tween's own callback would keep the tween alive through itself.
    Tween::Tween* made = tween.get();
    Ref<AbilityBar> slot(this);
    tween->OnComplete([slot, handle, made] {
        if ((slot.Get()->*handle).get() == made)
            slot.Get()->*handle = nullptr;
    });
    this->*handle = tween;
}

void AbilityBar::OnPress()
{
    m_Pressed = true;
    m_PressTime = 0.0f;
}

void AbilityBar::Update()
{
    if (!m_Pressed || m_LongPressFired)
        return;
    // Unscaled time lets a long press ripen even while the game's time scale is 0.
    m_PressTime += NuvroEngine::Time::unscaledDeltaTime();
    if (m_PressTime >= s_LongPressSeconds)
    {
        // Stays set until OnRelease, so holding on fires the event once per press.
        m_LongPressFired = true;
        m_LongPressed.Invoke(this);
    }
}

void AbilityBar::OnRelease()
{
    m_Pressed = false;
    // Read before the flag is cleared below: a release that ends a long press is not a click as
    // well. m_IgnoreClicks silences both the click and the tap.
    const bool clicked = !m_LongPressFired && !m_IgnoreClicks;
    m_LongPressFired = false;
    if (!clicked)
        return;
    m_Clicked.Invoke(this);
    // The finger's click is the marker's tap, which the side's action manager (and an open
    // information pause) hears as the computer's tap.
    m_Tapped.Invoke(this);
}
} // namespace Game::Abilities

// Registers the class with the script runtime under its script names. A renamed C++ member needs
// no change to the strings, but script code and stored data that use a name depend on it staying
// the same.
NUVRO_SCRIPT_CLASS(Game::Abilities::AbilityBar, NuvroEngine::NovaBehaviour, "Game.Abilities.dll", "Game.Abilities", "AbilityBar")
{
    using Game::Abilities::AbilityBar;
    c.Traverse(&Game::Abilities::TraverseAbilityBarEvents);
    c.Field("definition", &AbilityBar::m_Definition);
    c.Field("record", &AbilityBar::m_Record);
    c.Field("position", &AbilityBar::m_Position);
    c.Field("marked", &AbilityBar::m_Marked);
    c.Field("Preview", &AbilityBar::m_Preview);
    c.Field("ScaleRoot", &AbilityBar::m_ScaleRoot);
    c.Field("PipRoot", &AbilityBar::m_PipRoot);
    c.Field("Glow", &AbilityBar::m_Glow);
    c.Field("RaisedArrow", &AbilityBar::m_RaisedArrow);
    c.Field("RaisedArrowPart", &AbilityBar::m_RaisedArrowPart);
    c.Field("LoweredArrow", &AbilityBar::m_LoweredArrow);
    c.Field("EqualMarker", &AbilityBar::m_EqualMarker);
    c.Field("IdleScale", &AbilityBar::m_IdleScale);
    c.Field("ReadyScale", &AbilityBar::m_ReadyScale);
    c.Field("InfoColour", &AbilityBar::m_InfoColour);
    c.Field("StateBehaviour", &AbilityBar::m_StateBehaviour);
    c.Field("PlayReadySound", &AbilityBar::m_PlayReadySound);
    c.Field("Pips", &AbilityBar::m_Pips);
    c.Field("Manager", &AbilityBar::m_Manager);
    c.Field("Frame", &AbilityBar::m_Frame);
    c.Field("Badge", &AbilityBar::m_Badge);
    c.Field("Icon", &AbilityBar::m_Icon);
    c.Field("TouchItem", &AbilityBar::m_TouchItem);
    c.Field("RaisedArrowAnimator", &AbilityBar::m_RaisedArrowAnimator);
    c.Field("ReadyColourSetting", &AbilityBar::m_ReadyColourSetting);
    c.Field("IdleColourSetting", &AbilityBar::m_IdleColourSetting);
    c.Field("PulseColour", &AbilityBar::m_PulseColour);
    c.Field("PulseTime", &AbilityBar::m_PulseTime);
    // Coroutines, links and watches belong to the running slot, so they are marked private and
    // left out of serialization.
    constexpr uint32_t kRunState = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("pulseRoutine", &AbilityBar::m_PulseRoutine, kRunState);
    c.Field("swapRoutine", &AbilityBar::m_SwapRoutine, kRunState);
    c.Field("boundManager", &AbilityBar::m_BoundManager, kRunState);
    c.Field("sideLink", &AbilityBar::m_SideLink, kRunState);
    c.Field("ownerWatch", &AbilityBar::m_OwnerWatch, kRunState);
    c.Method("ctor", &AbilityBar::ctor);
    c.Method("Awake", &AbilityBar::Awake);
    c.Method("Update", &AbilityBar::Update);
    c.Method("OnEnable", &AbilityBar::OnEnable);
    c.Method("OnDisable", &AbilityBar::OnDisable);
    c.Method("OnDestroy", &AbilityBar::OnDestroy);
    c.Method("FlashRed", &AbilityBar::FlashRed);
    c.Method("InitColours", &AbilityBar::InitColours);
    c.Method("ApplyOwnColours", &AbilityBar::ApplyOwnColours);
    c.Method("ApplyOpponentColours", &AbilityBar::ApplyOpponentColours);
    c.Method("ApplyPlainLook", &AbilityBar::ApplyPlainLook);
    c.Method("RefreshLook", &AbilityBar::RefreshLook);
    c.Method("ApplyLayout", &AbilityBar::ApplyLayout);
    c.Method("SetEqualMarkerShown", &AbilityBar::SetEqualMarkerShown);
    // Registered under a getter's name, so scripts see IsReady as a property.
    c.Method("get_IsReady", &AbilityBar::IsReady);
    c.Method("GreyOut", &AbilityBar::GreyOut);
    c.Method("Restore", &AbilityBar::Restore);
    c.Method("PlayRefusal", &AbilityBar::PlayRefusal);
    c.Method("UpdateMeter", &AbilityBar::UpdateMeter);
    c.Method("Refresh", &AbilityBar::Refresh);
    c.Method("OnPress", &AbilityBar::OnPress);
    c.Method("OnRelease", &AbilityBar::OnRelease);
}
