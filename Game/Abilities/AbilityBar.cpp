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
}

void AbilityBar::Awake()
{
    m_IdleScale.z = 1.0f;
    m_ReadyScale.z = 1.0f;
    if (m_ScaleRoot != nullptr)
        m_ScaleRoot->set_localScale(m_IdleScale);
    SetShown(m_Glow, false);
}

void AbilityBar::ReleasePips()
{
    if (m_Pips == nullptr)
        return;
    if (s_Services.releasePip != nullptr)
        for (const Ref<NuvroEngine::GameObject>& pip : *m_Pips.Get())
            s_Services.releasePip(pip);
    m_Pips->Clear();
}

void AbilityBar::AddPips(int32_t count)
{
    if (m_Pips == nullptr)
        m_Pips = ScriptRuntime::New<GameObjectList>();
    const float first = (m_Flipped ? -90.0f : 90.0f) + static_cast<float>(count - 1) * kPipSpacing * 0.5f;
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<NuvroEngine::GameObject> pip = s_Services.spawnPip != nullptr ? s_Services.spawnPip() : nullptr;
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

void AbilityBar::SetAbility(Ref<ScriptRuntime::Object> owner, Ref<AbilityDefinition> definition)
{
    if (owner.Get() == m_Record.Get() && definition.Get() == m_Definition.Get())
        return;
    ReleasePips();
    m_Record = std::move(owner);
    m_Definition = std::move(definition);
    if (m_Record != nullptr && m_Definition != nullptr && m_Definition->UseLimit() > 0)
        AddPips(m_Definition->UseLimit());
    if (m_Record != nullptr)
        Refresh();
    m_DefinitionChanged.Invoke(m_Definition);
}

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
    const bool lowered = withAmount && m_Preview != nullptr && !raised && m_Preview->ShowsLowered();
    SetShown(m_RaisedArrow, raised);
    SetShown(m_LoweredArrow, lowered);
    SetShown(m_EqualMarker, false);
}

void AbilityBar::UpdateMeter(float fraction)
{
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
    UpdateMeter(m_MeterFraction);
}

void AbilityBar::BecomeReady()
{
    if (m_Ready)
        return;
    if (m_ScaleRoot != nullptr)
        Tweening::Scale(m_ScaleRoot, m_ReadyScale, kTweenSeconds)->SetEase(Tween::Ease::kOutBack);
    SetShown(m_Glow, true);
    if (m_PlayReadySound && s_Services.playSound != nullptr)
        s_Services.playSound(kReadySound);
    m_Ready = true;
}

void AbilityBar::BecomeIdle()
{
    if (!m_Ready)
        return;
    if (m_ScaleRoot != nullptr)
        Tweening::Scale(m_ScaleRoot, m_IdleScale, kTweenSeconds)->SetEase(Tween::Ease::kOutBack);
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

void AbilityBar::ApplyLayout()
{
    if (m_ScaleRoot != nullptr)
    {
        Vector3 at = m_ScaleRoot->localPosition();
        at.y = m_Flipped ? -11.0f : 11.0f;
        m_ScaleRoot->set_localPosition(at);
    }
    if (m_PipRoot != nullptr)
        m_PipRoot->set_localPosition(Vector3{0.0f, 0.0f, -1.0f});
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
    m_PressTime += NuvroEngine::Time::unscaledDeltaTime();
    if (m_PressTime >= s_LongPressSeconds)
    {
        m_LongPressFired = true;
        m_LongPressed.Invoke(this);
    }
}

void AbilityBar::OnRelease()
{
    m_Pressed = false;
    if (!m_LongPressFired && !m_IgnoreClicks)
        m_Clicked.Invoke(this);
    m_LongPressFired = false;
}
} // namespace Game::Abilities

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
    c.Field("LoweredArrow", &AbilityBar::m_LoweredArrow);
    c.Field("EqualMarker", &AbilityBar::m_EqualMarker);
    c.Field("IdleScale", &AbilityBar::m_IdleScale);
    c.Field("ReadyScale", &AbilityBar::m_ReadyScale);
    c.Field("PlayReadySound", &AbilityBar::m_PlayReadySound);
    c.Field("Pips", &AbilityBar::m_Pips);
    c.Method("ctor", &AbilityBar::ctor);
    c.Method("Awake", &AbilityBar::Awake);
    c.Method("Update", &AbilityBar::Update);
    c.Method("get_IsReady", &AbilityBar::IsReady);
    c.Method("GreyOut", &AbilityBar::GreyOut);
    c.Method("Restore", &AbilityBar::Restore);
    c.Method("PlayRefusal", &AbilityBar::PlayRefusal);
    c.Method("UpdateMeter", &AbilityBar::UpdateMeter);
    c.Method("Refresh", &AbilityBar::Refresh);
    c.Method("OnPress", &AbilityBar::OnPress);
    c.Method("OnRelease", &AbilityBar::OnRelease);
}
