#pragma once
// Test support: game objects with the video classes, the video manager made by the
// player class's initialisation, playbacks made by the test platform factory, a real time
// the test steps, and the events players raise recorded instead of sent to scripts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/Video/TestVideoNativePlayback.h"
#include "Modules/Video/VideoClip.h"
#include "Modules/Video/VideoManager.h"
#include "Modules/Video/VideoPlaybackMgr.h"
#include "Modules/Video/VideoPlayer.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Concurrency/ConcurrencyTestSupport.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Graphics/RenderTexture.h"

struct RecordedVideoEvent
{
    VideoPlayer* player;
    VideoPlayerEvent event;
};

class VideoPlayerTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        RegisterRenderTextureClass();
        RegisterVideoClipClass();
        RegisterVideoPlayerClass();
    }
    void SetUp() override
    {
        GameObjectTest::SetUp();
        SetJobWorkerCountOverride(1);
        InitJobSystem();
        VideoModuleInitialize();
        Events().clear();
        Now() = 100.0;
        SetVideoNativePlaybackFactory(&m_Factory);
        SetVideoPlayerEventDispatcher(&Record);
        SetVideoRealTimeSource(&FakeNow);
    }
    void TearDown() override
    {
        DestroyCreatedGameObjects();
        for (Object* object : m_Assets)
            Object::DestroyPersistentAware(object);
        GameObjectTest::TearDown();
        VideoModuleCleanup();
        VideoPlaybackMgr::Shutdown();
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
        SetVideoNativePlaybackFactory(nullptr);
        SetVideoPlayerEventDispatcher(nullptr);
        SetVideoRealTimeSource(nullptr);
    }

    static std::vector<RecordedVideoEvent>& Events()
    {
        static std::vector<RecordedVideoEvent> s_Events;
        return s_Events;
    }
    static double& Now()
    {
        static double s_Now = 0.0;
        return s_Now;
    }
    static double FakeNow() { return Now(); }
    static void Record(VideoPlayer& player, const VideoPlayerEvent& event) { Events().push_back({&player, event}); }
    static std::vector<VideoPlayerEventKind> EventKinds()
    {
        std::vector<VideoPlayerEventKind> kinds;
        for (const RecordedVideoEvent& recorded : Events())
            kinds.push_back(recorded.event.kind);
        return kinds;
    }
    static std::vector<std::string> ErrorMessages()
    {
        std::vector<std::string> messages;
        for (const RecordedVideoEvent& recorded : Events())
            if (recorded.event.kind == kVideoEventErrorReceived)
                messages.push_back(recorded.event.message.c_str());
        return messages;
    }

    // A clip the platform plays (format 0).
    VideoClip* MakeClip(const char* originalPath = "Assets/Movies/intro.mp4")
    {
        VideoClip* clip = NewObject<VideoClip>();
        clip->m_OriginalPath = originalPath;
        clip->m_Format = 0;
        clip->m_FrameRate = 30.0;
        clip->m_FrameCount = 90;
        clip->m_ExternalResources.m_Source = "archive:/movies.resource";
        clip->m_ExternalResources.m_Size = 1000;
        m_Assets.push_back(clip);
        return clip;
    }
    RenderTexture* MakeTexture(int width, int height)
    {
        RenderTexture* texture = NewObject<RenderTexture>();
        texture->SetWidth(width);
        texture->SetHeight(height);
        m_Assets.push_back(texture);
        return texture;
    }
    // An active player that does not play on awake, with its clip or nothing.
    VideoPlayer* MakePlayer(VideoClip* clip)
    {
        GameObject* gameObject = MakeGameObject("Screen");
        VideoPlayer* player = Add<VideoPlayer>(gameObject);
        player->Reset();
        player->m_PlayOnAwake = false;
        player->m_VideoClip = PPtr<VideoClip>(clip);
        gameObject->Activate();
        return player;
    }
    // A player writing into a render texture of the video's size, so frames are delivered.
    VideoPlayer* MakeTexturePlayer(VideoClip* clip)
    {
        VideoPlayer* player = MakePlayer(clip);
        player->m_RenderMode = kVideoRenderRenderTexture;
        player->m_TargetTexture = PPtr<RenderTexture>(MakeTexture(16, 16));
        return player;
    }
    VideoManager& Manager() { return *GetVideoManagerPtr(); }
    void Frame() { Manager().Update(); }
    const VideoPlaybackCallbacks& LastCallbacks() const { return m_Factory.requests.back().callbacks; }

    TestVideoNativePlaybackFactory m_Factory;
    std::vector<Object*> m_Assets;
};
