#pragma once
// VideoPlayer: the component that plays one video from a VideoClip or a URL through a
// playback the playback manager makes for it. It creates the playback when asked to play
// (prepares), starts it once both play conditions hold (the engine runs and a play was
// requested), follows the engine's pause, routes the audio tracks, reports errors and
// queues its script events, which run once per frame at the end of its update. The video
// manager drives it; where the frames go is VideoPlayerRendering.cpp.
//
// Stream form after the Behaviour part: clip, camera alpha, camera 3D layout, camera,
// target texture, time reference, material renderer, material property (string), render
// mode, aspect ratio, data source, playback speed, audio output mode, audio sources
// (PPtr vector, align), direct volumes (float vector, align), URL (string, align),
// enabled tracks (bool vector, align twice), direct mutes (bool vector, align twice),
// controlled track count (UInt16), play on awake, skip on drop, looping, wait for first
// frame, frame-ready events (bools).

#include <cstdint>

#include "Modules/Video/VideoPresentationClock.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

class AudioSource;
class Camera;
class Renderer;
class RenderTexture;
class Texture;
class VideoClip;
class VideoPlayback;

enum VideoDataSource : int32_t
{
    kVideoSourceClip = 0,
    kVideoSourceURL = 1,
};

enum VideoRenderMode : int32_t
{
    kVideoRenderCameraFarPlane = 0,
    kVideoRenderCameraNearPlane = 1,
    kVideoRenderRenderTexture = 2,
    kVideoRenderMaterialOverride = 3,
    kVideoRenderAPIOnly = 4,
    kVideoRenderNone = 5,
};

enum VideoAspectRatio : int32_t
{
    kVideoAspectNoScaling = 0,
    kVideoAspectFitVertically = 1,
    kVideoAspectFitHorizontally = 2,
    kVideoAspectFitInside = 3,
    kVideoAspectFitOutside = 4,
    kVideoAspectStretch = 5,
};

enum VideoAudioOutputMode : int32_t
{
    kVideoAudioOutputNone = 0,
    kVideoAudioOutputAudioSource = 1,
    kVideoAudioOutputDirect = 2,
    kVideoAudioOutputAPIOnly = 3,
};

enum VideoTimeReference : int32_t
{
    kVideoTimeFreeRun = 0,
    kVideoTimeInternal = 1,
    kVideoTimeExternal = 2,
};

enum VideoPlayCondition : int32_t
{
    kVideoPlayEngineRunning = 0,
    kVideoPlayRequested = 1,
};

// The events a player raises to its script object, in the order they happened.
enum VideoPlayerEventKind : int32_t
{
    kVideoEventPrepareCompleted,
    kVideoEventStarted,
    kVideoEventFrameReady,
    kVideoEventLoopPointReached,
    kVideoEventFrameDropped,
    kVideoEventErrorReceived,
    kVideoEventSeekCompleted,
    kVideoEventClockResyncOccurred,
};

struct VideoPlayerEvent
{
    VideoPlayerEventKind kind;
    int64_t frame = 0;
    double time = 0.0;
    core::string message;
};

class VideoPlayer;
// Delivers one event; the default one calls the script class's static raiser with the
// player's script object. Tests install their own (null restores the default).
typedef void (*VideoPlayerEventDispatcher)(VideoPlayer& player, const VideoPlayerEvent& event);
void SetVideoPlayerEventDispatcher(VideoPlayerEventDispatcher dispatcher);

// The most tracks a URL player controls.
inline constexpr uint16_t kVideoMaxControlledAudioTracks = 64;

class VideoPlayer : public Behaviour
{
public:
    typedef Behaviour Super;

    VideoPlayer(MemLabelId label, int creationMode);
    ~VideoPlayer() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CleanupBeforeDestroy() override { Stop(); }
    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;
    void Reset() override;
    void ResetToDefaults() override { Reset(); }
    void RegisterWithManager() override;
    void UnregisterFromManager() override;

    void Prepare();
    void SetPlayCondition(VideoPlayCondition condition);
    void SetEngineRunning(bool running) { m_EngineRunning = running; }
    // The video manager's pause: the engine-running condition goes, and with it any
    // waiting play and seek.
    void OnEnginePaused();
    void Stop();
    void SetUrl(const char* url);
    bool IsPlaying() const;
    void Update() override;
    double GetTime() const;
    double GetFrameRate() const;
    uint64_t GetFrameCount() const;
    void SeekToTime(void (*completion)(void*), void* userData, double time);
    void SeekToFrame(int64_t frame);
    void ReportError(int code);

