#pragma once
// Test support: the start-up and opening scenes on the real player loop, frame by frame.
// The device is a set of fake engine calls with values the test sets (screen size,
// memory, platform, held orientation) that records what the scene asks of it (frame
// rate, sleep, multi-touch, orientations, loading priority). Taps come from a schedule
// of frame numbers, as the player's input timeline delivers a touch in one frame. The
// video player is a script video player over a fake playback that records its URLs,
// plays and stops and ends a video only when the test says so; the platform's movie
// player records what it is asked to play. Scene loads are the scene-load flow's stepped
// loads; the scene loader's own requests go to a recorder.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Game/Core/SceneState/TitleTransitionManager.h"
#include "Game/Core/Services/StartupAds.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/FrontEnd/ScreenFlowHub.h"
#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/FrontEnd/SceneLoading/SceneLoadFlowTestSupport.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/MapAvatar.h"
#include "Game/Map/TestMapScene.h"
#include "Game/Missions/OpeningSkipButton.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/Sprite2D/SpriteCollection.h"
#include "ScriptApi/Calls/ScriptCallTypes.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/VideoModule/VideoPlayer.h"

class SequenceSceneTest : public SceneLoadFlowTest
{
protected:
    struct MovieCall
    {
        std::string path;
        int32_t controlMode;
        int32_t scalingMode;
    };
    // What the scene asked of the device and the video player, in order.
    std::vector<std::string> m_DeviceCalls;

    void SetUp() override
    {
        m_MoreImages.push_back("Game.Story.dll");
        m_MoreImages.push_back("Game.Map.dll");
        SceneLoadFlowTest::SetUp();
        ResetSequenceStatics();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        AddDeviceFakes();
        AddVideoFakes();
    }
    void TearDown() override
    {
        for (const ScriptRuntime::Ref<NuvroEngine::Video::VideoPlayer>& player : m_Players)
            player->m_CachedPtr = nullptr;
        m_Players.clear();
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (NuvroEngine::Object::op_Implicit(it->Get()))
                NuvroEngine::Object::DestroyImmediate(it->Get());
        m_Made.clear();
        ResetSequenceStatics();
        m_Recorder.reset();
        SceneLoadFlowTest::TearDown();
        m_Fakes.reset();
    }
    static void ResetSequenceStatics()
    {
        Tweening::TweenHost::Reset();
        Sprite2D::ResetStatics();
        Game::Map::GameContext::ResetStatics();
        Game::Map::MapAvatar::ResetStatics();
        Game::Missions::OpeningSkipButton::ResetStatics();
        Game::Core::AdsManager::ResetStatics();
        Game::FrontEnd::ScreenFlowHub::ResetStatics();
        Game::FrontEnd::ITitleTransitionManager::SetShowTitleFlag(false);
        Game::Figures::PlayerData::ResetStatics();
    }

