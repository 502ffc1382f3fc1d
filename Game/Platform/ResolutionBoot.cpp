/*
 * Chooses a sprite tier once at start-up and then moves on to the first scene. Start feeds the
 * screen size and memory to PickTier, turns the tier into a texture suffix for the sprite toolkit,
 * and loads the scene last, so the suffix is already set when the scene is requested.
 */
#include "Game/Platform/ResolutionBoot.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/Sprite2D/SpriteCollection.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/SceneManagerScript.h"
#include "ScriptApi/CoreModule/Screen.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::Platform
{
namespace
{
constexpr int64_t kFullHighDefinitionPixels = 1920 * 1080;
constexpr int64_t kSmallScreenPixels = 593920;
constexpr int32_t kLowMemoryMegabytes = 1024;

// The toolkit names its textures with "@2x" and "@4x"; the first tier uses the base ones.
std::string TextureSuffixOf(int32_t tier)
{
    return tier == 1 ? std::string() : "@" + ResolutionBoot::PlatformName(tier);
}
} // namespace

ResolutionBoot::Choice ResolutionBoot::PickTier(int64_t width, int64_t height, int32_t memoryMegabytes)
{
    // The 64-bit parameters keep the product from overflowing for large sizes.
    const int64_t pixels = width * height;
    // Memory matters just from 2,073,600 pixels up. A 1920 x 1080 screen gets tier 4 with 1025 MB,
    // but with exactly 1024 MB it falls through to tier 2 with the notice.
    if (pixels < kFullHighDefinitionPixels || memoryMegabytes > kLowMemoryMegabytes)
    {
        // Applies whatever the memory: 640 x 920 is 588,800 pixels and gets tier 1, while 750 x
        // 1334 is 1,000,500 and gets tier 2.
        if (pixels < kSmallScreenPixels)
            return {1, false};
        return {pixels < kFullHighDefinitionPixels ? 2 : 4, false};
    }
    return {2, true};
}

std::string ResolutionBoot::PlatformName(int32_t tier)
{
    return std::to_string(tier) + kPlatformSuffix;
}

void ResolutionBoot::Start()
{
    const Choice choice = PickTier(NuvroEngine::Screen::width(), NuvroEngine::Screen::height(), NuvroEngine::SystemInfo::systemMemorySize());
    if (choice.lowMemoryNotice)
        NuvroEngine::Debug::Log(System::String::New(kLowMemoryNotice));
    const std::string suffix = TextureSuffixOf(choice.tier);
    if (Sprite2D::PlatformSuffix() != suffix)
        Sprite2D::SetPlatformSuffix(suffix);
    NuvroEngine::SceneManagement::SceneManager::LoadScene(System::String::New(kFirstScene));
}
} // namespace Game::Platform

NUVRO_SCRIPT_CLASS(Game::Platform::ResolutionBoot, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Platform", "ResolutionBoot")
{
    c.Method("Start", &Game::Platform::ResolutionBoot::Start);
}
