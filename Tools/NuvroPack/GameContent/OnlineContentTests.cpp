// The online game's content in the default bundle the build writes, read back as the
// player reads it: the skill search's settings with their defaults and the two tiers.

#include <gtest/gtest.h>

#include "Game/App/AssetRegistry.h"
#include "Game/Online/MatchmakingSettings.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "Tools/NuvroPack/GameContent/DefaultBundleTestFixture.h"

namespace
{
using Game::Online::MatchmakingSettings;
using Game::Online::MatchmakingTier;
using ScriptRuntime::Ref;

class OnlineContentTest : public DefaultBundleTest
{
};

TEST_F(OnlineContentTest, TheSearchSettingsHoldTierAWithTwoStepsAndTierB)
{
    Ref<MatchmakingSettings> settings =
        NuvroEngine::Resources::Load<MatchmakingSettings>(System::String::New(Game::Core::AssetRegistry::kOnlineSettingsPath));
    ASSERT_NE(nullptr, settings.Get());
    EXPECT_EQ(2.0f, settings->RetryDelay);
    EXPECT_EQ(10.0f, settings->RoomWaitSeconds);
    EXPECT_EQ(5, settings->QualifyingValue);
    EXPECT_EQ(8, settings->LevelRange);
    ASSERT_NE(nullptr, settings->Tiers.Get());
    ASSERT_EQ(2, settings->Tiers->Length());
    const MatchmakingTier& a = *(*settings->Tiers)[0];
    EXPECT_EQ(0, a.RoomCountRange.Min);
    EXPECT_EQ(10, a.RoomCountRange.Max);
    ASSERT_EQ(2, a.StepCount());
    EXPECT_EQ(0, (*a.Steps)[0]->kind);
    EXPECT_EQ(3, (*a.Steps)[0]->range);
    EXPECT_EQ(1, (*a.Steps)[1]->kind);
    EXPECT_EQ(100, (*a.Steps)[1]->range);
    const MatchmakingTier& b = *(*settings->Tiers)[1];
    EXPECT_EQ(11, b.RoomCountRange.Min);
    EXPECT_EQ(20, b.RoomCountRange.Max);
    EXPECT_EQ(settings->GetTier(50).Get(), (*settings->Tiers)[1].Get());
}
} // namespace
