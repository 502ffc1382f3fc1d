#pragma once
// Test support: the district map scene of the default bundle as a player's input timeline
// drives it, in the player loop on the engine's clock, with the script-visible random
// state seeded and the saves in memory. The timeline's entries are read by the player's
// own parser and delivered as the shell delivers them, before each frame's touches and
// player loop; every wait has a frame budget, so a wait that never ends fails the test.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Application/Player/PlayerFirstScene.h"
#include "Classes/InputTimeline.h"
#include "Classes/NuvroAppController.h"
#include "Classes/TimelinePlayback.h"
#include "Game/App/AssetRegistry.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/GameHud.h"
#include "Game/Map/DailyReward/DailyRewardPopup.h"
#include "Game/Map/DayNight/DayNightSwitcher.h"
#include "Game/Map/MapAvatar.h"
#include "Game/Map/MapHud.h"
#include "Game/Map/MapOverlayRoot.h"
#include "Game/Map/Navigation/MapPathfinder.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Game/Toolkits/Startup/ToolkitStartup.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/PlayerLoopTestSupport.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "ScriptApi/AudioModule/AudioSource.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/SceneManagerScript.h"
#include "Tools/NuvroPack/GameContent/DefaultBundleTestFixture.h"

namespace TimelineMapScene
{
using Game::Map::GameContext;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// The device's screen: the default profile's 375 x 812 points at three pixels a point,
// portrait.
constexpr uint32_t kMapScreenPixelsWide = 1125;
constexpr uint32_t kMapScreenPixelsHigh = 2436;
constexpr int32_t kMapTimelineSeed = 230;

inline Vector2f MapScreenSize()
{
    return Vector2f(float(kMapScreenPixelsWide), float(kMapScreenPixelsHigh));
}

struct MapTap
{
    double time;
    int x, y;
};

inline std::string MapTimelineOf(const std::vector<MapTap>& taps)
{
    std::string text = "{\"events\": [\n";
    for (size_t i = 0; i < taps.size(); ++i)
    {
        const std::string point = "\"x\": " + std::to_string(taps[i].x) + ", \"y\": " + std::to_string(taps[i].y);
        text += "  {\"time\": " + std::to_string(taps[i].time) + ", \"type\": \"touch\", \"phase\": \"began\", \"finger\": 0, " + point + "},\n";
        text += "  {\"time\": " + std::to_string(taps[i].time + 0.1) + ", \"type\": \"touch\", \"phase\": \"ended\", \"finger\": 0}";
        text += i + 1 < taps.size() ? ",\n" : "\n";
    }
    return text + "]}\n";
}

class TimelineMapSceneTest : public DefaultBundleTest
{
protected:
    void ResetGameStatics() override
    {
        Game::Core::AssetRegistry::ResetStatics();
        Game::Core::ObjectPool::ResetStatics();
        Game::Core::PersistentAppManager::ResetStatics();
        Game::Figures::PlayerData::ResetStatics();
        Game::FrontEnd::SceneLoader::ResetStatics();
        GameContext::ResetStatics();
        Game::Map::GameEvents::ResetStatics();
        Game::Map::MapAvatar::ResetStatics();
        Game::Map::MapOverlayRoot::ResetStatics();
        Game::Map::MapPathfinder::ResetStatics();
        Game::Map::MapHud::ResetStatics();
        Game::Map::GameHud::ResetStatics();
        Game::Map::DayNightSwitcher::ResetStatics();
        Game::Map::DailyRewardPopup::ResetStatics();
        Sprite2DToolkit::Sprite2DHost::Reset();
        Tweening::TweenHost::Reset();
    }
    void SetUp() override
    {
        DefaultBundleTest::SetUp();
        // The map's controller looks its layers up and sets their collisions.
        ASSERT_STREQ(LoadGlobalManagers("globalgamemanagers", "globalgamemanagers.assets", 1u << kTagManager | 1u << kPhysicsManager | 1u << kAudioManager).c_str(),
                     "");
        ASSERT_TRUE(PlayerLoadFirstScene((std::string(NUVRO_DEFAULT_BUNDLE_DIR) + "/Data").c_str(), false, nullptr, [] { return true; }));
        SetScreenManager(&m_Screen);
        NuvroUpdateScreenSize(kMapScreenPixelsWide, kMapScreenPixelsHigh, kPortrait);
        // The cameras draw on the device's screen, as the player's rendering sets them.
        SetCameraScreenSizeFunction(&MapScreenSize);
        StartTouchInput(true);
        GameToolkits::ToolkitStartup::StartToolkits();
        NuvroEngine::Random::InitState(kMapTimelineSeed);
        m_EngineSlots = GetPlayerLoopCallbackSlots();
        m_Loop.Start();
    }
    void TearDown() override
    {
        m_Playback.reset();
        if (Ref<Game::Core::PersistentAppManager> manager = Game::Core::PersistentAppManager::Instance(); manager != nullptr)
            NuvroEngine::Object::DestroyImmediate(manager->gameObject().Get());
        m_Loop.Stop();
        RestorePlayerLoopCallbackSlots(m_EngineSlots);
        StopTouchInput();
        ResetTouches();
        SetCameraScreenSizeFunction(nullptr);
        SetScreenManager(nullptr);
        ResetIosScreenState();
        PlayerStopLoading();
        DefaultBundleTest::TearDown();
        PlayerReleaseScenes();
    }

