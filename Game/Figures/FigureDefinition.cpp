#include "Game/Figures/FigureDefinition.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Figures
{
using ScriptRuntime::Ref;

void FigureDefinition::ctor()
{
    SortedAbilityCache = ScriptRuntime::New<EntryList>();
    Id = -1;
    Name = System::String::Empty();
    DisplayNameKey = System::String::Empty();
    BaseHealth = 20;
    BaseStrength = 5;
    BaseSpeed = 5;
    StatMaxHealth = 50;
    StatMaxStrength = 20;
    StatMaxSpeed = 50;
    StatMaxCritical = 30;
    StatMaxDodge = 30;
    BattleValue = 1;
    Abilities = ScriptRuntime::New<EntryList>();
    IconSpriteName = System::String::Empty();
    IconSpriteId = -1;
    BattlePrefabName = System::String::Empty();
    Skins = ScriptRuntime::New<SkinList>();
    Variants = ScriptRuntime::New<VariantList>();
    Unlockables = ScriptRuntime::New<UnlockableList>();
    Tags = ScriptRuntime::New<TagList>();
}

bool FigureDefinition::HasTag(const std::string& tag) const
{
    if (Tags.Get() == nullptr)
        return false;
    for (const ScriptRuntime::Ref<System::String>& each : *Tags.Get())
        if (each.Get() != nullptr && each->ToUtf8() == tag)
            return true;
    return false;
}

int32_t FigureDefinition::GetBaseStat(int32_t type) const
{
    switch (type)
    {
    case kStatHealth:
        return BaseHealth;
    case kStatStrength:
        return BaseStrength;
    case kStatSpeed:
        return BaseSpeed;
    case kStatDodge:
        return BaseDodge;
    default:
        return BaseCritical;
    }
}

int32_t FigureDefinition::GetStatMax(int32_t type) const
{
    switch (type)
    {
    case kStatHealth:
        return StatMaxHealth;
    case kStatStrength:
        return StatMaxStrength;
    case kStatSpeed:
        return StatMaxSpeed;
    case kStatDodge:
        return StatMaxDodge;
    default:
        return StatMaxCritical;
    }
}

int32_t FigureDefinition::GetStatBonus(int32_t type) const
{
    switch (type)
    {
    case kStatHealth:
        return StatBonusHealth;
    case kStatStrength:
        return StatBonusStrength;
    case kStatSpeed:
        return StatBonusSpeed;
    case kStatDodge:
        return StatBonusDodge;
    default:
        return StatBonusCritical;
    }
}

Ref<FigureDefinition::EntryList> FigureDefinition::AbilityEntries()
{
    if (SortedAbilityCache.Get() == nullptr)
        SortedAbilityCache = ScriptRuntime::New<EntryList>();
    SortAbilityEntries(*SortedAbilityCache.Get(), Abilities.Get());
    return SortedAbilityCache;
}

Ref<SkinEntry> FigureDefinition::FindAbilityByIndex(int32_t id) const
{
    for (Ref<SkinEntry>& skin : *Skins.Get())
        if (skin != nullptr && skin->Id == id)
            return skin;
    return nullptr;
}

Ref<FigureVariant> FigureDefinition::FindVariant(Ref<System::String> key) const
{
    for (Ref<FigureVariant>& variant : *Variants.Get())
    {
        if (variant == nullptr)
            continue;
        const System::String* own = variant->m_Key.Get();
        if (own == key.Get() || (own != nullptr && key.Get() != nullptr && own->View() == key->View()))
            return variant;
    }
    return nullptr;
}
} // namespace Game::Figures

NUVRO_SCRIPT_CLASS(Game::Figures::FigureDefinition, NuvroEngine::ScriptableObject, "Game.Figures.dll", "Game.Figures", "FigureDefinition")
{
    using Game::Figures::FigureDefinition;
    c.Field("SortedAbilityCache", &FigureDefinition::SortedAbilityCache);
    c.Field("Id", &FigureDefinition::Id);
    c.Field("Name", &FigureDefinition::Name);
    c.Field("DisplayNameKey", &FigureDefinition::DisplayNameKey);
    c.Field("Element", &FigureDefinition::Element);
    c.Field("BaseHealth", &FigureDefinition::BaseHealth);
    c.Field("BaseStrength", &FigureDefinition::BaseStrength);
    c.Field("BaseCritical", &FigureDefinition::BaseCritical);
    c.Field("BaseDodge", &FigureDefinition::BaseDodge);
    c.Field("StatMaxHealth", &FigureDefinition::StatMaxHealth);
    c.Field("StatMaxStrength", &FigureDefinition::StatMaxStrength);
    c.Field("StatMaxSpeed", &FigureDefinition::StatMaxSpeed);
    c.Field("StatMaxCritical", &FigureDefinition::StatMaxCritical);
    c.Field("StatMaxDodge", &FigureDefinition::StatMaxDodge);
    c.Field("StatBonusHealth", &FigureDefinition::StatBonusHealth);
    c.Field("StatBonusStrength", &FigureDefinition::StatBonusStrength);
    c.Field("StatBonusSpeed", &FigureDefinition::StatBonusSpeed);
    c.Field("StatBonusCritical", &FigureDefinition::StatBonusCritical);
    c.Field("StatBonusDodge", &FigureDefinition::StatBonusDodge);
    c.Field("BaseSpeed", &FigureDefinition::BaseSpeed);
    c.Field("Progression", &FigureDefinition::Progression);
    c.Field("BattleValue", &FigureDefinition::BattleValue);
    c.Field("Abilities", &FigureDefinition::Abilities);
    c.Field("IconSpriteName", &FigureDefinition::IconSpriteName);
    c.Field("IconSpriteId", &FigureDefinition::IconSpriteId);
    c.Field("BattlePrefabName", &FigureDefinition::BattlePrefabName);
    c.Field("Skins", &FigureDefinition::Skins);
    c.Field("Variants", &FigureDefinition::Variants);
    c.Field("CountsForCollection", &FigureDefinition::CountsForCollection);
    c.Field("Excluded", &FigureDefinition::Excluded);
    c.Field("Unlockables", &FigureDefinition::Unlockables);
    c.Field("Tags", &FigureDefinition::Tags);
    c.Method("get_CountsForCollection", &FigureDefinition::get_CountsForCollection);
    c.Method("get_Excluded", &FigureDefinition::get_Excluded);
    c.Method("get_Unlockables", &FigureDefinition::get_Unlockables);
    c.Method("ctor", &FigureDefinition::ctor);
    c.Method("get_ObjectA", &FigureDefinition::ObjectA);
    c.Method("get_ObjectB", &FigureDefinition::ObjectB);
    c.Method("get_ValueA", &FigureDefinition::ValueA);
    c.Method("get_SpriteId", &FigureDefinition::SpriteId);
    c.Method("GetBaseStat", &FigureDefinition::GetBaseStat);
    c.Method("GetStatMax", &FigureDefinition::GetStatMax);
    c.Method("GetStatBonus", &FigureDefinition::GetStatBonus);
    c.Method("get_AbilityEntries", &FigureDefinition::AbilityEntries);
    c.Method("get_SkinOptions", &FigureDefinition::SkinOptions);
    c.Method("FindAbilityByIndex", &FigureDefinition::FindAbilityByIndex);
    c.Method("FindVariant", &FigureDefinition::FindVariant);
}
