#pragma once
// The one video manager: the list of registered video players in registration order, the
// internal reference time that players following internal time run against, and the
// engine's pause state. Each frame "PreUpdate/UpdateVideo" advances the internal time by
// the real time that passed, updates every player and lets the playback manager schedule
// its work; "PostLateUpdate/UpdateVideo" renders the players whose output is a render
// texture, while player rendering is on and the graphics device is in a valid state.

#include "Modules/Video/VideoPresentationClock.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Utilities/dynamic_array.h"

class VideoPlayer;

class VideoManager : public IVideo
{
public:
    VideoManager();
    ~VideoManager() override;
    VideoManager(const VideoManager&) = delete;
    VideoManager& operator=(const VideoManager&) = delete;

    void AddVideoPlayer(VideoPlayer* player);
    // An absent player is ignored.
    void RemoveVideoPlayer(VideoPlayer* player);
    void Update();
    void OnPauseChanged(bool paused);
    void RenderToTargetTextures() override;

    const VideoReferenceTime& GetInternalTime() const { return m_InternalTime; }
    const dynamic_array<VideoPlayer*>& GetPlayers() const { return m_Players; }
    bool IsPaused() const { return m_Paused; }

private:
    dynamic_array<VideoPlayer*> m_Players;
    double m_LastRealTime = -1.0;
    VideoReferenceTime m_InternalTime;
    bool m_Paused = false;
};

VideoManager* GetVideoManagerPtr();

// The real time since start-up the manager measures with: the time manager's unless a
// test installs its own (null restores it).
typedef double (*VideoRealTimeSource)();
void SetVideoRealTimeSource(VideoRealTimeSource source);

// Class callbacks of VideoPlayer: the manager lives from the class's initialisation to its
// clean-up, which also shuts the playback manager down.
void InitializeVideoManager();
void CleanupVideoManager();

// The module's start and end: the pause notification and the two player-loop systems.
void VideoModuleInitialize();
void VideoModuleCleanup();
// The two player-loop systems' bodies.
void UpdateVideo();
void UpdateVideoPostLate();
