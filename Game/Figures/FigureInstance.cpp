#include "Game/Figures/FigureInstance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "Game/Abilities/Status/StatusEffectHolders.h"
#include "Game/Figures/DamageInfo.h"
#include "Game/Figures/HealInfo.h"
#include "Game/Figures/HitArgs.h"
#include "Game/Figures/FigureSetupBonus.h"
#include "Game/Figures/PlayerDataSources.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Figures
{
using ScriptRuntime::Ref;

void FigureInstance::SetDefaults()
{
    Stats = ScriptRuntime::NewArray<int32_t>(kStatTypeCount);
    Statuses = ScriptRuntime::New<System::Collections::Generic::List<ScriptRuntime::Ref<Game::Abilities::StatusEffect>>>();
    StatBonus = ScriptRuntime::NewArray<int32_t>(kStatTypeCount);
    StatScale = ScriptRuntime::NewArray<float>(kStatTypeCount);
    for (float& scale : *StatScale.Get())
        scale = 1.0f;
    ModifierBonus = ScriptRuntime::NewArray<int32_t>(kStatTypeCount);
    ModifierScale = ScriptRuntime::NewArray<float>(kStatTypeCount);
    for (float& scale : *ModifierScale.Get())
        scale = 1.0f;
    CurrentHealth = 0;
    HealthExtra = 0;
    StrengthExtra = 0;
    BattlePowerMultiplier = 1.0f;
    BattleBonus = 0;
    BattleAmountMultiplier = 1.0f;
    BattleDamageMultiplier = 1.0f;
    CurrentAbilities = ScriptRuntime::New<AbilityList>();
}

void FigureInstance::ctor(int32_t uid)
{
    SetDefaults();
    Uid = uid;
}

void FigureInstance::ctor(int32_t uid, Ref<FigureDefinition> definition)
{
    SetDefaults();
    Uid = uid;
    Definition = std::move(definition);
    Progression = Definition->Progression;
    Level = 1;
    Ref<LevelEntry> first = Progression != nullptr ? Progression->GetLevel(1) : nullptr;
    Xp = first != nullptr ? first->MinXp : 0;
    for (int32_t type = 0; type < kStatTypeCount; ++type)
        (*Stats.Get())[type] = Definition->GetBaseStat(type);
    CurrentHealth = ComputeTotal();
}

void FigureInstance::AddStatusEffect(ScriptRuntime::Ref<Game::Abilities::StatusEffect> effect)
{
    effect->add_Ended(Game::Abilities::StatusEffect::EndedHandler(this, &FigureInstance::RemoveStatusEffect));
    Statuses->Add(effect);
    RaiseEvent(m_StatusEffectAdded, effect);
    NotifyChanged();
}

void FigureInstance::RemoveStatusEffect(ScriptRuntime::Ref<Game::Abilities::StatusEffect> effect)
{
    effect->remove_Ended(Game::Abilities::StatusEffect::EndedHandler(this, &FigureInstance::RemoveStatusEffect));
    Statuses->Remove(effect);
    RaiseEvent(m_StatusEffectRemoved, effect);
    NotifyChanged();
}

void FigureInstance::EndEffectsOfPolarity(int32_t polarity, bool onlyRemovable)
{
    Game::Abilities::StatusHolders::EndEffectsOfPolarity(Statuses, polarity, onlyRemovable);
}

void FigureInstance::EndStatusEffectsOfKind(int32_t kind)
{
    Game::Abilities::StatusHolders::EndEffectsOfPolarity(Statuses, kind, false);
    NotifyChanged();
}

void FigureInstance::EndAllStatusEffects()
{
    Game::Abilities::StatusHolders::EndAllEffects(Statuses);
    NotifyChanged();
}

bool FigureInstance::HasStatusEffectOfKind(int32_t kind) const
{
    for (const Ref<Game::Abilities::StatusEffect>& effect : *Statuses.Get())
        if (effect->Polarity() == kind)
            return true;
    return false;
}

bool FigureInstance::AnyEffectNeedsAltFraming() const
{
    return Game::Abilities::StatusHolders::AnyNeedsAltFraming(Statuses);
}

void FigureInstance::NotifyChanged()
{
    RaiseEvent(m_Changed);
    RaiseEvent(m_FigureChanged, Ref<FigureInstance>(this));
}

float FigureInstance::HealthRatio() const
{
    const int32_t maximum = ComputeTotal();
    if (maximum == 0)
        return 0.0f;
    return static_cast<float>(CurrentHealth) / static_cast<float>(maximum);
}

void FigureInstance::SetHealth(int32_t value)
{
    if (value == CurrentHealth)
        return;
    const int32_t before = CurrentHealth;
    if (PlayerDataSources::Current().CapsHealth())
        CurrentHealth = std::clamp(value, 0, std::max(0, ComputeTotal()));
    else
        CurrentHealth = std::max(value, 0);
    NotifyChanged();
    if (CurrentHealth < before)
    {
        RaiseEvent(m_HealthLost);
        // Listeners of the loss may have changed the health again.
        if (CurrentHealth <= 0)
        {
            EndAllStatusEffects();
            RaiseEvent(m_Defeated);
            RaiseEvent(m_FigureDefeated, Ref<FigureInstance>(this));
        }
    }
    else if (CurrentHealth > before)
    {
        RaiseEvent(m_HealthGained);
    }
}

void FigureInstance::TakeDamage(Ref<Game::Battle::DamageInfo> info)
{
    const Ref<FigureInstance> source = info->attacker;
    if (source != nullptr)
        RaiseEvent(source->m_DamageDealing, info);
    RaiseEvent(m_DamageIncoming, info);
    if (info->dodged)
    {
        RaiseEvent(m_DamageDodged, info);
    }
    else
    {
        const int32_t total = info->Total();
        const System::String* name = Definition != nullptr ? Definition->Name.Get() : nullptr;
        NuvroEngine::Debug::Log(System::String::New(std::string(name != nullptr ? name->ToUtf8() : std::string()) + " takes " + std::to_string(total) +
                                                    " damage"));
        // Worked out wide: a large hit on low health must not wrap to a gain.
        const int64_t remaining = static_cast<int64_t>(CurrentHealth) - total;
        SetHealth(static_cast<int32_t>(std::clamp<int64_t>(remaining, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())));
        if (total > 0)
            RaiseHit(ScriptRuntime::New<HitArgs>(true, true));
    }
    RaiseEvent(m_DamageTaken, info);
    if (source != nullptr)
        RaiseEvent(source->m_DamageDealt, info);
}

void FigureInstance::Heal(Ref<Game::AbilityEffects::HealInfo> info)
{
    const Ref<FigureInstance> healer = info->Source;
    if (healer != nullptr)
        RaiseEvent(healer->m_HealGiving, info);
    RaiseEvent(m_HealIncoming, info);
    const int64_t healed = static_cast<int64_t>(CurrentHealth) + info->Amount;
    SetHealth(static_cast<int32_t>(std::clamp<int64_t>(healed, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())));
    RaiseEvent(m_Healed, info);
    if (healer != nullptr)
        RaiseEvent(healer->m_HealGiven, info);
}

void FigureInstance::RaiseHit(Ref<HitArgs> args)
{
    RaiseEvent(m_Hit, args);
    RaiseEvent(m_HitLate, args);
}

void FigureInstance::SetValueB(int32_t paintId)
{
    if (PaintId == paintId)
        return;
    PaintId = paintId;
    NotifyChanged();
}

void FigureInstance::SetIsFavourite(bool value)
{
    if (Favourite == value)
        return;
    Favourite = value;
    NotifyChanged();
}

void FigureInstance::SetToggleFlag(bool value)
{
    if (Flagged == value)
        return;
    Flagged = value;
    NotifyChanged();
}

void FigureInstance::SetIsSeen(bool value)
{
    if (Seen == value)
        return;
    Seen = value;
    NotifyChanged();
}

bool FigureInstance::IsMaxLevel() const
{
    const int32_t count = Progression != nullptr ? Progression->Count() : 0;
    return Level >= count;
}

float FigureInstance::GetLevelProgress() const
{
    Ref<LevelEntry> entry = Progression != nullptr ? Progression->GetLevel(Level) : nullptr;
    if (entry == nullptr)
        return 0.0f;
    const int32_t span = entry->MaxXp - entry->MinXp;
    if (span <= 0)
        return 1.0f;
    const float progress = static_cast<float>(Xp - entry->MinXp) / static_cast<float>(span);
    return std::clamp(progress, 0.0f, 1.0f);
}

int32_t FigureInstance::GetRolledStat(int32_t type) const
{
    const int32_t index = type >= 0 && type <= kStatCritical ? type : kStatDodge;
    return (*Stats.Get())[index];
}

int32_t FigureInstance::GetShownStat(int32_t type) const
{
    return GetDefinitionStatBonus(type) + GetRolledStat(type);
}

int32_t FigureInstance::GetFlatBonus(int32_t type) const
{
    return (*StatBonus.Get())[type >= 0 && type <= kStatCritical ? type : kStatDodge];
}

int32_t FigureInstance::SetupBonus(int32_t type) const
{
    const FigureSetupBonus* setup = FigureSetupBonus::Installed();
    return setup != nullptr ? setup->BonusFor(*this, type) : 0;
}

int32_t FigureInstance::ComputeDamage(int32_t power) const
{
    const PlayerDataSources::DamageRange range = PlayerDataSources::Current().AbilityDamageRange();
    const float share = std::clamp(static_cast<float>(power) / 100.0f, 0.0f, 1.0f);
    const float point = range.Min + (range.Max - range.Min) * share;
    // The top of the range is never reached: the point stays one below it.
    const float multiplier = std::min(range.Max - 1.0f, std::floor(point));
    const float strength = static_cast<float>(GetRolledStat(kStatStrength) + SetupBonus(kStatStrength));
    const float scaled = std::floor(std::max(0.0f, (*StatScale.Get())[kStatStrength]) * std::floor(multiplier * strength));
    // Compared, not converted, first: a NaN product gives nothing, a huge one stops at
    // the integer range.
    const int64_t product = scaled > 0.0f ? static_cast<int64_t>(std::min(scaled, 2147483520.0f)) : 0;
    const int64_t damage = static_cast<int64_t>((*StatBonus.Get())[kStatStrength]) + product + StrengthExtra;
    return static_cast<int32_t>(std::clamp<int64_t>(damage, 0, std::numeric_limits<int32_t>::max()));
}

int32_t FigureInstance::GetDefinitionStatBonus(int32_t type) const
{
    return Definition->GetStatBonus(type);
}

int32_t FigureInstance::GetStatAtLevel(int32_t type) const
{
    switch (type)
    {
    case kStatHealth:
        return ComputeTotal();
    case kStatStrength:
        return ComputeStat1();
    case kStatSpeed:
        return StatTotal(kStatSpeed);
    case kStatCritical:
        return ComputeStat3();
    default:
        return ComputeStat4();
    }
}

bool FigureInstance::AddAbilityCheck(Ref<FigureInstance> figure, Ref<Game::Abilities::AbilityDefinition> ability, Ref<Game::Abilities::AbilityCatalog> catalog)
{
    using Game::Abilities::AbilityDefinition;
    if (ability->Kind() == AbilityDefinition::kDamageKind && ability->SecondNumberKind() == kLinkedAbilityKind)
    {
        const int32_t linkedId = ability->StatusId();
        ability = catalog->GetAbility(linkedId);
        if (ability == nullptr)
        {
            NuvroEngine::Debug::LogError(System::String::New(std::string(kMissingLinkedAbilityError) + std::to_string(linkedId)));
            return false;
        }
    }
    const int32_t index = figure->CurrentAbilities->IndexOf(ability);
    return index >= 0 && index < figure->UnlockedAbilityCount;
}

void FigureInstance::ApplyModifier(Ref<StatChange> modifier)
{
    RaiseEvent(m_ModifierApplying, modifier);
    const int32_t type = modifier->StatType;
    if (type >= kStatStrength && type <= kStatDodge)
    {
        bool changed;
        if (modifier->IsInteger())
        {
            (*ModifierBonus.Get())[type] += modifier->IntAmount();
            changed = modifier->IntAmount() != 0;
        }
        else
        {
            float& scale = (*ModifierScale.Get())[type];
            const float before = scale;
            scale += modifier->FloatAmount();
            changed = scale != before;
            if (type == kStatCritical)
                NuvroEngine::Debug::Log(System::String::New("Critical modifier " + std::to_string(modifier->FloatAmount()) + ", scale now " +
                                                            std::to_string(scale)));
        }
        if (changed)
            NotifyChanged();
    }
    RaiseEvent(m_ModifierApplied, modifier);
}
} // namespace Game::Figures

