/*
 * Puts a media's own textures behind the common output interface, so no frame pool is kept here
 * and most queries go straight to the media. ScheduleDecode starts a chain of jobs that share one
 * record and count themselves out of m_DecodesRunning. GetFrameForTime asks the media which frame
 * is due and PresentFrame copies it into the target by time. The factory at the end picks between
 * this output and the one that decodes into memory.
 */
#include "Modules/Video/VideoMediaTextureOutput.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Modules/Video/VideoDecodeRecord.h"
#include "Modules/Video/VideoMedia.h"
#include "Modules/Video/VideoPlayback.h"
#include "Runtime/Concurrency/JobSystem.h"

namespace
{
// A frame later than this past the presentation time is not shown yet.
constexpr double kFutureFrameTolerance = 5e-5;
constexpr double kCatchUpFrames = 5.0;
} // namespace

VideoMediaTextureOutput::VideoMediaTextureOutput(VideoClipMedia& media)
{
    m_Media = &media;
}

VideoMedia* VideoMediaTextureOutput::GetMedia() const
{
    return m_Media;
}

void VideoMediaTextureOutput::Flush(JobFence& outFence, JobBatchDispatcher&, const JobFence& dependsOn)
{
    outFence = dependsOn;
}

bool VideoMediaTextureOutput::IsReady()
{
    return m_Media->IsTextureOutputReady();
}

bool VideoMediaTextureOutput::HasPendingFrames()
{
    return m_Media->HasPendingTextureFrames();
}

uint32_t VideoMediaTextureOutput::GetBufferedFrameCount()
{
    return m_Media->GetBufferedTextureFrameCount();
}

int32_t VideoMediaTextureOutput::GetPixelFormat() const
{
    return m_Media->GetTexturePixelFormat();
}

bool VideoMediaTextureOutput::GetNextFrameTime(double& time)
{
    if (!m_Media->GetNextTextureFrameTime(time))
        return false;
    // Media times start over with each loop; with an offset of 4 s, a frame at 0.04 s is reported
    // as 4.04 s.
    time += m_LoopTimeOffset;
    return true;
}

int32_t VideoMediaTextureOutput::GetFreeFrameSlots()
{
    // The count can pass the limit, because ScheduleDecode adds a job even when no slot is free,
    // so the result is clamped at 0.
    return std::max(kMaxRunningDecodes - m_DecodesRunning.load(), 0);
}

struct VideoMediaTextureOutput::DecodeRecord : VideoDecodeRecord<VideoMediaTextureOutput>
{
    using VideoDecodeRecord::VideoDecodeRecord;
};

void VideoMediaTextureOutput::ScheduleDecode(JobFence& outFence, std::vector<AudioSampleProvider*> providers, VideoClipMedia& media, bool,
                                             std::atomic<uint32_t>* seekGeneration, JobBatchDispatcher& dispatcher, const JobFence& dependsOn, float)
{
    // With 3 jobs running this gives 5; with 8 running it still gives 1.
    const int32_t jobs = std::max(GetFreeFrameSlots(), 1);
    DecodeRecord* record = new DecodeRecord(*this, media, seekGeneration, providers);
    // Counted before scheduling, since each job subtracts one when it finishes.
    m_DecodesRunning.fetch_add(jobs);
    outFence = ScheduleVideoDecodeChain(dispatcher, &VideoMediaTextureOutput::DecodeJob, record, jobs, dependsOn);
}

void VideoMediaTextureOutput::DecodeJob(void* userData)
{
    DecodeRecord* record = static_cast<DecodeRecord*>(userData);
    VideoMediaTextureOutput& output = *record->output;
    VideoClipMedia& media = *record->media;
    if (record->IsCurrent() && media.WantsTextureFrame())
    {
        const double start = VideoTimingNow();
        const bool decoded = media.DecodeTextureFrame();
        media.m_DecodeTime.AddTimingSample(static_cast<float>(VideoTimingNow() - start));
        if (decoded)
            record->QueueDecodedAudio(output.m_SampleBuffer);
    }
    // Jobs overtaken by a newer seek skip the decode but must still reach this point, or their
    // slots and the shared record would never be released.
    output.m_DecodesRunning.fetch_sub(1);
    if (record->ReleaseJob())
        delete record;
}

bool VideoMediaTextureOutput::GetFrameForTime(VideoPlayback& playback, VideoClipImage*& outFrame, double time)
{
    outFrame = nullptr;
    const double duration = playback.GetDuration();
    // With a duration of 4 s, a time of 4.5 becomes 0.5 when looping, else a moment just before 4.
    if (duration > 0.0)
        time = playback.GetLoop() ? std::fmod(time, duration) : std::min(duration - kVideoLatestBeforeEnd, time);
    double frameTime = 0.0;
    if (!m_Media->GetTextureFrameForTime(time, frameTime))
        return false;
    m_LastFrameTime = frameTime;
    if (frameTime - time > kFutureFrameTolerance)
        return false;
    if (playback.GetSkipOnDrop())
    {
        if (playback.IsPlaying() && m_LastFrameTime < time - FramesToSeconds(playback, kCatchUpFrames))
        {
            CatchUp(playback, time);
            return false;
        }
        // Success with outFrame left null: PresentFrame finds the picture by time and ignores the
        // frame argument.
        return true;
    }
    // One object serves every call, so the returned frame is overwritten by the next one.
    m_LastFrame.time = m_LastFrameTime;
    m_LastFrame.frameIndex = m_Media->TimeToFrame(m_LastFrameTime);
    m_LastFrame.filled = true;
    outFrame = &m_LastFrame;
    return true;
}

bool VideoMediaTextureOutput::PresentFrame(Texture* target, VideoClipImage*, VideoPlayback&, bool discontinuity, int64_t& outIndex, double time)
{
    if (discontinuity)
        return false;
    const double duration = m_Media->GetDuration();
    const double at = duration > 0.0 ? std::fmod(time, duration) : time;
    if (m_Media->CopyTextureFrame(at, target))
        outIndex = m_Media->TimeToFrame(at);
    // True even when nothing was copied; outIndex then keeps the caller's value.
    return true;
}

VideoMediaOutput* CreateVideoMediaOutput(VideoClipMedia& media, bool textureOutput, uint32_t frameQueueCapacity)
{
    // A texture-capable media ignores textureOutput and the queue capacity. The caller owns the
    // result.
    if (media.SupportsTextureOutput())
        return new VideoMediaTextureOutput(media);
    return new VideoMediaMemoryOutput(media, textureOutput, frameQueueCapacity);
}
