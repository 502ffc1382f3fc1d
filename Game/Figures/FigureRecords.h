#pragma once
// The small records a figure definition lists: its ability entries (an ability id and the
// key the entries are ordered by), its skin options and the items it unlocks; and the two
// records figures are built from besides a save: a preset of the game's data and a figure
// the other player sends in an online battle.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace Game::Figures
{
// Five stat types index every stat of the figure model.
enum FigureStatType : int32_t
{
    kStatHealth = 0,
    kStatStrength = 1,
    kStatSpeed = 2,
    kStatCritical = 3,
    kStatDodge = 4,
    kStatTypeCount = 5,
};

class FigureAbilityEntry : public ScriptRuntime::Object
{
public:
    void ctor() { AbilityId = -1; }
    void ctor(int32_t abilityId, int32_t power)
    {
        AbilityId = abilityId;
        Power = power;
    }

    // The tier of the power among tierCount equal steps of 0-100, from 1 to tierCount (1
    // when there are no tiers).
    int32_t GetTier(int32_t tierCount) const
    {
        if (tierCount <= 0)
            return 1;
        const float step = 100.0f / static_cast<float>(tierCount);
        const float tier = std::floor(static_cast<float>(Power - 1) / step) + 1.0f;
        return static_cast<int32_t>(std::clamp(tier, 1.0f, static_cast<float>(tierCount)));
    }

    // The ability's strength for this figure in percent; also the key entries are listed by.
    int32_t Power;
    int32_t AbilityId;
};

// One paint a figure can wear: an alternative texture of its model, priced in the second
// currency; paint ids above 0 are real paints, 0 the figure's own look. Special paints stay
// hidden until discovered.
class FigurePaint : public ScriptRuntime::Object
{
public:
    void ctor();
    void ctor(int32_t number, int32_t paintId);

    const ScriptRuntime::Ref<System::String>& GetIconSpriteName() const { return IconSpriteName; }
    int32_t GetIconSpriteId() const { return IconSpriteId; }
    // The texture name for the toolkit's current platform suffix: the name's last two
    // characters are a resolution suffix, and each of their occurrences is replaced.
    ScriptRuntime::Ref<System::String> TextureResourceName() const;

    int32_t Number;
    int32_t PaintId;
    int32_t Price;
    bool IsSpecial;
    ScriptRuntime::Ref<System::String> TextureName;
    ScriptRuntime::Ref<System::String> IconSpriteName;
    int32_t IconSpriteId;
};

// Every occurrence of the name's last two characters replaced by the suffix; a name
// shorter than that is given back as it is.
std::string ReplaceResolutionSuffix(const std::string& name, const std::string& suffix);
// An item a figure's definition lists as unlockable: the item's id and whether it is one
// of the special items.
class FigureUnlockable : public ScriptRuntime::Object
{
public:
    void ctor() { Id = -1; }
    void ctor(int32_t id, bool special)
    {
        Id = id;
        Special = special;
    }

    int32_t Id;
    bool Special;
};

// A figure fixed by the game's data (an opponent of the story, the tower or the map).
class FigurePreset : public ScriptRuntime::Object
{
public:
    using IntList = System::Collections::Generic::List<int32_t>;

    void ctor()
    {
        DefinitionId = -1;
        Level = 1;
        AbilityIds = ScriptRuntime::New<IntList>();
        UpgradeIds = ScriptRuntime::New<IntList>();
        Stats = ScriptRuntime::NewArray<int32_t>(kStatTypeCount);
        HeldItemId = -1;
    }

    int32_t DefinitionId;
    int32_t Level;
    ScriptRuntime::Ref<IntList> AbilityIds;
    ScriptRuntime::Ref<IntList> UpgradeIds;
    ScriptRuntime::Ref<ScriptRuntime::Array<int32_t>> Stats;
    int32_t UnlockedAbilityCount;
    // Negative for none.
    int32_t HeldItemId;
    int32_t PaintId;
};

// A figure the other player sends for an online battle: what the figure is, its level,
// chosen abilities (list A) and unlocked upgrades (list B), unlocked count, held item and
// paint. It comes from outside and is checked before a figure is built from it.
class FigureNetRecord : public ScriptRuntime::Object
{
public:
    using IntList = System::Collections::Generic::List<int32_t>;

    void ctor()
    {
        DefinitionId = -1;
        Level = 1;
        AbilityIds = ScriptRuntime::New<IntList>();
        UpgradeIds = ScriptRuntime::New<IntList>();
        HeldItemId = -1;
    }
    const ScriptRuntime::Ref<IntList>& ListA() const { return AbilityIds; }
    const ScriptRuntime::Ref<IntList>& ListB() const { return UpgradeIds; }

    int32_t DefinitionId;
    int32_t Level;
    ScriptRuntime::Ref<IntList> AbilityIds;
    ScriptRuntime::Ref<IntList> UpgradeIds;
    int32_t UnlockedAbilityCount;
    int32_t HeldItemId;
    int32_t PaintId;
};
} // namespace Game::Figures
