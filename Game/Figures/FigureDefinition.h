#pragma once
// The configuration asset of one collectible figure: identity and names, base stats with
// their caps and shown bonuses, the level table, ability entries, the battle's placement
// poses, resources and colours, tags, paints (skin options) and variants. Data only,
// apart from the look-ups below; strings are empty, never null, and lists are never null.

#include <cstdint>
#include <string>

#include "Game/Figures/FigureRecords.h"
#include "Game/Figures/FigureVariant.h"
#include "Game/Figures/LootTable.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::Figures
{
class FigureDefinition : public NuvroEngine::ScriptableObject
{
public:
    using EntryList = System::Collections::Generic::List<ScriptRuntime::Ref<FigureAbilityEntry>>;
    using SkinList = System::Collections::Generic::List<ScriptRuntime::Ref<FigurePaint>>;
    using VariantList = System::Collections::Generic::List<ScriptRuntime::Ref<FigureVariant>>;
    using UnlockableList = System::Collections::Generic::List<ScriptRuntime::Ref<FigureUnlockable>>;
    using TagList = System::Collections::Generic::List<ScriptRuntime::Ref<System::String>>;
    using PoseList = System::Collections::Generic::List<ScriptRuntime::Ref<FigurePlacement>>;
    using IntArray = ScriptRuntime::Array<int32_t>;

    static constexpr int32_t kPoseCount = 8;
    static constexpr int32_t kLevelValueCount = 15;

    void ctor();

    // Internal plain name, and the text key of the shown name.
    ScriptRuntime::Ref<System::String> ObjectA() const { return Name; }
    ScriptRuntime::Ref<System::String> ObjectB() const { return DisplayNameKey; }
    // The figure's type, 0-6.
    int32_t ValueA() const { return Element; }
    // The first two of the figure's availability flags, which daily draws and the map
    // characters' battle options test: whether it counts for the collection, and whether
    // random picks may draw it.
    bool FlagA() const { return IsEnabled; }
    bool FlagB() const { return InBlindBoxPool; }
    // Whether the figure may join a battle team (the third availability flag).
    bool get_TeamEligible() const { return TeamEligible; }
    // What the figure adds to a battle team's value (the preparation screen shows the
    // team's average).
    int32_t get_TeamValue() const { return TeamValue; }
    int32_t SpriteId() const { return IconSpriteId; }
    // The figure's class (0-5), its place in collection lists and its display model's
    // resource path.
    int32_t get_Class() const { return FigureClass; }
    int32_t get_SortOrder() const { return CollectionNumber; }
    ScriptRuntime::Ref<System::String> get_ModelPath() const { return DisplayPrefabName; }

    // Stat look-ups by stat type; a type outside 0, 1, 2 and 4 answers the critical entry.
    int32_t GetBaseStat(int32_t type) const;
    int32_t GetStatMax(int32_t type) const;
    // The constant added to a figure's own stat value where the stat is shown.
    int32_t GetStatBonus(int32_t type) const;
    int32_t GetStatDisplayBase(int32_t type) const { return GetStatBonus(type); }

    // The ability entries by ascending power (equal powers in no particular order), in one
    // cached list rebuilt by every call.
    const ScriptRuntime::Ref<EntryList>& GetSortedAbilities();
    ScriptRuntime::Ref<EntryList> AbilityEntries() { return GetSortedAbilities(); }
    ScriptRuntime::Ref<SkinList> SkinOptions() const { return Skins; }
    ScriptRuntime::Ref<SkinList> Paints() const { return Skins; }
    // The paint (skin option) with that id, or none.
    ScriptRuntime::Ref<FigurePaint> FindPaint(int32_t paintId) const;
    ScriptRuntime::Ref<FigurePaint> FindAbilityByIndex(int32_t id) const { return FindPaint(id); }
    // One paint drawn with the engine's random generator, among the special ones only when
    // asked; none, without a draw, when no paint qualifies.
    ScriptRuntime::Ref<FigurePaint> PickRandomPaint(bool onlySpecial) const;
    // The variant whose key is the same text (ordinal), or none.
    ScriptRuntime::Ref<FigureVariant> FindVariant(ScriptRuntime::Ref<System::String> key) const;
    // Placement pose 0-7 of the battle presentation.
    const ScriptRuntime::Ref<FigurePlacement>& GetPose(int32_t index) const { return (*Poses.Get())[index]; }

    ScriptRuntime::Ref<EntryList> SortedAbilityCache;
    int32_t Id;
    ScriptRuntime::Ref<System::String> Name;
    ScriptRuntime::Ref<System::String> DisplayNameKey;
    int32_t Element;
    // The group blind boxes filter by, and an id one battle routine compares.
    int32_t Series;
    int32_t ExtraId;
    int32_t BaseHealth;
    int32_t BaseStrength;
    int32_t BaseCritical;
    int32_t BaseDodge;
    int32_t StatMaxHealth;
    int32_t StatMaxStrength;
    int32_t StatMaxSpeed;
    int32_t StatMaxCritical;
    int32_t StatMaxDodge;
    int32_t StatBonusHealth;
    int32_t StatBonusStrength;
    int32_t StatBonusSpeed;
    int32_t StatBonusCritical;
    int32_t StatBonusDodge;
    int32_t SpareValue;
    int32_t BaseSpeed;
    // Whether the figure counts for the collection; whether blind boxes and random picks
    // may draw it; whether it stays out of blind boxes and counts only once owned.
    bool IsEnabled;
    bool InBlindBoxPool;
    bool IsExclusive;
    ScriptRuntime::Ref<LootTable> Progression;
    // Lists of figures sort by it.
    int32_t CollectionNumber;
    ScriptRuntime::Ref<System::String> TextA;
    ScriptRuntime::Ref<System::String> TextB;
    ScriptRuntime::Ref<System::String> TextC;
    ScriptRuntime::Ref<System::String> TextD;
    // The value the battle looks up by this figure; a variant may replace it.
    int32_t BattleValue;
    // Summed over a team by the screens that build teams.
    int32_t TeamCost;
    ScriptRuntime::Ref<EntryList> Abilities;
    ScriptRuntime::Ref<System::String> IconSpriteName;
    int32_t IconSpriteId;
    ScriptRuntime::Ref<System::String> InfoKey;
    int32_t InfoValue;
    // The battle presentation's eight placement poses; a variant may replace 1, 2, 5 and 6.
    ScriptRuntime::Ref<PoseList> Poses;
    NuvroEngine::Vector3 BattleVectorA;
    NuvroEngine::Vector3 BattleVectorB;
    NuvroEngine::Vector3 BattleVectorC;
    ScriptRuntime::Ref<System::String> BattlePrefabName;
    // Spawned instead of the battle prefab when set.
    ScriptRuntime::Ref<System::String> AltBattlePrefabName;
    ScriptRuntime::Ref<System::String> DisplayPrefabName;
    ScriptRuntime::Ref<System::String> SpareText;
    NuvroEngine::Vector3 DisplayScale;
    NuvroEngine::Vector3 DisplayPosition;
    NuvroEngine::Vector3 DisplayRotation;
    // One value per level (entry level - 1), read by the shop screens.
    ScriptRuntime::Ref<IntArray> LevelValuesA;
    ScriptRuntime::Ref<IntArray> LevelValuesB;
    NuvroEngine::Color CardColor;
    NuvroEngine::Color NameTextColor;
    NuvroEngine::Color NameOutlineColor;
    ScriptRuntime::Ref<System::String> SoundName;
    ScriptRuntime::Ref<VariantList> Variants;
    bool FlagC;
    bool FlagD;
    // The battle's framing and voice lines of the figure: an asset of the battle's own class,
    // which the definition refers to and loads first.
    ScriptRuntime::Ref<NuvroEngine::ScriptableObject> BattleData;
    // The paints: colour schemes the figure can wear besides its default look.
    ScriptRuntime::Ref<SkinList> Skins;
    // The items the figure unlocks, and its tags (a set's marker among them).
    ScriptRuntime::Ref<UnlockableList> Unlockables;
    ScriptRuntime::Ref<TagList> Tags;
    // The shapes of the figure's box: its inner insert and its outer side and shell.
    int32_t InnerShape;
    int32_t OuterShape;
    bool TeamEligible;
    int32_t FigureClass;
    int32_t TeamValue;

    bool get_CountsForCollection() const { return IsEnabled; }
    bool get_Excluded() const { return IsExclusive; }
    const ScriptRuntime::Ref<UnlockableList>& get_Unlockables() const { return Unlockables; }
    // True when the tags hold the text (ordinal).
    bool HasTag(const std::string& tag) const;
};
} // namespace Game::Figures
