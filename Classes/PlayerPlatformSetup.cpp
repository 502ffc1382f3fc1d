/*
 * Connects the player to the iOS platform layer by filling a table of function pointers and
 * registering it, then installs the web transport and the Game Center focus hook. The player
 * reaches preferences, touch, displays and canvases through that table, so this has to run before
 * the engine starts.
 */
#include "Classes/PlayerPlatformSetup.h"

#include "Classes/Nuvro/WWWConnection/WWWConnection.h"
#include "Classes/PlayerCanvases.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/DisplayGlue/DisplayBufferGlue.h"
#include "PlatformDependent/iPhonePlayer/GameCenterViews.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "PlatformDependent/iPhonePlayer/ShellBridge.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Application/Player/Player.h"
#include "Application/Player/PlayerPlatform.h"

namespace
{
// Gives the table a plain function with a C string key. A key that is not stored yields
// defaultValue, so asking for "absent" with 9 returns 9.
int ReadPreferenceInt(const char* key, int defaultValue) { return PlayerPrefs::GetInt(key, defaultValue); }
}

void InstallPlayerPlatform()
{
    PlayerPlatform platform;
    platform.getPreferenceInt = &ReadPreferenceInt;
    platform.syncPreferences = &PlayerPrefs::Sync;
    platform.stopTouchInput = &StopTouchInput;
    platform.displayIsWideGamut = &NuvroDisplayIsWideGamut;
    platform.isDisplayActive = &NuvroIsDisplayActive;
    platform.setSurfaceAntiAliasingQuery = &SetQualityAntiAliasingQuery;
    platform.setSurfaceColorGamutQuery = &SetActiveColorGamutQuery;
    platform.setSurfaceCameraDetacher = &SetDisplayCameraDetacher;
    platform.installCanvasRendering = &InstallPlayerCanvasRendering;
    platform.uninstallCanvasRendering = &UninstallPlayerCanvasRendering;
    // Registered only after the assignments above, so the player is handed a filled table.
    SetPlayerPlatform(platform);
    // The platform web transport carries its requests over the shell's URL connection.
    InstallWWWConnection();
    // The Game Center screens take the player's focus while they are up.
    GameCenterBridge::SetFocusHook(&PlayerSetFocus);
}