    void AddDeviceFakes()
    {
        using ScriptRuntime::Object;
        m_Fakes->Add<void(int32_t)>("NuvroEngine.Application::set_targetFrameRate(System.Int32)",
                                    [this](int32_t rate) { m_DeviceCalls.push_back("frameRate " + std::to_string(rate)); });
        m_Fakes->Add<void(int32_t)>("NuvroEngine.Screen::set_sleepTimeout(System.Int32)",
                                    [this](int32_t timeout) { m_DeviceCalls.push_back("sleep " + std::to_string(timeout)); });
        m_Fakes->Add<void(bool)>("NuvroEngine.Input::set_multiTouchEnabled(System.Boolean)",
                                 [this](bool enabled) { m_DeviceCalls.push_back(std::string("multiTouch ") + (enabled ? "on" : "off")); });
        m_Fakes->Add<int32_t()>("NuvroEngine.Screen::get_width()", [this] {
            m_DeviceCalls.push_back("screen");
            return screenWidth;
        });
        m_Fakes->Add<int32_t()>("NuvroEngine.Screen::get_height()", [this] { return screenHeight; });
        m_Fakes->Add<int32_t()>("NuvroEngine.SystemInfo::GetPhysicalMemoryMB()", [this] { return memoryMegabytes; });
        m_Fakes->Add<ScriptRuntime::Ref<System::String>()>("NuvroEngine.Application::get_streamingAssetsPath()",
                                                             [] { return System::String::New("/bundle/StreamingAssets"); });
        m_Fakes->Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButtonDown(System.Int32)",
                                    [this](int32_t button) { return button == 0 && m_TapFrames.count(m_Frame) > 0; });
        m_Fakes->Add<int32_t()>("NuvroEngine.Application::get_platform()", [this] { return platform; });
        m_Fakes->Add<void(int32_t)>("NuvroEngine.Application::set_backgroundLoadingPriority(NuvroEngine.ThreadPriority)",
                                    [this](int32_t priority) { m_DeviceCalls.push_back("loadPriority " + std::to_string(priority)); });
        m_Fakes->Add<void(int32_t)>("NuvroEngine.Screen::RequestOrientation(NuvroEngine.ScreenOrientation)", [this](int32_t orientation) {
            m_DeviceCalls.push_back("orientation " + std::to_string(orientation) + " at " + std::to_string(m_Frame));
        });
        m_Fakes->Add<void(int32_t, bool)>("NuvroEngine.Screen::SetOrientationEnabled(NuvroEngine.EnabledOrientation,System.Boolean)",
                                          [this](int32_t orientation, bool enabled) {
                                              m_DeviceCalls.push_back("allow " + std::to_string(orientation) + (enabled ? " on" : " off"));
                                          });
        m_Fakes->Add<int32_t()>("NuvroEngine.Input::get_deviceOrientation()", [this] { return deviceOrientation; });
        m_Fakes->Add<bool(ScriptRuntime::Ref<System::String>, ColorRGBAf*, int32_t, int32_t)>(
            "NuvroEngine.Handheld::PlayFullScreenMovie_Bindings_Injected(System.String,NuvroEngine.Color&,NuvroEngine.FullScreenMovieControlMode,NuvroEngine.FullScreenMovieScalingMode)",
            [this](ScriptRuntime::Ref<System::String> path, ColorRGBAf*, int32_t control, int32_t scaling) {
                m_Movies.push_back({path->ToUtf8(), control, scaling});
                m_DeviceCalls.push_back("movie " + path->ToUtf8());
                return true;
            });
    }
    void AddVideoFakes()
    {
        using ScriptRuntime::Object;
        m_Fakes->Add<void(Object*, Object*)>("NuvroEngine.Video.VideoPlayer::set_url(System.String)", [this](Object*, Object* url) {
            m_DeviceCalls.push_back("url " + static_cast<System::String*>(url)->ToUtf8());
        });
        m_Fakes->Add<void(Object*)>("NuvroEngine.Video.VideoPlayer::Play()", [this](Object*) {
            if (failVideoPlay)
                ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "the video cannot play");
            m_DeviceCalls.push_back("play");
            videoPlaying = startsPlaying;
        });
        m_Fakes->Add<void(Object*)>("NuvroEngine.Video.VideoPlayer::Stop()", [this](Object*) {
            m_DeviceCalls.push_back("stop at " + std::to_string(m_Frame));
            videoPlaying = false;
        });
        m_Fakes->Add<bool(Object*)>("NuvroEngine.Video.VideoPlayer::get_isPlaying()", [this](Object*) { return videoPlaying; });
    }

    // A game object the test destroys at its end; inactive when asked, so that fields can
    // be set before its components wake.
    ScriptRuntime::Ref<NuvroEngine::GameObject> Make(const std::string& name, bool active = true)
    {
        ScriptRuntime::Ref<NuvroEngine::GameObject> made = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        made->SetActive(active);
        m_Made.push_back(made);
        return made;
    }
    // The script video player on a game object of its own, shown; its calls reach the fakes.
    ScriptRuntime::Ref<NuvroEngine::Video::VideoPlayer> MakeVideoPlayer()
    {
        ScriptRuntime::Ref<NuvroEngine::GameObject> holder = Make("video");
        ScriptRuntime::Ref<NuvroEngine::Video::VideoPlayer> player(static_cast<NuvroEngine::Video::VideoPlayer*>(
            ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<NuvroEngine::Video::VideoPlayer>())));
        // The player's object queries reach the holder through its transform.
        player->m_CachedPtr = holder->transform()->m_CachedPtr;
        m_Players.push_back(player);
        m_VideoObject = holder;
        return player;
    }
    // The video player's end-of-video event, as the engine raises it.
    void EndVideo()
    {
        videoPlaying = false;
        NuvroEngine::Video::VideoPlayer::InvokeLoopPointReachedCallback_Internal(m_Players.back());
    }
    bool VideoShown() const { return m_VideoObject->activeSelf(); }

    // Runs one frame; taps scheduled for it are seen during it.
    void Step()
    {
        ++m_Frame;
        m_Loop.Frame(kFrame);
    }
    void StepFrames(int frames)
    {
        for (int i = 0; i < frames; ++i)
            Step();
    }
    // Frames until the condition holds; the frame count, or -1 past the budget.
    int StepUntilTrue(const std::function<bool()>& condition, int budget = 2000)
    {
        for (int frames = 0; frames <= budget; ++frames)
        {
            if (condition())
                return frames;
            Step();
        }
        return -1;
    }
    void TapAt(int frame) { m_TapFrames.insert(frame); }
    // Seconds of the engine's clock since the first frame.
    double Seconds() const { return m_Frame * kFrame; }
    size_t IndexOfCall(const std::string& prefix) const
    {
        for (size_t i = 0; i < m_DeviceCalls.size(); ++i)
            if (m_DeviceCalls[i].rfind(prefix, 0) == 0)
                return i;
        return m_DeviceCalls.size();
    }
    // The index of the nth call (from 1) with the prefix; the end when there are fewer.
    size_t NthCall(const std::string& prefix, int n) const
    {
        for (size_t i = 0; i < m_DeviceCalls.size(); ++i)
            if (m_DeviceCalls[i].rfind(prefix, 0) == 0 && --n == 0)
                return i;
        return m_DeviceCalls.size();
    }
    int CountCalls(const std::string& prefix) const
    {
        int count = 0;
        for (const std::string& call : m_DeviceCalls)
            count += call.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }
    void RecordSceneLoads() { m_Recorder = std::make_unique<Game::FrontEnd::RecordingSceneLoader>(); }

    int32_t screenWidth = 1136;
    int32_t screenHeight = 640;
    int32_t memoryMegabytes = 2048;
    int32_t platform = 8;
    int32_t deviceOrientation = 1;
    bool failVideoPlay = false;
    // Whether a started video reports playing at once (a player still preparing does not).
    bool startsPlaying = true;
    bool videoPlaying = false;
    int m_Frame = 0;
    std::set<int> m_TapFrames;
    std::vector<MovieCall> m_Movies;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::unique_ptr<Game::FrontEnd::RecordingSceneLoader> m_Recorder;
    Game::Figures::TestSaveSystem m_Saves;
    Game::Map::TestMapTuning m_Tuning;
    std::vector<ScriptRuntime::Ref<NuvroEngine::GameObject>> m_Made;
    std::vector<ScriptRuntime::Ref<NuvroEngine::Video::VideoPlayer>> m_Players;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_VideoObject;
};
