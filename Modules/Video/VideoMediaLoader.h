#pragma once
// The platform media loader: owns one platform player for one platform playback. It opens
// a clip from a URL, a file, or a byte range inside a file (served to the platform through
// "nuvrovideo://" loading requests it answers itself), waits for the asset's keys and the
// player item, and configures a BGRA video output. Opening runs in three stages on the main
// thread, the later two as tasks of the update queue:
//   1. OpenWithURL / OpenWithFile: the asset is made and its keys start loading;
//   2. keys loaded: Prepare makes the item and the player (or retries a failed "tracks"
//      key up to four times);
//   3. the player has its item and the item's video track was read: ConfigureOutput makes
//      the video output, the loader is ready, and a play asked for early starts.
// Everything the platform reports (keys, finished seeks, the item's end, errors) reaches
// the engine's callbacks from the update queue, which the owner flushes once per frame.
// The item's notifications (its end, a failed play to the end, a stall) and the audio
// session's route changes are observed from the item's creation until Close.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Modules/Video/VideoMediaLoaderQueue.h"
#include "Modules/Video/VideoMediaLoaderRules.h"
#include "Platform/AVFoundation/AVAssetResourceLoader.h"
#include "Platform/AVFoundation/AVAudioMix.h"
#include "Platform/CoreVideo/CVPixelBuffer.h"
#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Utilities/CoreString.h"

namespace AVFoundation
{
class AVMutableComposition;
class AVURLAsset;
class AVPlayerItem;
class AVPlayerItemVideoOutput;
class AVPlayer;
} // namespace AVFoundation
class VideoDataFileProvider;
class VideoPlayback;

// Whether a video track of that media subtype carries alpha: 32-bit ARGB or BGRA frames,
// or ProRes 4444 of depth 32.
bool VideoTrackHasAlpha(uint32_t mediaSubType, int32_t depth);

class VideoMediaLoader final : public AVFoundation::AVAssetResourceLoaderDelegate
{
public:
    typedef VideoMediaLoaderQueue::ErrorCallback ErrorCallback;
    typedef void (*EventCallback)(void* target);
    // Seconds of the host's clock: the player's time and the wall clock of frame delivery.
    typedef std::function<double()> HostClock;

    // The owner's audio routing is read when the output is configured; it may be null.
    VideoMediaLoader(VideoPlayback* owner, bool hasSplitAlpha, HostClock clock);
    ~VideoMediaLoader();
    VideoMediaLoader(const VideoMediaLoader&) = delete;
    VideoMediaLoader& operator=(const VideoMediaLoader&) = delete;

    // False (status 2, the loader closed) for an empty path or a URL nothing opens.
    bool OpenWithURL(const char* path);
    // The clip is the range of the file (size 0: to its end); false (status 2, closed) when
    // the file cannot be read.
    bool OpenWithFile(const char* path, uint64_t offset, uint64_t size);
    void Close();
    // Detaches the loader from its owner: no task runs or is queued from here on.
    void StopOutput();

    bool IsReady() const { return m_Player != nullptr && m_PlayerReady; }
    const std::shared_ptr<AVFoundation::AVPlayerItem>& GetPlayerItem() const { return m_PlayerItem; }
    bool IsPlaying() const { return m_PlayState != kPlayStateStopped; }
    bool IsTerminated() const { return m_Queue.IsTerminated(); }
    int32_t GetStatus() const { return m_Status; }
    void SetStatus(int32_t status) { m_Status = status; }
    bool HasSplitAlpha() const { return m_HasSplitAlpha; }
    bool GetLoop() const { return m_Looping; }
    // Ignored before the loader is ready.
    void SetLoop(bool loop);

    void Play();
    void Pause();
    void Stop();
    // With callbacks on, the completion (null clears a stored one) runs from the update
    // queue once the seek finished.
    void SeekTo(const VideoMediaTime& time, bool doCallbacks, EventCallback completion, void* target, const VideoMediaTime& toleranceBefore,
                const VideoMediaTime& toleranceAfter);
    void SeekTo(const VideoMediaTime& time);
    bool CanStep() const;
    void StepForward();
    // Kept; applied while playing.
    void SetPlaybackRate(float rate);
    float GetPlaybackRate() const { return m_PlaybackRate; }

    // Zero until the video track was read (the time scale: 1000000000 until then).
    double GetFrameRate() const { return m_FrameRate; }
    int32_t GetTimeScale() const { return m_AssetTracksReady ? m_TimeScale : 1000000000; }
    double GetDuration() const { return m_Duration; }
    // The track's width, halved for a clip keeping colour and alpha side by side.
    uint32_t GetWidth() const;
    uint32_t GetHeight() const { return static_cast<uint32_t>(m_TrackHeight); }
    int32_t GetPixelFormat() const;
    VideoMediaTime GetCurrentTime() const;
    uint64_t GetReadChunkSize() const { return m_ReadChunkSize.load(std::memory_order_relaxed); }

    // Audio tracks, counted once the output is configured.
    uint16_t GetAudioTrackCount() const { return static_cast<uint16_t>(m_AudioTaps.size()); }
    // Empty when the track does not exist or has no language code.
    core::string GetAudioLanguageCode(uint16_t track) const;
    // 0 when the track does not exist or nothing decodes it.
    uint16_t GetAudioChannelCount(uint16_t track) const;
    uint32_t GetAudioSampleRate(uint16_t track) const;
    // Tracks the platform plays itself: 0 and false for a track out of range.
    void SetDirectAudioVolume(uint16_t track, float volume);
    float GetDirectAudioVolume(uint16_t track) const;
    void SetDirectAudioMute(uint16_t track, bool mute);
    bool GetDirectAudioMute(uint16_t track) const;
    // Stands for the platform's audio thread between two frames: the taps take the audio
    // played since the last call.
    void RenderAudio();

