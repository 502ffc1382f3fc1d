#pragma once
// The sprite-resolution tier of the device: 1 for small screens, 2 for medium ones and
// for large screens with little memory (their textures would not fit), 4 for large
// screens with the memory for them.

#include <cstdint>

namespace Game::Story
{
class QualityTier
{
public:
    static constexpr int32_t kLargeScreenPixels = 2073600;
    static constexpr int32_t kMediumScreenPixels = 593920;
    static constexpr int32_t kLowMemoryMegabytes = 1024;
    static constexpr const char* kLowMemoryWarning = "QualityTier: a large screen with little memory uses the medium sprites";

    // The tier of a screen and memory size; lowMemoryLargeScreen tells the caller to warn.
    static int32_t ForDevice(int64_t width, int64_t height, int32_t memoryMegabytes, bool& lowMemoryLargeScreen);
    // The tier of this device's screen and memory; logs the warning when it applies.
    static int32_t FromDevice();
};
} // namespace Game::Story