    void Play(const std::string& text)
    {
        std::string error;
        m_Timeline = InputTimeline();
        ASSERT_TRUE(ParseInputTimeline(text.data(), text.size(), m_Timeline, error)) << error;
        m_Playback = std::make_unique<TimelinePlayback>(m_Timeline);
        m_Start = GetTimeManager().GetUnscaledTime();
    }
    // One frame as the shell runs it: the timeline's entries due by the engine's unscaled
    // time since the timeline started (the shell's clock, which a time scale of 0 does not
    // stop), the frame's touches, then the player loop (after the preload thread has
    // finished what it took).
    void Frame()
    {
        if (m_Playback != nullptr)
            m_Playback->Deliver(GetTimeManager().GetUnscaledTime() - m_Start, m_Controller);
        UpdateTouches();
        if (HasPreloadManager() && GetPreloadManager().HasPendingOperations())
            GetPreloadManager().CompleteAll();
        m_Loop.Frame(m_FrameSeconds);
        ++m_Frames;
    }
    bool FramesUntil(const std::function<bool()>& done)
    {
        for (int frame = 0; frame < kFrameBudget; ++frame)
        {
            if (done())
                return true;
            Frame();
        }
        return done();
    }
    // Runs until the timeline's time has passed the time.
    bool FramesUntilTime(double time)
    {
        return FramesUntil([&] { return GetTimeManager().GetUnscaledTime() - m_Start > time; });
    }
    static std::string ClipOf(const Ref<NuvroEngine::AudioSource>& source)
    {
        Ref<NuvroEngine::AudioClip> clip = source->clip();
        return clip != nullptr ? System::String::Utf8Of(clip->name()) : std::string();
    }

    static constexpr double kFrameSeconds = 1.0 / 30.0;
    // The step of each frame; a test may set another before its first frame.
    double m_FrameSeconds = kFrameSeconds;
    static constexpr int kFrameBudget = 300;
    Game::Figures::TestSaveSystem m_Saves;
    Game::Core::RecordingSoundPlayer m_Sounds;
    ScreenManagerIPhone m_Screen;
    NuvroAppController m_Controller;
    InputTimeline m_Timeline;
    std::unique_ptr<TimelinePlayback> m_Playback;
    double m_Start = 0.0;
    // The frames run so far.
    int m_Frames = 0;
    PlayerLoopCallbackSlots m_EngineSlots;
    PlayerLoopDriver m_Loop;
};
} // namespace TimelineMapScene
