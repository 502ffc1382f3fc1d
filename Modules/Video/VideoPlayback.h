#pragma once
// VideoPlayback: the one interface through which a video player drives a movie, whoever
// decodes it (the platform's player or the engine's decoder). The shared part starts,
// pauses and stops together with the presentation clock, runs seeks whose completion
// re-anchors the clock, counts frames skipped between two presented frames, keeps the
// playback in step with a reference clock, and routes each audio track to an AudioSource,
// to direct output or to a provider for scripts only.

#include <cstdint>
#include <vector>

#include "Modules/Audio/AudioSampleProvider.h"
#include "Modules/Video/VideoPresentationClock.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

class Texture;

class VideoPlayback
{
public:
    typedef void (*FrameDroppedCallback)(void* userData, int64_t frames);
    typedef void (*TimeChangedCallback)(void* userData, double time);
    typedef void (*SeekCallback)(void* userData);

    VideoPlayback();
    virtual ~VideoPlayback();
    VideoPlayback(const VideoPlayback&) = delete;
    VideoPlayback& operator=(const VideoPlayback&) = delete;

    virtual bool IsPlaying() const = 0;
    virtual bool CanSetTime() const = 0;
    virtual double GetTime() const = 0;
    virtual bool CanStep() const = 0;
    virtual bool GetLoop() const = 0;
    virtual void SetLoop(bool loop) = 0;
    virtual uint32_t GetWidth() const = 0;
    virtual uint32_t GetHeight() const = 0;
    virtual float GetFrameRate() const = 0;
    virtual float GetDuration() const = 0;
    virtual uint64_t GetFrameCount() const = 0;
    virtual int32_t GetPixelFormat() const = 0;
    virtual int32_t GetStatus() const = 0;
    virtual bool IsReady() const = 0;
    virtual bool IsPrepared() const { return IsReady(); }
    virtual bool CanSetSkipOnDrop() const { return false; }
    virtual void SetSkipOnDrop(bool) {}
    virtual bool GetSkipOnDrop() const { return true; }
    virtual float GetPlaybackSpeed() const { return GetPlaybackRate(); }
    virtual void SetPlaybackSpeed(float speed);
    virtual uint16_t GetAudioTrackCount() const = 0;
    virtual core::string GetAudioLanguageCode(uint16_t track) const = 0;
    virtual uint16_t GetAudioChannelCount(uint16_t track) const = 0;
    virtual uint32_t GetAudioSampleRate(uint16_t track) const = 0;
    virtual bool SupportsDirectAudio() const = 0;
    virtual float GetDirectAudioVolume(uint16_t track) const = 0;
    virtual void SetDirectAudioVolume(uint16_t track, float volume) = 0;
    virtual bool GetDirectAudioMute(uint16_t track) const = 0;
    virtual void SetDirectAudioMute(uint16_t track, bool mute) = 0;
    virtual uint32_t GetPixelAspectRatioNumerator() const { return 1; }
    virtual uint32_t GetPixelAspectRatioDenominator() const { return 1; }
    virtual void Update();
    virtual bool CanDestroyNow() const { return true; }
    virtual void RequestDestroy() {}
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    virtual void SeekToTime(SeekCallback callback, void* userData, double time) = 0;
    virtual void SeekToFrame(int64_t frame, SeekCallback callback, void* userData) = 0;
    virtual void StepForward() = 0;
    virtual float GetPlaybackRate() const = 0;
    virtual void SetPlaybackRate(float rate) = 0;
    virtual VideoPresentationClock& GetPresentationClock() = 0;
    virtual bool TryGetFrame(Texture* target, int64_t& frameIndex) = 0;
    virtual bool TryGetNextFrame(Texture* target, int64_t& frameIndex) { return TryGetFrame(target, frameIndex); }
    virtual void SetupAudioTrack(uint16_t) {}

    void StartPlayback();
    void PausePlayback();
    void StopPlayback();
    void Seek(SeekCallback callback, void* userData, double time);
    void SeekFrame(int64_t frame, SeekCallback callback, void* userData);
    void SetReferenceClock(const VideoReferenceTime* clock, TimeChangedCallback callback, void* userData);
    void SetFrameDroppedCallback(FrameDroppedCallback callback, void* userData);
    bool UpdateFrame(Texture* target, int64_t* frameIndex);
    bool IsClockRunning();
    // The index of the frame UpdateFrame delivered last; -1 before the first.
    int64_t GetLastFrameIndex() const { return m_LastFrameIndex; }
    void ResyncToReferenceClock();

