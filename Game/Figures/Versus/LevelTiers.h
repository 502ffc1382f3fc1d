#pragma once
// The versus level tiers: consecutive level ranges, each with the experience every level
// of it needs, its title and icon, the rewards of reaching one of its levels and the
// conversation played when one of its levels is completed. The game installs the table it
// loads; without one the table reads as empty.

#include <cstdint>

#include "Game/Figures/FigureFactory.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Figures
{
class TierReward : public ScriptRuntime::Object
{
public:
    static constexpr int32_t kFigure = 1;
    static constexpr int32_t kItem = 2;
    static constexpr int32_t kCoins = 3;

    void ctor() { ItemId = -1; }

    int32_t Type;
    // A figure reward counts only with an id of 0 or more.
    ScriptRuntime::Ref<FigureRewardSpec> Figure;
    // Negative for none.
    int32_t ItemId;
    // Counts only above 0.
    int32_t Coins;
};

class LevelTier : public ScriptRuntime::Object
{
public:
    using RewardList = System::Collections::Generic::List<ScriptRuntime::Ref<TierReward>>;

    void ctor() { Rewards = ScriptRuntime::New<RewardList>(); }
    void ctor(int32_t minLevel, int32_t maxLevel, int32_t xpPerLevel)
    {
        ctor();
        MinLevel = minLevel;
        MaxLevel = maxLevel;
        XpPerLevel = xpPerLevel;
        Enabled = true;
    }
    bool Contains(int32_t level) const { return MinLevel <= level && level <= MaxLevel; }

    int32_t MinLevel;
    int32_t MaxLevel;
    int32_t XpPerLevel;
    bool Enabled;
    ScriptRuntime::Ref<System::String> TitleKey;
    ScriptRuntime::Ref<System::String> IconName;
    ScriptRuntime::Ref<RewardList> Rewards;
    // A conversation asset, or none.
    ScriptRuntime::Ref<NuvroEngine::Object> TierUpConversation;
};

class LevelTierTable : public NuvroEngine::ScriptableObject
{
public:
    using TierList = System::Collections::Generic::List<ScriptRuntime::Ref<LevelTier>>;

    void ctor() { Tiers = ScriptRuntime::New<TierList>(); }

    // The installed table, or null.
    static ScriptRuntime::Ref<LevelTierTable> Current();
    static void Install(ScriptRuntime::Ref<LevelTierTable> table);
    static void ResetStatics();

    ScriptRuntime::Ref<TierList> Tiers;
};
} // namespace Game::Figures
