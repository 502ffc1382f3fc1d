/*
 * Runs the registered video players from two player-loop callbacks: one advances the internal
 * clock and updates players and playbacks, the later one renders to target textures. A single
 * global manager holds the state, and the free functions check that it exists before using it.
 * Module start-up installs the hooks and class initialisation creates the manager, as two separate
 * pairs of calls, so a hook can run while there is no manager.
 */
#include "Modules/Video/VideoManager.h"

#include <algorithm>

#include "Modules/Video/VideoDecodeShader.h"
#include "Modules/Video/VideoPlayback.h"
#include "Modules/Video/VideoPlaybackMgr.h"
#include "Modules/Video/VideoPlayer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"

namespace
{
VideoManager* s_VideoManager = nullptr;

double TimeManagerRealTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetRealtimeSinceStartup() : 0.0;
}

// Never null, because the setter puts the default back for null; `Update` relies on that and calls
// it unchecked.
VideoRealTimeSource s_RealTimeSource = &TimeManagerRealTime;

void OnPlayerPauseChanged(bool paused)
{
    if (s_VideoManager != nullptr)
        s_VideoManager->OnPauseChanged(paused);
}
} // namespace

void SetVideoRealTimeSource(VideoRealTimeSource source)
{
    s_RealTimeSource = source != nullptr ? source : &TimeManagerRealTime;
}

VideoManager::VideoManager() : m_Players(kMemVideo)
{
    m_InternalTime.Reset();
}

VideoManager::~VideoManager() = default;

// The list holds plain pointers and does not own the players, so a player must be removed before
// it is destroyed. A duplicate is refused because it would be updated and rendered twice in a
// frame.
void VideoManager::AddVideoPlayer(VideoPlayer* player)
{
    if (player == nullptr || std::find(m_Players.begin(), m_Players.end(), player) != m_Players.end())
    {
        WarningString("VideoManager::AddVideoPlayer() : Invalid VideoPlayer");
        return;
    }
    // Gives a player added during a pause the same held state as those already listed.
    player->SetEngineRunning(!m_Paused);
    m_Players.push_back(player);
}

void VideoManager::RemoveVideoPlayer(VideoPlayer* player)
{
    auto found = std::find(m_Players.begin(), m_Players.end(), player);
    if (found != m_Players.end())
        m_Players.erase(found);
}

void VideoManager::Update()
{
    const double now = s_RealTimeSource();
    // A negative value means no update has run yet. The first one then measures a delta of 0, so
    // starting at 500.0 does not jump the internal time by 500 seconds.
    if (m_LastRealTime < 0.0)
        m_LastRealTime = now;
    const double delta = now - m_LastRealTime;
    m_LastRealTime = now;
    // Advanced before the players, so all of them see the same time within a frame.
    m_InternalTime.Advance(delta);
    // A player's update may register or unregister players: the count is read each turn.
    for (size_t i = 0; i < m_Players.size(); ++i)
        m_Players[i]->Update();
    if (VideoPlaybackMgr* playbacks = VideoPlaybackMgr::Get())
        playbacks->Update();
}

// The two directions differ: a pause goes through the player's own pause handler, while the end of
// a pause only supplies the engine-running condition, leaving the player's other play conditions
// to decide.
void VideoManager::OnPauseChanged(bool paused)
{
    for (size_t i = 0; i < m_Players.size(); ++i)
    {
        if (paused)
            m_Players[i]->OnEnginePaused();
        else
            m_Players[i]->SetPlayCondition(kVideoPlayEngineRunning);
    }
    m_Paused = paused;
}

void VideoManager::RenderToTargetTextures()
{
    for (size_t i = 0; i < m_Players.size(); ++i)
        m_Players[i]->RenderToTargetTexture();
}

VideoManager* GetVideoManagerPtr()
{
    return s_VideoManager;
}

void InitializeVideoManager()
{
    if (s_VideoManager != nullptr)
        return;
    s_VideoManager = new VideoManager();
    SetIVideo(s_VideoManager);
}

void CleanupVideoManager()
{
    // The interface is cleared first so that it never points at a deleted manager.
    SetIVideo(nullptr);
    delete s_VideoManager;
    s_VideoManager = nullptr;
    VideoPlaybackMgr::Shutdown();
    ReleaseVideoDecodeResources();
}

void UpdateVideo()
{
    if (s_VideoManager != nullptr)
        s_VideoManager->Update();
}

void UpdateVideoPostLate()
{
    // Rendering and device state are tested on each call, so the pass resumes by itself once both
    // allow it.
    if (!IsPlayerRenderingEnabled() || s_VideoManager == nullptr)
        return;
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr || !device->IsValidState())
        return;
    s_VideoManager->RenderToTargetTextures();
}

void VideoModuleInitialize()
{
    // The `Contains` checks make a repeated call harmless: a hook registered twice would run twice
    // and outlast one clean-up. The loop slots need no such check, as setting them again stores
    // the same function.
    CallbackList<bool>& pause = GetGlobalCallbacks().playerPauseChanged;
    if (!pause.Contains(&OnPlayerPauseChanged))
        pause.Register(&OnPlayerPauseChanged);
    SetPlayerLoopCallback(kPlayerLoopPreUpdateUpdateVideo, &UpdateVideo);
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdateUpdateVideo, &UpdateVideoPostLate);
    CallbackList<int>& deviceEvents = GetGlobalCallbacks().graphicsDeviceEvent;
    if (!deviceEvents.Contains(&OnVideoDecodeDeviceEvent))
        deviceEvents.Register(&OnVideoDecodeDeviceEvent);
}

void VideoModuleCleanup()
{
    GetGlobalCallbacks().playerPauseChanged.Unregister(&OnPlayerPauseChanged);
    GetGlobalCallbacks().graphicsDeviceEvent.Unregister(&OnVideoDecodeDeviceEvent);
    SetPlayerLoopCallback(kPlayerLoopPreUpdateUpdateVideo, nullptr);
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdateUpdateVideo, nullptr);
}
