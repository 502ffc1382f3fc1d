#include "Game/Battle/ActionManager.h"

#include <limits>

#include "Game/Abilities/Status/StatusEffectHolders.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/BattleSetup.h"
#include "Game/Battle/ConversionStatus.h"
#include "Game/Battle/TeamRoster.h"
#include "Game/Battle/Tuning/BattleTuning.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::Battle
{
void ActionManager::ctor()
{
    m_IsDisabled = false;
    m_UsesSecondMeter = false;
    m_ActiveStatuses = ScriptRuntime::New<StatusList>();
    m_MeterCap = 1.0f;
    m_StatusDurationFactor = 1.0f;
    m_Markers = ScriptRuntime::New<MarkerList>();
    m_InputEnabled = true;
    m_FillSpeedMultiplier = 1.0f;
    m_DiminishingMultiplier = 1.0f;
    m_SideColour = NuvroEngine::Color{1.0f, 1.0f, 1.0f, 1.0f};
}

void ActionManager::RaiseMeterChanged()
{
    if (m_MeterBar != nullptr)
        m_MeterChanged.Invoke(m_MeterBar->Value() / m_MaxMeter);
}

void ActionManager::SetFigure(ScriptRuntime::Ref<BattleFigure> figure)
{
    if (m_Figure != nullptr)
        m_Figure->remove_AnimationCue(BattleEvent<>::Handler(this, &ActionManager::OnFigureCue));
    m_Figure = std::move(figure);
    m_DiminishingMultiplier = 1.0f;
    if (m_Figure != nullptr)
        m_Figure->add_AnimationCue(BattleEvent<>::Handler(this, &ActionManager::OnFigureCue));
    RefreshMarkers();
    m_FigureChanged.Invoke();
}

void ActionManager::OnFigureCue()
{
    RefreshMarkers();
}

void ActionManager::OnDestroy()
{
    if (m_Figure != nullptr)
        m_Figure->remove_AnimationCue(BattleEvent<>::Handler(this, &ActionManager::OnFigureCue));
}

void ActionManager::RefreshMarkers()
{
    if (m_Figure == nullptr)
    {
        for (const Marker& marker : *m_Markers.Get())
            if (marker != nullptr)
                marker->gameObject()->SetActive(false);
        m_IsFirstSide = false;
        return;
    }
    if (BattleTuning::Current().FixedMeterLayout())
    {
        m_MaxMeter = kFixedMeterWidth;
        if (m_MeterBar != nullptr && m_MeterBar->Value() > m_MaxMeter)
            m_MeterBar->SetValue(m_MaxMeter);
    }
    ScriptRuntime::Ref<Game::Figures::FigureStats> record = m_Figure->Stats();
    ScriptRuntime::Ref<Game::Figures::FigureDefinition::EntryList> entries;
    if (record != nullptr && record->Definition != nullptr)
        entries = record->Definition->Abilities;
    ScriptRuntime::Ref<Game::Abilities::AbilityCatalog> catalog = BattleTuning::Current().AbilityCatalog();
    ScriptRuntime::Ref<BattleManager> battle = BattleManager::Instance();
    const ScriptRuntime::Ref<ActionManager> opponent = battle == nullptr ? nullptr
                                                       : battle->FirstSideActions().Get() == this ? battle->SecondSideActions()
                                                                                                   : battle->FirstSideActions();
    int32_t used = 0;
    for (int32_t slot = 0; slot < m_Markers->Count(); ++slot)
    {
        const Marker& marker = (*m_Markers.Get())[slot];
        if (marker == nullptr)
            continue;
        ScriptRuntime::Ref<Game::Figures::FigureAbilityEntry> entry;
        if (entries != nullptr && slot < entries->Count())
            entry = (*entries.Get())[slot];
        ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> found;
        if (entry != nullptr && catalog != nullptr)
            found = catalog->GetAbility(entry->AbilityId);
        const bool held = found != nullptr && record->Abilities() != nullptr && record->Abilities()->Contains(found) && used < record->Abilities()->Count();
        if (!held)
        {
            marker->gameObject()->SetActive(false);
            marker->Setup(nullptr, nullptr);
            continue;
        }
        const float position = static_cast<float>(entry->Power);
        marker->set_Position(position);
        ScriptRuntime::Ref<NuvroEngine::Transform> place = marker->transform();
        place->set_localPosition(NuvroEngine::Vector3{m_MaxMeter * position * 0.01f, place->localPosition().y, static_cast<float>(slot) * -10.0f});
        ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> ability = (*record->Abilities().Get())[used];
        // While the opponent holds a conversion aimed at this figure, a convertible
        // ability is laid out as its alternative.
        if (ability != nullptr && ConversionStatus::Converts(*ability.Get()) && opponent != nullptr && opponent.Get() != this &&
            opponent->HoldsConversionOf(record) && catalog != nullptr)
            ability = catalog->GetAbility(ability->AltAbilityId());
        marker->gameObject()->SetActive(true);
        marker->Setup(record, ability);
        ++used;
    }
    m_IsFirstSide = battle != nullptr && battle->FirstFigure().Get() == m_Figure.Get();
    RaiseMeterChanged();
    m_MarkersRefreshed.Invoke();
}

bool ActionManager::HoldsConversionOf(const ScriptRuntime::Ref<Game::Figures::FigureStats>& record) const
{
    for (const ScriptRuntime::Ref<Game::Abilities::StatusEffect>& status : *m_ActiveStatuses.Get())
    {
        const ConversionStatus* conversion = dynamic_cast<const ConversionStatus*>(status.Get());
        if (conversion != nullptr && record != nullptr && conversion->Target.Get() == record.Get())
            return true;
    }
    return false;
}

void ActionManager::AddStatusEffect(ScriptRuntime::Ref<Game::Abilities::StatusEffect> effect)
{
    effect->add_Ended(Game::Abilities::StatusEffect::EndedHandler(this, &ActionManager::RemoveStatusEffect));
    m_ActiveStatuses->Add(effect);
    m_StatusEffectAdded.Invoke(effect);
}

void ActionManager::RemoveStatusEffect(ScriptRuntime::Ref<Game::Abilities::StatusEffect> effect)
{
    effect->remove_Ended(Game::Abilities::StatusEffect::EndedHandler(this, &ActionManager::RemoveStatusEffect));
    m_ActiveStatuses->Remove(effect);
    m_StatusEffectRemoved.Invoke(effect);
}

void ActionManager::EndEffectsOfPolarity(int32_t polarity, bool onlyRemovable)
{
    Game::Abilities::StatusHolders::EndEffectsOfPolarity(m_ActiveStatuses, polarity, onlyRemovable);
    RaiseMeterChanged();
}

void ActionManager::EndAllEffects()
{
    Game::Abilities::StatusHolders::EndAllEffects(m_ActiveStatuses);
    RaiseMeterChanged();
}

bool ActionManager::AnyEffectNeedsAltFraming() const
{
    return Game::Abilities::StatusHolders::AnyNeedsAltFraming(m_ActiveStatuses);
}

namespace
{
void TintSideSprites(ActionManager& manager, NuvroEngine::Color colour)
{
    const Sprite2D::Color tint{colour.r, colour.g, colour.b, colour.a};
    if (manager.m_MeterSprite != nullptr)
        manager.m_MeterSprite->Sprite().SetColor(tint);
    if (manager.m_FrameSprite != nullptr)
        manager.m_FrameSprite->Sprite().SetColor(tint);
}
} // namespace

void ActionManager::Disable(bool greyOut)
{
    if (m_IsDisabled)
        return;
    if (greyOut)
    {
        TintSideSprites(*this, kDisabledColour);
        for (const Marker& marker : *m_Markers.Get())
            if (marker != nullptr)
                marker->GreyOut();
    }
    if (m_InputBehaviour != nullptr)
        m_InputBehaviour->set_enabled(false);
    m_IsDisabled = true;
    m_Disabled.Invoke();
}

void ActionManager::Enable()
{
    if (!m_IsDisabled)
        return;
    TintSideSprites(*this, NuvroEngine::Color{1.0f, 1.0f, 1.0f, 1.0f});
    for (const Marker& marker : *m_Markers.Get())
        if (marker != nullptr)
            marker->Restore();
    if (m_InputBehaviour != nullptr)
        m_InputBehaviour->set_enabled(true);
    m_IsDisabled = false;
    m_Enabled.Invoke();
}

void ActionManager::OnAbilityExecuted(ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> ability)
{
    m_AbilityExecuted.Invoke(this, m_Figure != nullptr ? m_Figure->Stats() : nullptr, ability);
    const bool repeatedBasic = ability != nullptr && ability.Get() == m_LastAbility.Get() && ability->Kind() == 2 && ability->StatusKind() == 1;
    if (repeatedBasic || (ability != nullptr && ability->Diminishes()))
    {
        BattleTuning& tuning = BattleTuning::Current();
        const float stepped = m_DiminishingMultiplier + tuning.DiminishStep();
        m_DiminishingMultiplier = stepped > tuning.DiminishFloor() ? stepped : tuning.DiminishFloor();
    }
    else
    {
        m_DiminishingMultiplier = 1.0f;
    }
    m_LastAbility = std::move(ability);
}

ActionManager::TeamRating ActionManager::TeamAverage() const
{
    ScriptRuntime::Ref<BattleManager> battle = BattleManager::Instance();
    if (battle == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    const BattleManager::TeamList& team = m_IsFirstSide ? battle->FirstTeam() : battle->SecondTeam();
    float total = 0.0f;
    float count = 0.0f;
    if (team != nullptr)
        for (const ScriptRuntime::Ref<Game::Figures::FigureStats>& member : *team.Get())
        {
            if (member == nullptr || member->Definition == nullptr)
                ScriptRuntime::ThrowNullReferenceException();
            total += static_cast<float>(member->Definition->BattleValue);
            count += 1.0f;
        }
    // 0/0 on purpose: an empty team has no average.
    return TeamRating{count > 0.0f ? total / count : std::numeric_limits<float>::quiet_NaN(), count};
}

namespace
{
bool IsOnlineBattle()
{
    ScriptRuntime::Ref<BattleSetup> setup = BattleManager::CurrentSetup();
    return setup != nullptr && setup->m_Mode == 2;
}
} // namespace

void ActionManager::MarkRemoteCharging()
{
    if (!IsOnlineBattle())
        return;
    m_RemoteCharging = true;
    m_RemoteChargeDone = false;
}

void ActionManager::MarkRemoteChargeDone()
{
    if (!IsOnlineBattle())
        return;
    m_RemoteCharging = false;
    m_RemoteChargeDone = true;
}

bool ActionManager::ResolveStage(int32_t seed)
{
    if (m_StagedBehaviour == nullptr)
        return false;
    // Held for the call: a stage may end the stages (a knock-out it deals, say).
    const ScriptRuntime::Ref<ActionBehaviour> behaviour = m_StagedBehaviour;
    const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> ability = m_StagedAbility;
    const ScriptRuntime::Ref<Game::Figures::FigureStats> user = m_StagedUser;
    const NuvroEngine::Random::State saved = NuvroEngine::Random::state();
    if (seed != -1)
        NuvroEngine::Random::InitState(seed);
    bool completed = false;
    behaviour->StageResolve(completed);
    if (seed != -1)
        NuvroEngine::Random::set_state(saved);
    if (completed)
        m_StageFinished.Invoke(ability, user);
    return completed;
}

void ActionManager::EndStages()
{
    m_StagedBehaviour = nullptr;
    m_StagedAbility = nullptr;
    m_StagedUser = nullptr;
}

void ActionManager::RefreshMarkerStates()
{
    for (const Marker& marker : *m_Markers.Get())
        if (marker != nullptr)
            marker->RefreshState();
}

int32_t ActionManager::GetUseCount(const ScriptRuntime::Ref<Game::Figures::FigureStats>& record,
                                   const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& ability) const
{
    if (ability.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    for (const UseCount& entry : m_UseCounts)
        if (entry.record.Get() == record.Get() && entry.abilityId == ability->get_ValueB())
            return entry.count;
    return 0;
}

void ActionManager::CountUse(const ScriptRuntime::Ref<Game::Figures::FigureStats>& record, const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& ability)
{
    if (ability.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    UseCount* found = nullptr;
    for (UseCount& entry : m_UseCounts)
        if (entry.record.Get() == record.Get() && entry.abilityId == ability->get_ValueB())
            found = &entry;
    if (found == nullptr)
    {
        m_UseCounts.push_back(UseCount{record, ability->get_ValueB(), 0});
        found = &m_UseCounts.back();
    }
    // The count stays at the use limit while that use plays out (its behaviour reads it);
    // the end of the use puts it back to 0.
    const int32_t count = ++found->count;
    m_UseCountChanged.Invoke(record, ability, count);
}

void ActionManager::ResetUseCount(const ScriptRuntime::Ref<Game::Figures::FigureStats>& record,
                                  const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& ability)
{
    if (ability.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    for (UseCount& entry : m_UseCounts)
        if (entry.record.Get() == record.Get() && entry.abilityId == ability->get_ValueB())
        {
            entry.count = 0;
            m_UseCountChanged.Invoke(record, ability, 0);
            return;
        }
}
} // namespace Game::Battle

namespace
{
void TraverseActionManager(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* manager = static_cast<Game::Battle::ActionManager*>(object);
    manager->m_ActionStarted.VisitReferences(visitor);
    manager->m_AbilityExecuting.VisitReferences(visitor);
    manager->m_AbilityExecuted.VisitReferences(visitor);
    manager->m_StageFinished.VisitReferences(visitor);
    for (Game::Battle::ActionManager::UseCount& entry : manager->m_UseCounts)
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&entry.record));
    manager->m_Disabled.VisitReferences(visitor);
    manager->m_Enabled.VisitReferences(visitor);
    manager->m_StatusAdded.VisitReferences(visitor);
    manager->m_StatusRemoved.VisitReferences(visitor);
    manager->m_MeterChanged.VisitReferences(visitor);
    manager->m_FigureChanged.VisitReferences(visitor);
    manager->m_StatusEffectAdded.VisitReferences(visitor);
    manager->m_StatusEffectRemoved.VisitReferences(visitor);
    manager->m_UseCountChanged.VisitReferences(visitor);
    manager->m_SustainStarted.VisitReferences(visitor);
    manager->m_MarkersRefreshed.VisitReferences(visitor);
    manager->m_SustainEnded.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Battle::ActionManager, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "ActionManager")
{
    using Game::Battle::ActionManager;
    c.Traverse(&TraverseActionManager);
    c.Field("side", &ActionManager::m_Side);
    c.Field("SideColour", &ActionManager::m_SideColour);
    c.Field("IsOpponentSide", &ActionManager::m_IsOpponentSide);
    c.Field("isDisabled", &ActionManager::m_IsDisabled);
    c.Field("isFirstSide", &ActionManager::m_IsFirstSide);
    c.Field("activeStatuses", &ActionManager::m_ActiveStatuses);
    c.Field("meterBar", &ActionManager::m_MeterBar);
    c.Field("secondMeterBar", &ActionManager::m_SecondMeterBar);
    c.Field("usesSecondMeter", &ActionManager::m_UsesSecondMeter);
    c.Field("figure", &ActionManager::m_Figure);
    c.Field("maxMeter", &ActionManager::m_MaxMeter);
    c.Field("meterSprite", &ActionManager::m_MeterSprite);
    c.Field("frameSprite", &ActionManager::m_FrameSprite);
    c.Field("inputBehaviour", &ActionManager::m_InputBehaviour);
    c.Field("overlayAnchor", &ActionManager::m_OverlayAnchor);
    c.Field("panelRoot", &ActionManager::m_PanelRoot);
    c.Field("dropPickup", &ActionManager::m_DropPickup);
    c.Field("markers", &ActionManager::m_Markers);
    c.Field("lastAbility", &ActionManager::m_LastAbility);
    c.Field("actingAbility", &ActionManager::m_ActingAbility);
    constexpr uint32_t kRunState = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("stagedBehaviour", &ActionManager::m_StagedBehaviour, kRunState);
    c.Field("stagedAbility", &ActionManager::m_StagedAbility, kRunState);
    c.Field("stagedUser", &ActionManager::m_StagedUser, kRunState);
    c.Field("isActing", &ActionManager::m_IsActing);
    c.Field("isSustaining", &ActionManager::m_IsSustaining);
    c.Field("inputEnabled", &ActionManager::m_InputEnabled);
    c.Field("actionCounter", &ActionManager::m_ActionCounter);
    c.Field("remoteCharging", &ActionManager::m_RemoteCharging);
    c.Field("remoteChargeDone", &ActionManager::m_RemoteChargeDone);
    c.Field("actionCount", &ActionManager::m_ActionCount);
    c.Field("speedModifier", &ActionManager::m_SpeedModifier);
    c.Field("fillSpeedMultiplier", &ActionManager::m_FillSpeedMultiplier);
    c.Field("diminishingMultiplier", &ActionManager::m_DiminishingMultiplier);
    c.Field("meterCap", &ActionManager::m_MeterCap);
    c.Field("sustainBar", &ActionManager::m_SustainBar);
    c.Field("sustainedAbility", &ActionManager::m_SustainedAbility);
    c.Field("sustainPhases", &ActionManager::m_SustainPhases);
    c.Field("sustainBehaviour", &ActionManager::m_SustainBehaviour);
    c.Field("phase", &ActionManager::m_Phase);
    c.Field("interrupt", &ActionManager::m_Interrupt);
    c.Field("interruptSource", &ActionManager::m_InterruptSource);
    c.Field("sustainRoster", &ActionManager::m_SustainRoster);
    c.Field("sustainDrainRate", &ActionManager::m_SustainDrainRate);
    c.Field("tickTimer", &ActionManager::m_TickTimer);
    c.Field("phaseTimer", &ActionManager::m_PhaseTimer);
    c.Field("phaseIndex", &ActionManager::m_PhaseIndex);
    c.Method("ctor", &ActionManager::ctor);
    c.Method("Disable", &ActionManager::Disable);
    c.Method("Enable", &ActionManager::Enable);
    c.Method("Update", &ActionManager::Update);
    c.Method("OnEnable", &ActionManager::OnEnable);
    c.Method("RefreshMarkers", &ActionManager::RefreshMarkers);
    c.Method("OnDisable", &ActionManager::OnDisable);
    c.Method("OnDestroy", &ActionManager::OnDestroy);
    c.Method("OnFigureCue", &ActionManager::OnFigureCue);
    c.Method("OnMarkerTapped", &ActionManager::OnMarkerTapped);
    c.Method("UseAbility", &ActionManager::UseAbility);
    c.Method("FindMarker", &ActionManager::FindMarker);
    c.Method("FindMarkerById", &ActionManager::FindMarkerById);
    c.Method("ReadyMarkers", &ActionManager::ReadyMarkers);
    c.Method("TrySpawnDrop", &ActionManager::TrySpawnDrop);
    c.Method("SetMeterFraction", &ActionManager::SetMeterFraction);
    c.Method("get_MeterFraction", &ActionManager::MeterFraction);
    c.Method("set_FillSpeedMultiplier", &ActionManager::set_FillSpeedMultiplier);
    c.Method("set_MeterCap", &ActionManager::set_MeterCap);
    c.Method("OnAbilityExecuted", &ActionManager::OnAbilityExecuted);
    c.Method("MarkRemoteCharging", &ActionManager::MarkRemoteCharging);
    c.Method("MarkRemoteChargeDone", &ActionManager::MarkRemoteChargeDone);
    c.Method("ResetUseCount", &ActionManager::ResetUseCount);
    c.Method("SustainTick", &ActionManager::SustainTick);
    c.Method("NextSustainPhase", &ActionManager::NextSustainPhase);
    c.Method("EndSustain", &ActionManager::EndSustain);
    c.Method("OnInterrupted", &ActionManager::OnInterrupted);
    c.Method("RefreshMarkerStates", &ActionManager::RefreshMarkerStates);
    c.Method("get_IsDisabled", &ActionManager::IsDisabled);
    c.Method("GetUseCount", &ActionManager::GetUseCount);
}