    void SetErrorCallback(ErrorCallback callback, void* target);
    void SetReadyCallback(EventCallback callback, void* target);
    void SetReachedEndCallback(EventCallback callback, void* target);

    // Main thread: formats and reports an error; other threads queue it.
    void ReportError(const core::string& message);
    void UpdateQueueAdd(VideoMediaLoaderQueue::Task task) { m_Queue.Add(std::move(task)); }
    void UpdateQueueFlush() { m_Queue.Flush(); }

    // The frame new since the last one delivered at that clip time, with a reference for
    // the caller; null when there is none.
    CoreVideo::CVPixelBufferRef CopyPixelBufferForItemTime(const VideoMediaTime& time);

    // Once per frame, before the flush: keys the platform has not answered for 30 s of the
    // host clock fail the load.
    void Poll();

    // The resource loader's delegate: serves the byte ranges of a file-range clip.
    bool shouldWaitForLoadingOfRequestedResource(AVFoundation::AVAssetResourceLoadingRequest& request) override;
    void didCancelLoadingRequest(AVFoundation::AVAssetResourceLoadingRequest&) override {}
    static bool SchemeSupported(const char* scheme);

private:
    enum PlayState
    {
        kPlayStateRequested = 0,
        kPlayStatePlaying = 1,
        kPlayStateStopped = 2,
    };
    bool Open(const std::string& url);
    void Prepare(const std::shared_ptr<AVFoundation::AVURLAsset>& asset, const std::vector<std::string>& keys);
    void ObserveItemStatus();
    void ObserveCurrentItem(bool hasItem);
    void ConfigureOutput();
    bool ConfigureAudioOutput();
    void InstallDirectAudioMix(uint16_t track);
    void SetEffectivePlayerRate(float rate);
    // Compresses the composition to the asset's duration divided by the divisor.
    void ScaleComposition(int32_t divisor);
    void ObserveNotifications();
    // What the platform's notifications call: the item's end, a failed play to the end with
    // the error's description, a stall, an audio route change whose reason is given.
    void PlayerReachedEnd();
    void PlayerItemFailedToPlayToEndTime(const std::string& error);
    void HandleStallNotification();
    void HandleAudioHardwareRouteChanged(int64_t reason);
    core::string AssetURLText() const;
    double Now() const;

    // Lets a key load that completes after the loader went away find nothing to queue to.
    struct Link
    {
        std::mutex mutex;
        VideoMediaLoader* loader;
    };
    std::shared_ptr<Link> m_Link;
    std::shared_ptr<AVFoundation::AVURLAsset> m_Asset;
    std::shared_ptr<AVFoundation::AVPlayerItem> m_PlayerItem;
    std::unique_ptr<AVFoundation::AVPlayer> m_Player;
    std::unique_ptr<AVFoundation::AVPlayerItemVideoOutput> m_VideoOutput;
    std::shared_ptr<AVFoundation::AVMutableComposition> m_Composition;
    int32_t m_CompositionRateMultiplier = 0;
    VideoMediaTime m_PendingSeekTime;
    bool m_ChangingCompositionRateMultiplier = false;
    // The item's end arrived while a multiplier change waited for its seek: it is looked
    // at again once the seek lands.
    bool m_EndArrivedWhileChangingMultiplier = false;
    std::unique_ptr<VideoDataFileProvider> m_DataProvider;
    Mutex m_DataProviderLock;
    VideoPlayback* m_Owner;
    HostClock m_Clock;
    VideoMediaLoaderQueue m_Queue;
    struct DirectAudioInfo
    {
        float volume = 1.0f;
        float mute = 0.0f;
    };
    std::vector<AVFoundation::MTAudioProcessingTapRef> m_AudioTaps;
    std::vector<DirectAudioInfo> m_DirectAudioInfos;
    bool m_Initialized = false;
    bool m_KeysPending = false;
    double m_KeysRequestedAt = 0.0;
    bool m_PlayerReady = false;
    bool m_PlayerItemReady = false;
    bool m_AssetTracksReady = false;
    bool m_IsHttp = false;
    std::atomic<uint64_t> m_ReadChunkSize{0};
    int32_t m_FailedLoadTracksAttempts = 0;
    int32_t m_PlayState = kPlayStateStopped;
    double m_TrackWidth = 0.0;
    double m_TrackHeight = 0.0;
    int32_t m_TimeScale = 0;
    double m_Duration = 0.0;
    float m_PlaybackRate = 1.0f;
    double m_FrameRate = 0.0;
    bool m_SourceHasAlpha = false;
    bool m_HasSplitAlpha;
    int32_t m_Status = 0;
    double m_LastProducedPixelBufferTime;
    bool m_HaveReportedConnectivityError = false;
    EventCallback m_ReadyCallback = nullptr;
    void* m_ReadyCallbackTarget = nullptr;
    EventCallback m_ReachedEndCallback = nullptr;
    void* m_ReachedEndCallbackTarget = nullptr;
    EventCallback m_SeekCompletedCallback = nullptr;
    void* m_SeekCompletedCallbackTarget = nullptr;
    bool m_Looping = false;
};
