#pragma once
// The outputs of engine-decoded playbacks. VideoMediaMemoryOutput decodes into a pool of
// frames (at most the playback's frame queue capacity), chooses the frame due at the
// presentation time, asks for catch-up seeks when decoding falls behind, and puts the
// chosen frame into the target texture. Decode jobs run in the playback's job chain, one at
// a time; they meet the main thread in the frame queue, whose lists change under its mutex.

#include <atomic>
#include <cstdint>
#include <list>
#include <vector>

#include "Modules/Audio/AudioSampleProvider.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Utilities/dynamic_array.h"

class JobBatchDispatcher;
class Texture;
class VideoClipMedia;
class VideoMedia;
class VideoPlayback;

// Where decode and seek durations are measured from; tests fix it.
typedef double (*VideoTimingClock)();
void SetVideoTimingClock(VideoTimingClock clock);
double VideoTimingNow();

// One frame slot of the pool.
struct VideoClipImage
{
    Image image{kMemVideo};
    Image uImage{kMemVideo};
    Image vImage{kMemVideo};
    int64_t frameIndex = -1;
    double time = 0.0;
    double loopOffset = 0.0;
    bool filled = false;
    bool inUse = false;
    // A presented frame whose upload the render thread has not run yet; the render thread
    // clears it, the frame's slot is used again only after.
    std::atomic<bool> uploadPending{false};

    double GetPresentationTime() const { return time + loopOffset; }
};

class VideoFrameQueue
{
public:
    VideoFrameQueue() = default;
    ~VideoFrameQueue();
    VideoFrameQueue(const VideoFrameQueue&) = delete;
    VideoFrameQueue& operator=(const VideoFrameQueue&) = delete;

    void Append(VideoClipImage* frame);
    size_t GetFrameCount() const { return m_FrameCount; }
    uint32_t GetFilledCount();
    // The first frame not in use, now in use and not filled; null when all are.
    VideoClipImage* AcquireEmpty();
    void Fill(VideoClipImage* frame, int64_t index, double time);
    void ReleaseEmpty(VideoClipImage* frame);
    // The filled frame with the largest presentation time below `time` (the earlier one
    // on ties), and the first and last presentation times of the filled frames.
    VideoClipImage* FindFrameForTime(double time, bool& anyFilled, double& firstTime, double& lastTime);
    // Empties every frame before this one; the frame itself goes to the release list when
    // presented, else it is emptied too.
    void ReleaseThrough(VideoClipImage* frame, bool presented);
    // A presented frame's upload is done: its slot can be used again. Any thread (the
    // render thread's callback); it touches the frame only.
    static void ReleaseAfterUpload(VideoClipImage* frame);
    void Flush();
    // Every frame of both lists, which the queue no longer holds.
    std::vector<VideoClipImage*> TakeAllFrames();
    void ClearLoopOffsets();
    bool GetFirstFilledTime(double& time);

    std::atomic<int32_t> m_DecodesRunning{0};
    std::atomic<double> m_LoopTimeOffset{0.0};

private:
    void Recycle();
    void Empty(VideoClipImage* frame);

    // Decode order: filled frames first, then the empty ones.
    std::list<VideoClipImage*> m_Frames;
    std::list<VideoClipImage*> m_Released;
    size_t m_FrameCount = 0;
    Mutex m_Mutex;
};

class VideoMediaOutput
{
public:
    enum Error
    {
        kErrorNone = 0,
        // The frames cannot be shown (no decode shader, or a pool without frames).
        kErrorCannotPresent = 8,
    };
    typedef void (*CatchUpCallback)(void* userData, double target);

    virtual ~VideoMediaOutput() = default;
    virtual void Flush(JobFence& outFence, JobBatchDispatcher& dispatcher, const JobFence& dependsOn) = 0;
    virtual bool IsReady() = 0;
    virtual bool HasPendingFrames() { return IsReady(); }
    virtual uint32_t GetBufferedFrameCount() = 0;
    virtual bool GetFrameForTime(VideoPlayback& playback, VideoClipImage*& outFrame, double time) = 0;
    virtual bool PresentFrame(Texture* target, VideoClipImage* frame, VideoPlayback& playback, bool discontinuity, int64_t& outIndex, double time) = 0;
    virtual int32_t GetPixelFormat() const = 0;
    virtual bool DecoderWrapsLoop() const = 0;
    virtual bool GetNextFrameTime(double& time) = 0;
    virtual void AddTimeOffset(double seconds) = 0;
    virtual void SkipTo(VideoPlayback& playback, double from, double to) = 0;
    // `providers` holds one handle per audio track (invalid ones for tracks without output).
    virtual void ScheduleDecode(JobFence& outFence, std::vector<AudioSampleProvider*> providers, VideoClipMedia& media, bool loop,
                                std::atomic<uint32_t>* seekGeneration, JobBatchDispatcher& dispatcher, const JobFence& dependsOn, float speed) = 0;
    virtual int32_t GetFreeFrameSlots() = 0;
    virtual int32_t GetError() const { return m_Error; }
    virtual void Start() {}
    virtual void OnPlaybackEnd() {}
    virtual void OnSpeedChanged() {}
    virtual VideoMedia* GetMedia() const = 0;
    virtual double GetCatchUpFrameCount() const { return 20.0; }

