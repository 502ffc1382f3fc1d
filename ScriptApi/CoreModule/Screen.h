#pragma once
// The script class Screen: the rendering surface's size and density, the safe area, the
// display mode, the orientation with its automatic-rotation switches, and idle sleep.
// Everything is the platform screen manager's answer; the script side turns an
// undefined orientation into automatic rotation and names the four rotation bits.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
using ScriptRuntime::Ref;

enum class ScreenOrientation : int32_t
{
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    AutoRotation = 5,
};

// The automatic-rotation bits the screen manager keeps.
enum class EnabledOrientation : int32_t
{
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 4,
    LandscapeRight = 8,
};

struct Resolution
{
    int32_t m_Width;
    int32_t m_Height;
    int32_t m_RefreshRate;

    int32_t width() const { return m_Width; }
    int32_t height() const { return m_Height; }
    int32_t refreshRate() const { return m_RefreshRate; }
    // "1125 x 2436 @ 60Hz"
    Ref<System::String> ToString() const;
};

// Never sleep while the game runs.
constexpr int32_t kSleepTimeoutNeverSleep = -1;

class Screen : public ScriptRuntime::Object
{
public:
    static int32_t width();
    static int32_t height();
    static float dpi();
    static ScreenOrientation orientation();
    // Undefined (0) logs a note and asks for automatic rotation instead.
    static void set_orientation(ScreenOrientation orientation);
    static void set_sleepTimeout(int32_t timeout);
    static void set_autorotateToPortrait(bool enabled);
    static void set_autorotateToPortraitUpsideDown(bool enabled);
    static void set_autorotateToLandscapeLeft(bool enabled);
    static void set_autorotateToLandscapeRight(bool enabled);
    static Resolution currentResolution();
    static Rect safeArea();
};
} // namespace NuvroEngine
