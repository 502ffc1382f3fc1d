#pragma once
// A playback the engine decodes itself: it owns its media and the output that holds the
// decoded frames. The media opens on the background job queue; afterwards the playback
// manager lets it schedule its seek, flush and decode jobs, which run one after the other
// in a chain of job dependencies, so media and output are never used by two jobs at once.
// A seek generation, raised by every seek, lets superseded jobs skip their work.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "Modules/Video/VideoPlayback.h"
#include "Modules/Video/VideoPresentationClock.h"
#include "Runtime/Concurrency/JobQueue.h"

class JobBatchDispatcher;
class VideoClipMedia;
class VideoMediaOutput;

class VideoClipPlayback : public VideoPlayback
{
public:
    typedef void (*Callback)(void* userData);

    VideoClipPlayback(const VideoPlaybackRequest& request, uint32_t frameQueueCapacity);
    ~VideoClipPlayback() override;

    bool IsPlaying() const override { return m_Clock.IsPlaying(); }
    bool CanSetTime() const override { return true; }
    double GetTime() const override;
    bool CanStep() const override { return true; }
    bool GetLoop() const override { return m_Loop; }
    void SetLoop(bool loop) override { m_Loop = loop; }
    uint32_t GetWidth() const override { return m_Width; }
    uint32_t GetHeight() const override { return m_Height; }
    float GetFrameRate() const override;
    float GetDuration() const override;
    uint64_t GetFrameCount() const override;
    int32_t GetPixelFormat() const override;
    int32_t GetStatus() const override { return m_Status; }
    bool IsReady() const override;
    bool IsPrepared() const override { return m_Opened; }
    bool CanSetSkipOnDrop() const override { return true; }
    void SetSkipOnDrop(bool skip) override { m_SkipOnDrop = skip; }
    bool GetSkipOnDrop() const override { return m_SkipOnDrop; }
    uint16_t GetAudioTrackCount() const override;
    core::string GetAudioLanguageCode(uint16_t track) const override;
    uint16_t GetAudioChannelCount(uint16_t track) const override;
    uint32_t GetAudioSampleRate(uint16_t track) const override;
    bool SupportsDirectAudio() const override { return true; }
    float GetDirectAudioVolume(uint16_t track) const override;
    void SetDirectAudioVolume(uint16_t track, float volume) override;
    bool GetDirectAudioMute(uint16_t track) const override;
    void SetDirectAudioMute(uint16_t track, bool mute) override;
    uint32_t GetPixelAspectRatioNumerator() const override;
    uint32_t GetPixelAspectRatioDenominator() const override;
    void Update() override;
    // Also once the open job ended without a media: nothing of the playback runs then.
    bool CanDestroyNow() const override;
    void RequestDestroy() override { m_DestroyRequested = true; }
    bool IsDestroyRequested() const { return m_DestroyRequested; }
    // Cancels an open still running, waits for its job and finishes it: a playback given
    // back meanwhile releases itself.
    void FinishOpenNow();
    void Play() override {}
    void Pause() override {}
    void Stop() override;
    void SeekToTime(SeekCallback callback, void* userData, double time) override;
    void SeekToFrame(int64_t frame, SeekCallback callback, void* userData) override;
    void StepForward() override;
    float GetPlaybackRate() const override { return static_cast<float>(m_Clock.GetClockSpeed()); }
    void SetPlaybackRate(float rate) override;
    VideoPresentationClock& GetPresentationClock() override { return m_Clock; }
    bool TryGetFrame(Texture* target, int64_t& frameIndex) override;
    bool TryGetNextFrame(Texture* target, int64_t& frameIndex) override;
    void SetupAudioTrack(uint16_t track) override;

    void ScheduleDecodeJobs(JobBatchDispatcher& dispatcher);
    void RequestCatchUpSeek(double time);

    VideoClipMedia* GetMedia() const { return m_Media; }
    VideoMediaOutput* GetOutput() const { return m_Output; }
    bool HasPendingSeek() const { return m_PendingSeekTime.load(std::memory_order_acquire) >= 0.0 || !m_SeekOperations.empty(); }
    bool IsFlushRequested() const { return m_FlushRequested.load(std::memory_order_acquire); }
    bool IsOpenJobDone() const;
    const JobFence& GetDecodeFence() const { return m_DecodeFence; }
    const JobFence& GetOpenFence() const { return m_OpenFence; }
    std::atomic<uint32_t>& GetSeekGeneration() { return m_SeekGeneration; }
    size_t GetSeekOperationCount() const { return m_SeekOperations.size(); }
    float GetSchedulingWeight() const { return m_SchedulingWeight; }
    uint32_t m_RecentPicks = 0;

private:
    struct OpenJob;
    struct SeekJob;
    struct SeekOperation
    {
        JobFence fence;
        SeekCallback callback = nullptr;
        void* userData = nullptr;
        double time = -1.0;
        std::shared_ptr<std::atomic<bool>> result;
    };
    struct DirectAudio
    {
        float volume = 1.0f;
        bool mute = false;
    };

    static void OpenMediaJob(void* record);
    static void SeekMediaJob(void* record);
    static void FlushMediaJob(void* record);
    static void CatchUpRequested(void* playback, double time);
    static void OnCatchUpSeekDone(void* playback);
    void FinishOpen();
    void CompleteSeeks();
    void CheckLoopPoint();
    bool PresentFrameAt(Texture* target, int64_t& frameIndex, double time);
    bool IsFlushRunning() const;
    // The media's attributes are read only once the open job handed them over.
    bool MediaReady() const { return m_MediaReady && m_Media != nullptr; }

    bool m_Opened = false;
    bool m_MediaReady = false;
    std::atomic<double> m_PendingSeekTime{-1.0};
    std::atomic<bool> m_FlushRequested{false};
    JobFence m_FlushFence;
    bool m_RestartPending = false;
    std::vector<SeekOperation> m_SeekOperations;
    VideoClipMedia* m_Media = nullptr;
    VideoMediaOutput* m_Output = nullptr;
    std::vector<DirectAudio> m_DirectAudio;
    std::atomic<OpenJob*> m_FinishedOpenJob{nullptr};
    std::atomic<bool> m_OpenJobEnded{false};
    VideoClipPresentationClock m_Clock;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    float m_SchedulingWeight = 1.0f;
    bool m_Loop = false;
    std::atomic<int32_t> m_Status{0};
    bool m_SkipOnDrop = true;
    VideoPlaybackCallbacks::ReachedEndCallback m_ReachedEndCallback = nullptr;
    VideoPlaybackCallbacks::ReadyCallback m_ReadyCallback = nullptr;
    void* m_UserData = nullptr;
    SeekCallback m_PendingSeekCallback = nullptr;
    void* m_PendingSeekUserData = nullptr;
    bool m_DestroyRequested = false;
    double m_LastEndCheck = -1.0;
    JobFence m_DecodeFence;
    std::atomic<uint32_t> m_SeekGeneration{0};
    JobFence m_OpenFence;
    bool m_FirstFrameAfterSeek = true;
};

// What becomes of a playback whose destruction was asked for while it opened: the playback
// manager's release, called by the playback once its opening ended.
typedef void (*VideoPlaybackReleaseFunction)(VideoPlayback* playback);
void SetVideoPlaybackReleaseFunction(VideoPlaybackReleaseFunction function);
