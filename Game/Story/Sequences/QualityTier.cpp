/*
 * Sorts a screen's pixel count and memory into a sprite tier with a function that touches no
 * device, and a wrapper that feeds it this device's values and logs a warning if low memory
 * lowered the result.
 */
#include "Game/Story/Sequences/QualityTier.h"

#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Screen.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::Story
{
int32_t QualityTier::ForDevice(int64_t width, int64_t height, int32_t memoryMegabytes, bool& lowMemoryLargeScreen)
{
    const int64_t pixels = width * height;
    lowMemoryLargeScreen = false;
    if (pixels < kLargeScreenPixels || memoryMegabytes > kLowMemoryMegabytes)
    {
        // A large screen gets here only with more than 1024 MB. For example, 1920 x 1080 is
        // exactly 2073600 pixels: with 2048 MB it gives 4, with 1024 MB it skips this block and
        // gives 2 with the flag set.
        if (pixels < kMediumScreenPixels)
            return 1;
        return pixels < kLargeScreenPixels ? 2 : 4;
    }
    lowMemoryLargeScreen = true;
    return 2;
}

int32_t QualityTier::FromDevice()
{
    bool warn = false;
    const int32_t tier = ForDevice(NuvroEngine::Screen::width(), NuvroEngine::Screen::height(), NuvroEngine::SystemInfo::systemMemorySize(), warn);
    if (warn)
        NuvroEngine::Debug::LogWarning(System::String::New(kLowMemoryWarning));
    return tier;
}
} // namespace Game::Story
