#include "Classes/PlayerPlatformSetup.h"

#include <gtest/gtest.h>

#include "Classes/Nuvro/WWWConnection/WWWConnection.h"
#include "Modules/NuvroWebRequest/WebConnection.h"
#include "Platform/Foundation/FoundationTestSupport.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "Application/Player/PlayerPlatform.h"

// Every entry the player asks for is filled, and each answers as the platform layer does:
// a missing one would silently turn the platform's part off (no preferences, no canvases).
TEST(PlayerPlatformSetupTest, TheShellFillsEveryEntryOfThePlayersPlatform)
{
    FoundationTestFolders folders;
    InstallPlayerPlatform();
    const PlayerPlatform& platform = GetPlayerPlatform();
    EXPECT_NE(platform.syncPreferences, nullptr);
    EXPECT_NE(platform.stopTouchInput, nullptr);
    EXPECT_NE(platform.displayIsWideGamut, nullptr);
    EXPECT_NE(platform.setSurfaceAntiAliasingQuery, nullptr);
    EXPECT_NE(platform.setSurfaceColorGamutQuery, nullptr);
    EXPECT_NE(platform.setSurfaceCameraDetacher, nullptr);
    EXPECT_NE(platform.installCanvasRendering, nullptr);
    EXPECT_NE(platform.uninstallCanvasRendering, nullptr);
    ASSERT_NE(platform.getPreferenceInt, nullptr);
    ASSERT_NE(platform.isDisplayActive, nullptr);

    PlayerPrefs::SetInt(core::string("quality@level"), 3);
    EXPECT_EQ(platform.getPreferenceInt("quality@level", 9), 3);
    EXPECT_EQ(platform.getPreferenceInt("absent", 9), 9);
    EXPECT_TRUE(platform.isDisplayActive(0));
    EXPECT_FALSE(platform.isDisplayActive(1));
    // Web requests go over the shell's URL connection from the start.
    EXPECT_NE(dynamic_cast<WWWConnectionProvider*>(GetWebConnectionProvider()), nullptr);
    RemoveWWWConnection();
    SetPlayerPlatform(PlayerPlatform());
}
