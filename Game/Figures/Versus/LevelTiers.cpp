/*
 * Keeps the one installed tier table in a file-level slot and registers the reward, tier and table
 * classes with the script runtime. Install fills or empties the slot, Current reads it, and
 * ResetStatics empties it again.
 */
#include "Game/Figures/Versus/LevelTiers.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/RunObject.h"

namespace Game::Figures
{
namespace
{
ScriptRuntime::RunObject<LevelTierTable> s_InstalledTable;
} // namespace

ScriptRuntime::Ref<LevelTierTable> LevelTierTable::Current()
{
    // An empty slot yields a null reference, so callers have to test the result before reading
    // Tiers.
    return ScriptRuntime::Ref<LevelTierTable>(s_InstalledTable.Get());
}

void LevelTierTable::Install(ScriptRuntime::Ref<LevelTierTable> table)
{
    // Null takes the Clear path, which makes Install(nullptr) the way to remove a table.
    if (table == nullptr)
        s_InstalledTable.Clear();
    else
        s_InstalledTable.Set(std::move(table));
}

void LevelTierTable::ResetStatics()
{
    s_InstalledTable.Clear();
}
} // namespace Game::Figures

NUVRO_SCRIPT_CLASS(Game::Figures::TierReward, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "TierReward")
{
    using Game::Figures::TierReward;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Type", &TierReward::Type);
    c.Field("Figure", &TierReward::Figure);
    c.Field("ItemId", &TierReward::ItemId);
    c.Field("Coins", &TierReward::Coins);
    c.Method("ctor", &TierReward::ctor);
}

NUVRO_SCRIPT_CLASS(Game::Figures::LevelTier, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "LevelTier")
{
    using Game::Figures::LevelTier;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("MinLevel", &LevelTier::MinLevel);
    c.Field("MaxLevel", &LevelTier::MaxLevel);
    c.Field("XpPerLevel", &LevelTier::XpPerLevel);
    c.Field("Enabled", &LevelTier::Enabled);
    c.Field("TitleKey", &LevelTier::TitleKey);
    c.Field("IconName", &LevelTier::IconName);
    c.Field("Rewards", &LevelTier::Rewards);
    c.Field("TierUpConversation", &LevelTier::TierUpConversation);
    // LevelTier has two ctor overloads, so the cast is needed to pick the one without arguments;
    // the bare name would be ambiguous. That overload creates only the reward list, while the one
    // with three arguments also sets Enabled.
    c.Method("ctor", static_cast<void (LevelTier::*)()>(&LevelTier::ctor));
}

NUVRO_SCRIPT_CLASS(Game::Figures::LevelTierTable, NuvroEngine::ScriptableObject, "Game.Figures.dll", "Game.Figures", "LevelTierTable")
{
    using Game::Figures::LevelTierTable;
    c.Field("Tiers", &LevelTierTable::Tiers);
    c.Method("ctor", &LevelTierTable::ctor);
}