    // Media kinds from a path's extension: 0 for the platform's containers and remote
    // URLs, 3 "ogv", 4 "vp8", "webm" and "resource", 6 anything else local.
    static int32_t GetMediaKindFromPath(const char* path);
    // True for the kinds something in this system plays (0 and 4).
    static bool CanPlayPath(const char* path);
    double GetResyncLead() const { return m_ResyncLead; }

    // Audio routing. The target source is an AudioSource's instance ID (0 for none).
    void SetAudioTarget(uint16_t track, bool enabled, bool apiOnly, int32_t targetSource);
    bool SetupAudioOutput(uint16_t track, uint16_t channels, uint32_t sampleRate);
    void ReleaseAudioOutputs();
    void ClearAudioProviders();
    bool HasAudioTarget(uint16_t track) const;
    bool IsAudioTrackEnabled(uint16_t track) const;
    uint32_t GetAudioProviderId(uint16_t track) const;
    const AudioSampleProviderHandle& GetAudioProvider(uint16_t track) const;
    bool IsAudioTrackActive(uint16_t track) const { return track < m_AudioTargets.size() && m_AudioTargets[track].active; }
    AudioSampleProviderChannel* GetAudioChannel(uint16_t track) const { return track < m_AudioTargets.size() ? m_AudioTargets[track].channel : nullptr; }

protected:
    struct AudioTarget
    {
        AudioTarget() = default;
        AudioTarget(AudioTarget&& other) noexcept;
        AudioTarget& operator=(AudioTarget&& other) noexcept;
        ~AudioTarget();

        int32_t targetSource = 0;
        bool hasTargetSource = false;
        AudioSampleProviderChannel* channel = nullptr;
        AudioSampleProviderHandle provider;
        bool enabled = false;
        bool active = true;
        bool apiOnly = false;
    };

    void UpdateAudioOutputs();
    static void OnSeekDone(void* playback);
    static void OnResyncSeekDone(void* playback);

    std::vector<AudioTarget> m_AudioTargets;
    FrameDroppedCallback m_FrameDroppedCallback = nullptr;
    void* m_FrameDroppedUserData = nullptr;
    double m_ResyncLead = 0.5;
    TimeChangedCallback m_TimeChangedCallback = nullptr;
    void* m_TimeChangedUserData = nullptr;
    SeekCallback m_SeekCallback = nullptr;
    void* m_SeekUserData = nullptr;
    int64_t m_LastFrameIndex = -1;
    bool m_FrameDiscontinuity = true;
};

// A playback that the platform's player decodes: the playback is its own presentation
// clock, whose time and speed are the player's.
class VideoNativePlayback : public VideoPlayback, public VideoPresentationClock
{
public:
    VideoPresentationClock& GetPresentationClock() override { return *this; }
    double GetClockTime() const override { return GetTime(); }
    double GetClockSpeed() const override { return static_cast<double>(GetPlaybackRate()); }
};

struct VideoPlaybackCallbacks
{
    typedef void (*ErrorCallback)(void* userData, const char* message);
    typedef void (*ReadyCallback)(void* userData);
    typedef void (*ReachedEndCallback)(void* userData);
    ErrorCallback error = nullptr;
    ReadyCallback ready = nullptr;
    ReachedEndCallback reachedEnd = nullptr;
    void* userData = nullptr;
};

struct VideoPlaybackRequest
{
    core::string path;
    core::string originalPath;
    uint64_t offset = 0;
    uint64_t size = 0;
    int32_t kind = 6;
    bool textureOutput = false;
    bool splitAlpha = false;
    VideoPlaybackCallbacks callbacks;
};

// Makes the platform's playbacks.
class VideoNativePlaybackFactory
{
public:
    virtual ~VideoNativePlaybackFactory() = default;
    virtual bool CanCreate(int32_t kind, bool textureOutput) const = 0;
    virtual VideoNativePlayback* Create(const VideoPlaybackRequest& request, uint32_t frameQueueCapacity) = 0;
    virtual void ProcessPlatformEvents() = 0;
};

// The factory the playback manager asks: by default the platform's media player (kinds 0
// and 1, timed by the steady clock); tests install their own, null restores the default.
VideoNativePlaybackFactory& GetVideoNativePlaybackFactory();
void SetVideoNativePlaybackFactory(VideoNativePlaybackFactory* factory);