    // Rendering (VideoPlayerRendering.cpp).
    void SetupOutputTexture();
    void ReleaseOutputTexture();
    Texture* GetFrameTexture() const;
    void UpdateCameraHook(int renderMode);
    void UpdateMaterialOverride(int renderMode);
    void RenderToTargetTexture();

    VideoPlayback* GetPlayback() const { return m_Playback; }
    bool IsPrepared() const { return m_Prepared; }
    bool IsPreparing() const { return m_Preparing; }
    bool IsPlayPending() const { return m_PlayPending; }
    bool IsFirstFrameShown() const { return m_FirstFrameShown; }
    bool IsEngineRunning() const { return m_EngineRunning; }
    bool IsPlayRequested() const { return m_PlayRequested; }
    double GetPendingSeek() const { return m_PendingSeek; }
    bool IsPendingSeekByTime() const { return m_PendingSeekByTime; }
    const dynamic_array<VideoPlayerEvent>& GetPendingEvents() const { return m_PendingEvents; }
    RenderTexture* GetOutputTexture() const;
    bool IsOutputTargetTexture() const { return m_OutputIsTargetTexture; }
    int32_t GetHookedCameraID() const { return m_HookedCamera; }
    int32_t GetHookedCameraStage() const { return m_HookedCameraStage; }
    int32_t GetOverriddenRendererID() const { return m_OverriddenRenderer; }

    PPtr<VideoClip> m_VideoClip;
    float m_TargetCameraAlpha = 1.0f;
    int32_t m_TargetCamera3DLayout = 0;
    bool m_PlayOnAwake = true;
    PPtr<Camera> m_TargetCamera;
    PPtr<RenderTexture> m_TargetTexture;
    PPtr<Renderer> m_TargetMaterialRenderer;
    core::string m_TargetMaterialProperty;
    int32_t m_RenderMode = kVideoRenderNone;
    int32_t m_AspectRatio = kVideoAspectFitHorizontally;
    bool m_SkipOnDrop = true;
    core::string m_Url;
    int32_t m_DataSource = kVideoSourceClip;
    bool m_Looping = false;
    float m_PlaybackSpeed = 1.0f;
    bool m_WaitForFirstFrame = true;
    bool m_FrameReadyEventEnabled = false;
    int32_t m_AudioOutputMode = kVideoAudioOutputNone;
    uint16_t m_ControlledAudioTrackCount = 0;
    dynamic_array<bool> m_EnabledAudioTracks;
    dynamic_array<PPtr<AudioSource>> m_TargetAudioSources;
    dynamic_array<float> m_DirectAudioVolumes;
    dynamic_array<bool> m_DirectAudioMutes;
    int32_t m_TimeReference = kVideoTimeFreeRun;

private:
    void OnPrepared();
    void ApplySettings();
    void ApplyPendingSeek();
    void SetupTimeReference();
    void SetupAudioOutput();
    bool HasValidSource() const;
    VideoClip* ResolveClip() const;
    void RaiseEvent(VideoPlayerEventKind kind, int64_t frame = 0, double time = 0.0, const char* message = nullptr);
    void DispatchEvents();
    void RenderFrame(float x, float y, float width, float height);
    static void OnCameraRender(Camera& camera, void* userData);

    static void OnPlaybackError(void* userData, const char* message);
    static void OnLoopPoint(void* userData);
    static void OnFrameDropped(void* userData, int64_t frames);
    static void OnSeekCompleted(void* userData);
    static void OnClockResync(void* userData, double time);

    VideoPlayback* m_Playback = nullptr;
    int32_t m_OutputTextureID = 0;
    RenderTexture* m_OutputTexture = nullptr;
    bool m_OutputIsTargetTexture = false;
    double m_PendingSeek = -1.0;
    bool m_PendingSeekByTime = true;
    bool m_Prepared = false;
    bool m_FirstFrameShown = false;
    bool m_PlayPending = false;
    bool m_Preparing = false;
    int32_t m_HookedCamera = 0;
    int32_t m_HookedCameraStage = 3;
    int32_t m_OverriddenRenderer = 0;
    int32_t m_OverriddenProperty = -1;
    VideoReferenceTime m_ExternalTime;
    dynamic_array<VideoPlayerEvent> m_PendingEvents;
    bool m_EngineRunning = true;
    bool m_PlayRequested = false;
};

void RegisterVideoPlayerClass();
// The player's internal calls (set the URL, play, stop, is playing), also run by the
// script runtime's start through their registrar.
void RegisterVideoInternalCalls();
