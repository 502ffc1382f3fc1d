/*
 * Gives a new figure definition its defaults, answers look-ups over its stats, tags, abilities,
 * paints and variants, and registers the class with the script runtime. ctor has to run first,
 * because the paint and variant look-ups go straight into the lists it creates. Those look-ups
 * walk the lists afresh, so a change to an asset shows at the next call. GetSortedAbilities is the
 * look-up that writes: it refills SortedAbilityCache from Abilities. PickRandomPaint uses the
 * engine's shared random generator, so its answer depends on the seed and on earlier draws.
 */
#include "Game/Figures/FigureDefinition.h"

#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::Figures
{
using ScriptRuntime::Ref;

// Assigns only what differs from zero. BaseCritical, BaseDodge, the stat bonuses, InBlindBoxPool
// and IsExclusive are left alone and are expected to read 0 or false on a new asset, so a new
// field needs a line here only when its default is something else.
void FigureDefinition::ctor()
{
    SortedAbilityCache = ScriptRuntime::New<EntryList>();
    // With -1 an asset that has not been filled in does not answer to id 0.
    Id = -1;
    // Text fields start as the empty string, not null, so a reader can take the length without
    // testing the reference first.
    Name = System::String::Empty();
    DisplayNameKey = System::String::Empty();
    BaseHealth = 20;
    BaseStrength = 5;
    BaseSpeed = 5;
    // The caps are only stored and reported through GetStatMax; no look-up here clamps a base stat
    // to them.
    StatMaxHealth = 50;
    StatMaxStrength = 20;
    StatMaxSpeed = 50;
    StatMaxCritical = 30;
    StatMaxDodge = 30;
    IsEnabled = true;
    TextA = System::String::Empty();
    TextB = System::String::Empty();
    TextC = System::String::Empty();
    TextD = System::String::Empty();
    Tags = ScriptRuntime::New<TagList>();
    BattleValue = 1;
    TeamCost = 5;
    Abilities = ScriptRuntime::New<EntryList>();
    IconSpriteName = System::String::Empty();
    IconSpriteId = -1;
    InfoKey = System::String::Empty();
    Poses = ScriptRuntime::New<PoseList>();
    // GetPose indexes this list directly, so entries 0 to 7 must exist from the start. Each pass
    // adds its own object; one shared placement would make an edit to one pose show in all eight.
    for (int32_t i = 0; i < kPoseCount; ++i)
        Poses->Add(ScriptRuntime::New<FigurePlacement>());
    BattlePrefabName = System::String::Empty();
    AltBattlePrefabName = System::String::Empty();
    DisplayPrefabName = System::String::Empty();
    SpareText = System::String::Empty();
    // Scale is a factor, so its neutral value is one; left at zero it would shrink the model to
    // nothing. Position and rotation are neutral at zero and need no line.
    DisplayScale = NuvroEngine::Vector3{1.0f, 1.0f, 1.0f};
    // Fifteen entries cover levels 1 to 15: level 1 reads index 0 and level 15 reads index 14.
    LevelValuesA = ScriptRuntime::NewArray<int32_t>(kLevelValueCount);
    LevelValuesB = ScriptRuntime::NewArray<int32_t>(kLevelValueCount);
    CardColor = NuvroEngine::Color::white();
    NameTextColor = NuvroEngine::Color::white();
    NameOutlineColor = NuvroEngine::Color::black();
    SoundName = System::String::Empty();
    Variants = ScriptRuntime::New<VariantList>();
    Skins = ScriptRuntime::New<SkinList>();
    Unlockables = ScriptRuntime::New<UnlockableList>();
}

// Walks the tags until the first match, converting each one to UTF-8 to compare it with the native
// string. The comparison is exact, so case matters.
bool FigureDefinition::HasTag(const std::string& tag) const
{
    // A definition without a tag list simply has no tags.
    if (Tags.Get() == nullptr)
        return false;
    for (const ScriptRuntime::Ref<System::String>& each : *Tags.Get())
        if (each.Get() != nullptr && each->ToUtf8() == tag)
            return true;
    return false;
}

// Types 0, 1, 2 and 4 have their own cases. On a new asset type 0 gives 20, while type 3 falls to
// the default and gives BaseCritical, 0.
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
    // Critical has no case of its own, so an unknown type is answered with it too and raises no
    // error. A new stat type therefore needs a case in all three stat look-ups.
    default:
        return BaseCritical;
    }
}

// Must map types the same way as GetBaseStat, or a stat would be paired with another stat's cap.
// For a new asset type 1 gives base 5 with cap 20.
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

// GetStatDisplayBase forwards here, so a change to this mapping reaches both names.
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

