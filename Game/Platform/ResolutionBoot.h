#pragma once
// The start-up step that picks the sprite resolution tier from the screen and the memory
// and loads the first scene. Large screens on devices with little memory use the middle
// tier: their largest textures would not fit.

#include <cstdint>
#include <string>

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Platform
{
class ResolutionBoot : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kFirstScene = "Startup";
    static constexpr const char* kPlatformSuffix = "x";
    static constexpr const char* kLowMemoryNotice = "Large screen with little memory: using sprite tier 2";

    struct Choice
    {
        int32_t tier;
        bool lowMemoryNotice;
    };
    static Choice PickTier(int64_t width, int64_t height, int32_t memoryMegabytes);
    // The toolkit's platform name of a tier: "1x", "2x", "4x".
    static std::string PlatformName(int32_t tier);

    void Start();
};
} // namespace Game::Platform