    // Where catch-up seeks go (the clip playback).
    void SetCatchUpCallback(CatchUpCallback callback, void* userData)
    {
        m_CatchUpCallback = callback;
        m_CatchUpUserData = userData;
    }
    double FramesToSeconds(VideoPlayback& playback, double frames) const;
    void CatchUp(VideoPlayback& playback, double time);

protected:
    int32_t m_Error = kErrorNone;
    VideoClipMedia* m_Media = nullptr;
    CatchUpCallback m_CatchUpCallback = nullptr;
    void* m_CatchUpUserData = nullptr;
};

class VideoMediaMemoryOutput : public VideoMediaOutput
{
public:
    VideoMediaMemoryOutput(VideoClipMedia& media, bool textureOutput, uint32_t frameQueueCapacity);
    ~VideoMediaMemoryOutput() override;

    void Flush(JobFence& outFence, JobBatchDispatcher& dispatcher, const JobFence& dependsOn) override;
    bool IsReady() override;
    uint32_t GetBufferedFrameCount() override { return m_Queue.GetFilledCount(); }
    bool GetFrameForTime(VideoPlayback& playback, VideoClipImage*& outFrame, double time) override;
    bool PresentFrame(Texture* target, VideoClipImage* frame, VideoPlayback& playback, bool discontinuity, int64_t& outIndex, double time) override;
    int32_t GetPixelFormat() const override;
    bool DecoderWrapsLoop() const override { return true; }
    bool GetNextFrameTime(double& time) override { return m_Queue.GetFirstFilledTime(time); }
    void AddTimeOffset(double seconds) override;
    void SkipTo(VideoPlayback& playback, double from, double to) override;
    void ScheduleDecode(JobFence& outFence, std::vector<AudioSampleProvider*> providers, VideoClipMedia& media, bool loop,
                        std::atomic<uint32_t>* seekGeneration, JobBatchDispatcher& dispatcher, const JobFence& dependsOn, float speed) override;
    int32_t GetFreeFrameSlots() override;
    void OnSpeedChanged() override { m_Queue.ClearLoopOffsets(); }
    // Frames in planes: the hidden component textures; an error without the decode shader.
    void Start() override;
    VideoMedia* GetMedia() const override;
    double GetCatchUpFrameCount() const override;

    bool IsYUVOutput() const { return m_YUVOutput; }
    bool HasPlanarChroma() const { return m_PlanarChroma; }
    // The decode table entry that draws this output's planes.
    int32_t SelectDecodePass() const;
    // Instance IDs of the component textures (0 before Start and for frames in memory).
    int32_t GetYTexture() const { return m_YTexture; }
    int32_t GetUTexture() const { return m_UTexture; }
    int32_t GetVTexture() const { return m_VTexture; }
    VideoFrameQueue& GetQueue() { return m_Queue; }
    double GetCatchUpFactor() const { return m_CatchUpFactor; }

private:
    struct DecodeRecord;
    static void DecodeJob(void* record);
    static void FlushJob(void* output);
    // Render-thread callbacks: a presented frame's upload ran; the frames of a destroyed
    // output are freed after every upload issued before.
    static void OnUploadDone(int eventId, void* frame);
    static void FreeFrames(int eventId, void* frames);
    double FrameDuration() const;

    VideoFrameQueue m_Queue;
    bool m_YUVOutput = false;
    bool m_SplitAlpha = false;
    bool m_PlanarChroma = true;
    int32_t m_MediaKind = 0;
    double m_CatchUpFactor = 1.0;
    int32_t m_YTexture = 0;
    int32_t m_UTexture = 0;
    int32_t m_VTexture = 0;
    dynamic_array<float> m_SampleBuffer{kMemVideo};
};
