// The district map scene as a player's input timeline drives it, on the default bundle in
// the player loop on the engine's clock, with the script-visible random state seeded and
// the saves in memory: the timeline's touches reach the engine's touch store as the shell
// delivers them, the map's touch camera takes them as taps and the scene controller sends
// a tap in the overview to its marker. The map starts on its start node in the later of
// its two zones with that zone's music on the second source and the introduction played
// once; a tap inside a zone puts the marker on the ground point, a second tap within the
// marker's 0.4 s is dropped, and a tap outside every zone goes to the nearest lasting
// node; back in the close view, pad A beside the start node sends the avatar to its
// destination. Every wait has a frame budget.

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
#include "Game/Map/MapAvatar.h"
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

namespace
{
using Game::Map::GameContext;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// The device's screen: the default profile's 375 x 812 points at three pixels a point,
// portrait.
constexpr uint32_t kMapScreenPixelsWide = 1125;
constexpr uint32_t kMapScreenPixelsHigh = 2436;
constexpr int32_t kMapTimelineSeed = 230;

Vector2f MapScreenSize()
{
    return Vector2f(float(kMapScreenPixelsWide), float(kMapScreenPixelsHigh));
}

struct MapTap
{
    double time;
    int x, y;
};

std::string MapTimelineOf(const std::vector<MapTap>& taps)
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
        m_Start = GetTimeManager().GetCurTime();
    }
    // One frame as the shell runs it: the timeline's entries due by the engine's time
    // since the timeline started, the frame's touches, then the player loop (after the
    // preload thread has finished what it took).
    void Frame()
    {
        if (m_Playback != nullptr)
            m_Playback->Deliver(GetTimeManager().GetCurTime() - m_Start, m_Controller);
        UpdateTouches();
        if (HasPreloadManager() && GetPreloadManager().HasPendingOperations())
            GetPreloadManager().CompleteAll();
        m_Loop.Frame(kFrameSeconds);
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
        return FramesUntil([&] { return GetTimeManager().GetCurTime() - m_Start > time; });
    }
    static std::string ClipOf(const Ref<NuvroEngine::AudioSource>& source)
    {
        Ref<NuvroEngine::AudioClip> clip = source->clip();
        return clip != nullptr ? System::String::Utf8Of(clip->name()) : std::string();
    }

    static constexpr double kFrameSeconds = 1.0 / 30.0;
    static constexpr int kFrameBudget = 300;
    Game::Figures::TestSaveSystem m_Saves;
    Game::Core::RecordingSoundPlayer m_Sounds;
    ScreenManagerIPhone m_Screen;
    NuvroAppController m_Controller;
    InputTimeline m_Timeline;
    std::unique_ptr<TimelinePlayback> m_Playback;
    double m_Start = 0.0;
    PlayerLoopCallbackSlots m_EngineSlots;
    PlayerLoopDriver m_Loop;
};

