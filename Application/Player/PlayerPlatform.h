#pragma once
// What the player asks of the layers above it: the platform's player preferences, touch
// input and displays, the display surfaces that reach the player's cameras, and the UI
// module's canvases in the player's frame. The application fills the table at start-up,
// before the engine starts; an empty entry answers as a platform without that part would
// (no preferences, nothing to stop or hand over, only the main display renders, no
// canvases). Main thread.

#include <cstdint>

struct RenderSurfaceBase;

// Resets the cameras that render into the pair of surfaces (null matches nothing).
typedef void (*PlayerSurfaceCameraDetacher)(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// The current quality level's sample count (false without quality settings), and the
// active colour gamut: what the display surfaces ask the player.
typedef bool (*PlayerAntiAliasingQuery)(int32_t* antiAliasing);
typedef int32_t (*PlayerColorGamutQuery)();

struct PlayerPlatform
{
    // The player preferences: one integer by key; written out when the player quits.
    int (*getPreferenceInt)(const char* key, int defaultValue) = nullptr;
    void (*syncPreferences)() = nullptr;
    // Stops the touch input when the player quits.
    void (*stopTouchInput)() = nullptr;
    // Whether the main screen shows a wide colour gamut.
    bool (*displayIsWideGamut)() = nullptr;
    // Whether a display renders this frame.
    bool (*isDisplayActive)(int32_t displayIndex) = nullptr;
    // Hands the display surfaces the player's queries and its detacher of cameras (null
    // takes each back).
    void (*setSurfaceAntiAliasingQuery)(PlayerAntiAliasingQuery query) = nullptr;
    void (*setSurfaceColorGamutQuery)(PlayerColorGamutQuery query) = nullptr;
    void (*setSurfaceCameraDetacher)(PlayerSurfaceCameraDetacher detacher) = nullptr;
    // Installs the canvases' part of the player's frame once graphics are up, and takes it
    // out again at shut-down.
    void (*installCanvasRendering)() = nullptr;
    void (*uninstallCanvasRendering)() = nullptr;
};

void SetPlayerPlatform(const PlayerPlatform& platform);
const PlayerPlatform& GetPlayerPlatform();
