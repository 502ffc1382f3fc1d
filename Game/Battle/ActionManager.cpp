#include "Game/Battle/ActionManager.h"

#include "Game/Abilities/Status/StatusEffectHolders.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Battle
{
void ActionManager::ctor()
{
    m_IsDisabled = false;
    m_ActiveStatuses = ScriptRuntime::New<StatusList>();
    m_MeterCap = 1.0f;
}

void ActionManager::RaiseMeterChanged()
{
    if (m_MeterBar != nullptr)
        m_MeterChanged.Invoke(m_MeterBar->Value() / m_MaxMeter);
}

void ActionManager::SetFigure(ScriptRuntime::Ref<BattleFigure> figure)
{
    m_Figure = std::move(figure);
    m_FigureChanged.Invoke();
}

float ActionManager::MeterFraction() const
{
    if (m_MeterBar == nullptr || !(m_MaxMeter > 0.0f))
        return 0.0f;
    const float fraction = m_MeterBar->Value() / m_MaxMeter;
    return fraction < 0.0f ? 0.0f : (fraction > 1.0f ? 1.0f : fraction);
}

void ActionManager::SetMeterFraction(float fraction)
{
    if (m_MeterBar == nullptr)
        return;
    const float value = m_MaxMeter * fraction;
    const float ceiling = m_MaxMeter * m_MeterCap;
    m_MeterBar->SetValue(value > ceiling ? ceiling : value);
    m_MeterChanged.Invoke(fraction);
}

void ActionManager::set_MeterCap(float cap)
{
    m_MeterCap = cap;
    if (m_MeterBar != nullptr && m_MeterBar->Value() > m_MaxMeter * cap)
    {
        m_MeterBar->SetValue(m_MaxMeter * cap);
        m_MeterChanged.Invoke(MeterFraction());
    }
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

void ActionManager::Disable(bool)
{
    m_IsDisabled = true;
    m_Disabled.Invoke();
}

void ActionManager::Enable()
{
    m_IsDisabled = false;
    m_Enabled.Invoke();
}

void ActionManager::RefreshMarkerStates()
{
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
    ++found->count;
    if (found->count == ability->UseLimit())
        found->count = 0;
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
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Battle::ActionManager, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "ActionManager")
{
    using Game::Battle::ActionManager;
    c.Traverse(&TraverseActionManager);
    c.Field("side", &ActionManager::m_Side);
    c.Field("isDisabled", &ActionManager::m_IsDisabled);
    c.Field("isFirstSide", &ActionManager::m_IsFirstSide);
    c.Field("activeStatuses", &ActionManager::m_ActiveStatuses);
    c.Field("meterBar", &ActionManager::m_MeterBar);
    c.Field("figure", &ActionManager::m_Figure);
    c.Field("maxMeter", &ActionManager::m_MaxMeter);
    c.Method("ctor", &ActionManager::ctor);
    c.Method("Disable", &ActionManager::Disable);
    c.Method("Enable", &ActionManager::Enable);
    c.Method("RefreshMarkerStates", &ActionManager::RefreshMarkerStates);
    c.Method("get_IsDisabled", &ActionManager::IsDisabled);
    c.Method("GetUseCount", &ActionManager::GetUseCount);
}