// Returns a reference to the member, so callers share one list object and a later call changes
// what an earlier caller still holds. Copy the entries if they must outlast the next call.
const Ref<FigureDefinition::EntryList>& FigureDefinition::GetSortedAbilities()
{
    // The cache can be recreated at will because its content comes from Abilities alone.
    if (SortedAbilityCache.Get() == nullptr)
        SortedAbilityCache = ScriptRuntime::New<EntryList>();
    // Abilities is passed as the source and the cache as the target, so the authored order of the
    // entries is kept apart from the sorted one.
    SortAbilityEntries(*SortedAbilityCache.Get(), Abilities.Get());
    return SortedAbilityCache;
}

// With duplicate ids the paint earlier in the list wins. An empty list gives null, so callers have
// to test the result.
Ref<FigurePaint> FigureDefinition::FindPaint(int32_t paintId) const
{
    // The const of the method covers the reference, not the list behind it, so the caller receives
    // the asset's own paint object and its edits are seen by other holders.
    for (Ref<FigurePaint>& skin : *Skins.Get())
        if (skin != nullptr && skin->PaintId == paintId)
            return skin;
    return nullptr;
}

// Filters first and draws once, so the cost in random numbers is a single draw however many paints
// are turned down.
Ref<FigurePaint> FigureDefinition::PickRandomPaint(bool onlySpecial) const
{
    // Holds positions in Skins, not paint ids. With paints 1 to 6 in order and 2 and 5 special,
    // the candidates are 1 and 4; drawing 1 picks position 4, which is paint 5.
    std::vector<int32_t> candidates;
    for (int32_t i = 0; i < Skins->Count(); ++i)
    {
        const Ref<FigurePaint>& paint = (*Skins.Get())[i];
        // Null entries are dropped here, so a null result can only mean that no paint qualified. A
        // paint listed twice enters twice and has two chances.
        if (paint != nullptr && (!onlySpecial || paint->IsSpecial))
            candidates.push_back(i);
    }
    // No candidate, no draw: the random stream stays where it was.
    if (candidates.empty())
        return nullptr;
    // The drawn number indexes candidates directly, so the upper bound has to be exclusive: two
    // candidates give 0 or 1.
    const int32_t drawn = NuvroEngine::Random::Range(0, static_cast<int32_t>(candidates.size()));
    return (*Skins.Get())[candidates[static_cast<size_t>(drawn)]];
}

// Returns the first variant with an equal key, so a duplicate key further down the list is never
// reached.
Ref<FigureVariant> FigureDefinition::FindVariant(Ref<System::String> key) const
{
    for (Ref<FigureVariant>& variant : *Variants.Get())
    {
        if (variant == nullptr)
            continue;
        const System::String* own = variant->m_Key.Get();
        // The pointer comparison settles the same string object quickly and also lets a null key
        // match a variant that has no key. Text is compared only when both sides are present,
        // which keeps View off a null reference.
        if (own == key.Get() || (own != nullptr && key.Get() != nullptr && own->View() == key->View()))
            return variant;
    }
    return nullptr;
}
} // namespace Game::Figures