TEST_F(TimelineMapSceneTest, TheMapStartsItsOverviewTapsMoveTheMarkerOnceInEachReopeningAndAPadSendsTheAvatarOn)
{
    LogCapture log;
    NuvroEngine::SceneManagement::SceneManager::LoadScene(System::String::New(GameContext::kMapSceneName));
    ASSERT_TRUE(FramesUntil([] { return GameContext::Instance() != nullptr && GameContext::Instance()->get_ZoneTracking(); })) << "the map's start ends";
    Ref<GameContext> map = GameContext::Instance();

    // Start-up: the start node, the later zone, its music on the second source, the
    // introduction's key.
    EXPECT_EQ(map->StartNode.Get(), map->PathFinder->AvatarNode().Get());
    EXPECT_EQ(2, map->get_CurrentZone());
    const std::string music = ClipOf(map->MusicSourceB);
    EXPECT_TRUE(music == "MarketDay" || music == "MarketNight") << music;
    EXPECT_TRUE(map->MusicObjectB->activeSelf());
    EXPECT_FALSE(map->MusicObjectA->activeSelf());
    EXPECT_EQ(1, Game::Figures::SaveSystem::GetInt(GameContext::kIntroSeenKey));
    EXPECT_EQ(1, log.Count(GameContext::kIntroLog));

    // The overview: the screen's middle looks at the start node, inside both zones; its
    // corner at the far ground, outside every zone.
    map->TouchCamera->ShowOverview(false);
    ASSERT_TRUE(FramesUntil([&] { return map->TouchCamera->get_IsOverview(); }));
    const Vector3 parked = map->TapMarkerObject->transform()->position();
    Play(MapTimelineOf({{0.3, 187, 406}, {0.5, 300, 700}, {1.3, 5, 5}}));

    ASSERT_TRUE(FramesUntilTime(0.45));
    const Vector3 first = map->TapMarkerObject->transform()->position();
    EXPECT_FALSE(first.x == parked.x && first.z == parked.z) << "the first tap moves the marker";
    EXPECT_TRUE(map->IsInAnyZone(first)) << first.x << " " << first.z;
    EXPECT_EQ(0.0f, first.y);
    EXPECT_FALSE(map->TapsEnabled) << "for 0.4 s after a shown marker";

    ASSERT_TRUE(FramesUntilTime(1.0));
    const Vector3 second = map->TapMarkerObject->transform()->position();
    EXPECT_TRUE(second.x == first.x && second.z == first.z) << "the tap within 0.4 s is dropped";
    EXPECT_TRUE(map->TapsEnabled);

    ASSERT_TRUE(FramesUntilTime(1.6));
    const Vector3 third = map->TapMarkerObject->transform()->position();
    EXPECT_FALSE(third.x == first.x && third.z == first.z) << "the tap after the reopening moves it";
    EXPECT_FALSE(map->IsInAnyZone(third));
    bool onNode = false;
    const Ref<GameContext::NodeList>& nodes = map->get_MapNodes();
    for (int32_t i = 0; i < nodes->Count(); ++i)
    {
        const Vector3 node = (*nodes)[i]->transform()->position();
        onNode = onNode || (node.x == third.x && node.z == third.z);
    }
    EXPECT_TRUE(onNode) << "outside every zone the tap goes to a lasting node: " << third.x << " " << third.z;

    // Back in the close view the avatar (which went off towards the taps) is teleported
    // back to the start node beside pad A and uses the pad: it goes at once, with the
    // pad's quieter sound, to the pad's destination.
    map->TouchCamera->ShowCloseView(false);
    ASSERT_TRUE(FramesUntil([&] { return !map->TouchCamera->get_IsOverview(); }));
    map->OnTeleportRequested(map->StartNode, true);
    ASSERT_TRUE(FramesUntil([&] {
        return map->PathFinder->AvatarNode().Get() == map->StartNode.Get() && map->PathFinder->AcceptsInput() &&
               Vector3::Distance(map->PathFinder->transform()->position(), map->StartNode->transform()->position()) < 0.05f;
    })) << "the requested teleport ends on the start node";
    ASSERT_NE(map->PadA, nullptr);
    ASSERT_NE(map->PadADestination, nullptr);
    EXPECT_EQ("Park", System::String::Utf8Of(map->PadADestination->gameObject()->name()));
    m_Sounds.m_Requests.clear();
    map->OnPadATapped();
    ASSERT_EQ(2u, m_Sounds.m_Requests.size());
    EXPECT_EQ(GameContext::kPadSound, m_Sounds.m_Requests[1].name);
    EXPECT_EQ(0.5f, m_Sounds.m_Requests[1].volume);
    ASSERT_TRUE(FramesUntil([&] { return map->PathFinder->AvatarNode().Get() == map->PadADestination.Get(); })) << "the teleport ends on the destination";
    const Vector3 avatar = map->PathFinder->transform()->position();
    EXPECT_EQ(-8.0f, avatar.x);
    EXPECT_EQ(4.0f, avatar.z);
    EXPECT_TRUE(GameContext::HasReturnPosition());
    EXPECT_EQ(0.0f, GameContext::ReturnPosition().x) << "the start node it left";
    EXPECT_EQ(0, log.CountOfType(kLogTypeException));
}
} // namespace
