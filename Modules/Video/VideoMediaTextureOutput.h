#pragma once
// The output of a media that makes its frames in textures itself: decode jobs ask the
// media for its next frame (at most eight running), the frame due at a presentation time
// is the media's, and presenting copies it into the target. The media wraps nothing at
// the loop point: the playback adds the duration and rewinds the media with a flush job.

#include <atomic>
#include <cstdint>
#include <vector>

#include "Modules/Video/VideoMediaOutput.h"

class VideoMediaTextureOutput : public VideoMediaOutput
{
public:
    static constexpr int32_t kMaxRunningDecodes = 8;

    explicit VideoMediaTextureOutput(VideoClipMedia& media);

    // No job: the dependency is passed on.
    void Flush(JobFence& outFence, JobBatchDispatcher& dispatcher, const JobFence& dependsOn) override;
    bool IsReady() override;
    bool HasPendingFrames() override;
    uint32_t GetBufferedFrameCount() override;
    bool GetFrameForTime(VideoPlayback& playback, VideoClipImage*& outFrame, double time) override;
    bool PresentFrame(Texture* target, VideoClipImage* frame, VideoPlayback& playback, bool discontinuity, int64_t& outIndex, double time) override;
    int32_t GetPixelFormat() const override;
    bool DecoderWrapsLoop() const override { return false; }
    bool GetNextFrameTime(double& time) override;
    void AddTimeOffset(double seconds) override { m_LoopTimeOffset += seconds; }
    void SkipTo(VideoPlayback&, double, double) override {}
    void ScheduleDecode(JobFence& outFence, std::vector<AudioSampleProvider*> providers, VideoClipMedia& media, bool loop,
                        std::atomic<uint32_t>* seekGeneration, JobBatchDispatcher& dispatcher, const JobFence& dependsOn, float speed) override;
    int32_t GetFreeFrameSlots() override;
    VideoMedia* GetMedia() const override;

    double GetLoopTimeOffset() const { return m_LoopTimeOffset; }
    double GetLastFrameTime() const { return m_LastFrameTime; }
    int32_t GetRunningDecodes() const { return m_DecodesRunning.load(); }

private:
    struct DecodeRecord;
    static void DecodeJob(void* record);

    dynamic_array<float> m_SampleBuffer{kMemVideo};
    std::atomic<int32_t> m_DecodesRunning{0};
    double m_LoopTimeOffset = 0.0;
    double m_LastFrameTime = 0.0;
    // What a presentation without skipping refers to: the media's last frame time.
    VideoClipImage m_LastFrame;
};

// The output an opened media is given: a texture-capable media's own, else frames in memory.
VideoMediaOutput* CreateVideoMediaOutput(VideoClipMedia& media, bool textureOutput, uint32_t frameQueueCapacity);