// Ties script-side names to the C++ members. The quoted names are looked up as text, so renaming a
// C++ member must leave its string unchanged.
NUVRO_SCRIPT_CLASS(Game::Figures::FigureDefinition, NuvroEngine::ScriptableObject, "Game.Figures.dll", "Game.Figures", "FigureDefinition")
{
    using Game::Figures::FigureDefinition;
    c.Field("SortedAbilityCache", &FigureDefinition::SortedAbilityCache);
    c.Field("Id", &FigureDefinition::Id);
    c.Field("Name", &FigureDefinition::Name);
    c.Field("DisplayNameKey", &FigureDefinition::DisplayNameKey);
    c.Field("Element", &FigureDefinition::Element);
    c.Field("Series", &FigureDefinition::Series);
    c.Field("ExtraId", &FigureDefinition::ExtraId);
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
    c.Field("SpareValue", &FigureDefinition::SpareValue);
    c.Field("BaseSpeed", &FigureDefinition::BaseSpeed);
    c.Field("IsEnabled", &FigureDefinition::IsEnabled);
    c.Field("InBlindBoxPool", &FigureDefinition::InBlindBoxPool);
    c.Field("IsExclusive", &FigureDefinition::IsExclusive);
    c.Field("Progression", &FigureDefinition::Progression);
    c.Field("CollectionNumber", &FigureDefinition::CollectionNumber);
    c.Field("TextA", &FigureDefinition::TextA);
    c.Field("TextB", &FigureDefinition::TextB);
    c.Field("TextC", &FigureDefinition::TextC);
    c.Field("TextD", &FigureDefinition::TextD);
    c.Field("Tags", &FigureDefinition::Tags);
    c.Field("BattleValue", &FigureDefinition::BattleValue);
    c.Field("TeamCost", &FigureDefinition::TeamCost);
    c.Field("Abilities", &FigureDefinition::Abilities);
    c.Field("IconSpriteName", &FigureDefinition::IconSpriteName);
    c.Field("IconSpriteId", &FigureDefinition::IconSpriteId);
    c.Field("InfoKey", &FigureDefinition::InfoKey);
    c.Field("InfoValue", &FigureDefinition::InfoValue);
    c.Field("Poses", &FigureDefinition::Poses);
    c.Field("BattleVectorA", &FigureDefinition::BattleVectorA);
    c.Field("BattleVectorB", &FigureDefinition::BattleVectorB);
    c.Field("BattleVectorC", &FigureDefinition::BattleVectorC);
    c.Field("BattlePrefabName", &FigureDefinition::BattlePrefabName);
    c.Field("AltBattlePrefabName", &FigureDefinition::AltBattlePrefabName);
    c.Field("DisplayPrefabName", &FigureDefinition::DisplayPrefabName);
    c.Field("SpareText", &FigureDefinition::SpareText);
    c.Field("DisplayScale", &FigureDefinition::DisplayScale);
    c.Field("DisplayPosition", &FigureDefinition::DisplayPosition);
    c.Field("DisplayRotation", &FigureDefinition::DisplayRotation);
    c.Field("LevelValuesA", &FigureDefinition::LevelValuesA);
    c.Field("LevelValuesB", &FigureDefinition::LevelValuesB);
    c.Field("CardColor", &FigureDefinition::CardColor);
    c.Field("NameTextColor", &FigureDefinition::NameTextColor);
    c.Field("NameOutlineColor", &FigureDefinition::NameOutlineColor);
    c.Field("SoundName", &FigureDefinition::SoundName);
    c.Field("Variants", &FigureDefinition::Variants);
    c.Field("FlagC", &FigureDefinition::FlagC);
    c.Field("FlagD", &FigureDefinition::FlagD);
    c.Field("BattleData", &FigureDefinition::BattleData);
    c.Field("Skins", &FigureDefinition::Skins);
    c.Field("Unlockables", &FigureDefinition::Unlockables);
    c.Field("InnerShape", &FigureDefinition::InnerShape);
    c.Field("OuterShape", &FigureDefinition::OuterShape);
    c.Field("TeamEligible", &FigureDefinition::TeamEligible);
    c.Field("FigureClass", &FigureDefinition::FigureClass);
    c.Field("TeamValue", &FigureDefinition::TeamValue);
    // Property getters are registered under their get_ names; some C++ methods lack that prefix,
    // as with get_SpriteId and SpriteId, so the two columns are not interchangeable.
    c.Method("get_Class", &FigureDefinition::get_Class);
    c.Method("get_SortOrder", &FigureDefinition::get_SortOrder);
    c.Method("get_ModelPath", &FigureDefinition::get_ModelPath);
    c.Method("get_CountsForCollection", &FigureDefinition::get_CountsForCollection);
    c.Method("get_Excluded", &FigureDefinition::get_Excluded);
    c.Method("get_Unlockables", &FigureDefinition::get_Unlockables);
    c.Method("ctor", &FigureDefinition::ctor);
    c.Method("get_ObjectA", &FigureDefinition::ObjectA);
    c.Method("get_ObjectB", &FigureDefinition::ObjectB);
    c.Method("get_ValueA", &FigureDefinition::ValueA);
    c.Method("get_FlagA", &FigureDefinition::FlagA);
    c.Method("get_FlagB", &FigureDefinition::FlagB);
    c.Method("get_TeamEligible", &FigureDefinition::get_TeamEligible);
    c.Method("get_TeamValue", &FigureDefinition::get_TeamValue);
    c.Method("get_SpriteId", &FigureDefinition::SpriteId);
    c.Method("GetBaseStat", &FigureDefinition::GetBaseStat);
    c.Method("GetStatMax", &FigureDefinition::GetStatMax);
    c.Method("GetStatBonus", &FigureDefinition::GetStatBonus);
    c.Method("get_AbilityEntries", &FigureDefinition::AbilityEntries);
    c.Method("GetSortedAbilities", &FigureDefinition::GetSortedAbilities);
    c.Method("GetStatDisplayBase", &FigureDefinition::GetStatDisplayBase);
    c.Method("get_Paints", &FigureDefinition::Paints);
    c.Method("FindPaint", &FigureDefinition::FindPaint);
    c.Method("PickRandomPaint", &FigureDefinition::PickRandomPaint);
    c.Method("get_SkinOptions", &FigureDefinition::SkinOptions);
    // This name leads to FindPaint: its argument is a paint id and its result a paint.
    c.Method("FindAbilityByIndex", &FigureDefinition::FindAbilityByIndex);
    c.Method("FindVariant", &FigureDefinition::FindVariant);
}