namespace
{
void TraverseFigureInstance(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* figure = static_cast<Game::Figures::FigureInstance*>(object);
    figure->m_Changed.VisitReferences(visitor);
    figure->m_FigureChanged.VisitReferences(visitor);
    figure->m_Defeated.VisitReferences(visitor);
    figure->m_FigureDefeated.VisitReferences(visitor);
    figure->m_TurnStarted.VisitReferences(visitor);
    figure->m_DamageIncoming.VisitReferences(visitor);
    figure->m_DamageTaken.VisitReferences(visitor);
    figure->m_DamageDealing.VisitReferences(visitor);
    figure->m_DamageDealt.VisitReferences(visitor);
    figure->m_HealthLost.VisitReferences(visitor);
    figure->m_HealIncoming.VisitReferences(visitor);
    figure->m_Healed.VisitReferences(visitor);
    figure->m_HealGiving.VisitReferences(visitor);
    figure->m_HealGiven.VisitReferences(visitor);
    figure->m_HealthGained.VisitReferences(visitor);
    figure->m_ModifierApplying.VisitReferences(visitor);
    figure->m_ModifierApplied.VisitReferences(visitor);
    figure->m_DamageDodged.VisitReferences(visitor);
    figure->m_Hit.VisitReferences(visitor);
    figure->m_HitLate.VisitReferences(visitor);
    figure->m_StatusEffectAdded.VisitReferences(visitor);
    figure->m_StatusEffectRemoved.VisitReferences(visitor);
    figure->m_AbilitiesChanged.VisitReferences(visitor);
    figure->m_XpChanged.VisitReferences(visitor);
    figure->m_LevelChanged.VisitReferences(visitor);
    figure->m_HeldItemChanged.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Figures::FigureInstance, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "FigureInstance")
{
    using Game::Figures::FigureInstance;
    c.Traverse(&TraverseFigureInstance);
    c.Field("Uid", &FigureInstance::Uid);
    c.Field("Level", &FigureInstance::Level);
    c.Field("Xp", &FigureInstance::Xp);
    c.Field("PaintId", &FigureInstance::PaintId);
    c.Field("Definition", &FigureInstance::Definition);
    c.Field("Progression", &FigureInstance::Progression);
    c.Field("Stats", &FigureInstance::Stats);
    c.Field("StatBonus", &FigureInstance::StatBonus);
    c.Field("StatScale", &FigureInstance::StatScale);
    c.Field("ModifierBonus", &FigureInstance::ModifierBonus);
    c.Field("ModifierScale", &FigureInstance::ModifierScale);
    c.Field("Favourite", &FigureInstance::Favourite);
    c.Field("Seen", &FigureInstance::Seen);
    c.Field("CurrentHealth", &FigureInstance::CurrentHealth);
    c.Field("BattlePowerMultiplier", &FigureInstance::BattlePowerMultiplier);
    c.Field("BattleBonus", &FigureInstance::BattleBonus);
    c.Field("BattleAmountMultiplier", &FigureInstance::BattleAmountMultiplier);
    c.Field("BattleDamageMultiplier", &FigureInstance::BattleDamageMultiplier);
    c.Field("Abilities", &FigureInstance::CurrentAbilities);
    c.Field("HeldItem", &FigureInstance::HeldItem);
    c.Field("UnlockedAbilityCount", &FigureInstance::UnlockedAbilityCount);
    c.Method("get_Value", &FigureInstance::Value);
    c.Method("get_ValueA", &FigureInstance::ValueA);
    c.Method("get_ValueB", &FigureInstance::ValueB);
    c.Method("set_ValueB", &FigureInstance::SetValueB);
    c.Method("get_IsFavourite", &FigureInstance::IsFavourite);
    c.Method("set_IsFavourite", &FigureInstance::SetIsFavourite);
    c.Method("get_IsSeen", &FigureInstance::IsSeen);
    c.Method("set_IsSeen", &FigureInstance::SetIsSeen);
    c.Method("get_ToggleFlag", &FigureInstance::ToggleFlag);
    c.Method("set_ToggleFlag", &FigureInstance::SetToggleFlag);
    c.Method("get_LevelTable", &FigureInstance::LevelTable);
    c.Method("IsMaxLevel", &FigureInstance::IsMaxLevel);
    c.Method("GetLevelProgress", &FigureInstance::GetLevelProgress);
    c.Method("GetRolledStat", &FigureInstance::GetRolledStat);
    c.Method("GetDefinitionStatBonus", &FigureInstance::GetDefinitionStatBonus);
    c.Method("GetStatAtLevel", &FigureInstance::GetStatAtLevel);
    c.Method("ComputeTotal", &FigureInstance::ComputeTotal);
    c.Method("ComputeStat1", &FigureInstance::ComputeStat1);
    c.Method("ComputeStat3", &FigureInstance::ComputeStat3);
    c.Method("ComputeStat4", &FigureInstance::ComputeStat4);
    c.Method("ApplyStatChange", &FigureInstance::ApplyStatChange);
    c.Method("ApplyModifier", &FigureInstance::ApplyModifier);
    c.Method("SetHealth", &FigureInstance::SetHealth);
    c.Method("TakeDamage", &FigureInstance::TakeDamage);
    c.Method("Heal", &FigureInstance::Heal);
    c.Method("RaiseHit", &FigureInstance::RaiseHit);
    c.Method("RaiseTurnStarted", &FigureInstance::RaiseTurnStarted);
    c.Method("get_IsDefeated", &FigureInstance::IsDefeated);
    c.Method("get_IsAlive", &FigureInstance::IsAlive);
    c.Method("get_HealthRatio", &FigureInstance::HealthRatio);
    c.Method("get_MaxHealth", &FigureInstance::MaxHealth);
    c.Method("get_StrengthTotal", &FigureInstance::StrengthTotal);
    c.Method("get_SpeedTotal", &FigureInstance::SpeedTotal);
    c.Method("get_CriticalTotal", &FigureInstance::CriticalTotal);
    c.Method("get_DodgeTotal", &FigureInstance::DodgeTotal);
    c.Method("GetStatTotal", &FigureInstance::GetStatTotal);
    c.Method("GetStat", &FigureInstance::GetStat);
    c.Method("GetShownStat", &FigureInstance::GetShownStat);
    c.Method("GetFlatBonus", &FigureInstance::GetFlatBonus);
    c.Method("SetupBonus", &FigureInstance::SetupBonus);
    c.Method("ComputeDamage", &FigureInstance::ComputeDamage);
    c.Method("PowerAt", &FigureInstance::PowerAt);
    c.Method("get_PowerMultiplier", &FigureInstance::PowerMultiplier);
    c.Method("get_BonusAmount", &FigureInstance::BonusAmount);
    c.Method("get_AmountMultiplier", &FigureInstance::AmountMultiplier);
    c.Method("get_BaseStat", &FigureInstance::BaseStat);
    c.Method("get_Health", &FigureInstance::Health);
    c.Method("get_Abilities", &FigureInstance::Abilities);
    c.Method("get_EquippedItem", &FigureInstance::EquippedItem);
    c.Method("NotifyChanged", &FigureInstance::NotifyChanged);
    c.Field("Statuses", &FigureInstance::Statuses);
}
