// The sources the battle and the district map read the game's settings through, over the
// assets the asset registry hands out; installed when the game's library loads.

#include "Game/App/AssetRegistry.h"
#include "Game/Battle/Tuning/BattleTuning.h"
#include "Game/Map/MapTuning.h"

namespace Game::Core
{
namespace
{
using ScriptRuntime::Ref;

Ref<GameSettings> PresentSettings()
{
    Ref<GameSettings> settings = AssetRegistry::Instance()->GameSettings();
    if (settings.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return settings;
}

class SettingsBattleTuning final : public Battle::BattleTuning
{
public:
    int32_t AbilityTierCount() override { return PresentSettings()->AbilityTierCount(); }
    Abilities::FloatRange PositionFactorRange() override { return PresentSettings()->PositionFactorRange(); }
    PenaltyStepList RepeatPenaltySteps() override { return PresentSettings()->RepeatPenaltySteps(); }
    Ref<System::String> ClassPhrase(int32_t figureClass) override { return PresentSettings()->GetClassPhrase(figureClass); }
};

class SettingsMapTuning final : public Map::MapTuning
{
public:
    Ref<System::String> DefaultMapSceneName() override { return PresentSettings()->DefaultMapSceneName(); }
    bool PickupBonusAmount(float& amount) override
    {
        Ref<PickupConfig> config = AssetRegistry::Instance()->PickupConfig();
        if (config == nullptr)
            return false;
        amount = config->BonusAmount;
        return true;
    }
    Ref<DailyRewardConfig> DailyRewards() override { return AssetRegistry::Instance()->DailyRewardConfig(); }
};

SettingsBattleTuning s_SettingsBattleTuning;
SettingsMapTuning s_SettingsMapTuning;

struct SettingsSourcesInstaller
{
    SettingsSourcesInstaller()
    {
        Battle::BattleTuning::Install(&s_SettingsBattleTuning);
        Map::MapTuning::Install(&s_SettingsMapTuning);
    }
};
const SettingsSourcesInstaller s_SettingsSourcesInstaller;
} // namespace
} // namespace Game::Core
