#include "Modules/Video/VideoMediaOutput.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "Modules/Video/VideoDecodeRecord.h"
#include "Modules/Video/VideoDecodeShader.h"
#include "Modules/Video/VideoMedia.h"
#include "Modules/Video/VideoPlayback.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

VideoTimingClock s_TimingClock = &SteadySeconds;

// A presentation time just past the frame's own start still shows that frame.
constexpr double kLookaheadFrames = 0.01;
constexpr int kMinCatchUpClipFrames = 20;
constexpr double kNearFrames = 5.0;
constexpr double kCatchUpGrowth = 1.25;
// Hidden, not saved, not editable.
constexpr uint32_t kVideoComponentTextureHideFlags = 61;
// Media kinds of the platform's containers: files of their own, and data of a clip.
constexpr int32_t kMediaKindPlatformFile = 0;
constexpr int32_t kMediaKindPlatformData = 1;
} // namespace

void SetVideoTimingClock(VideoTimingClock clock)
{
    s_TimingClock = clock != nullptr ? clock : &SteadySeconds;
}

double VideoTimingNow()
{
    return s_TimingClock();
}

VideoFrameQueue::~VideoFrameQueue()
{
    for (VideoClipImage* frame : m_Frames)
        delete frame;
    for (VideoClipImage* frame : m_Released)
        delete frame;
}

void VideoFrameQueue::Append(VideoClipImage* frame)
{
    m_Mutex.Lock();
    m_Frames.push_back(frame);
    ++m_FrameCount;
    m_Mutex.Unlock();
}

uint32_t VideoFrameQueue::GetFilledCount()
{
    m_Mutex.Lock();
    uint32_t count = 0;
    for (const VideoClipImage* frame : m_Frames)
        count += frame->filled ? 1 : 0;
    m_Mutex.Unlock();
    return count;
}

VideoClipImage* VideoFrameQueue::AcquireEmpty()
{
    m_Mutex.Lock();
    VideoClipImage* found = nullptr;
    for (VideoClipImage* frame : m_Frames)
        if (!frame->inUse)
        {
            found = frame;
            found->inUse = true;
            found->filled = false;
            break;
        }
    m_Mutex.Unlock();
    return found;
}

void VideoFrameQueue::Fill(VideoClipImage* frame, int64_t index, double time)
{
    m_Mutex.Lock();
    frame->frameIndex = index;
    frame->time = time;
    frame->loopOffset = m_LoopTimeOffset.load(std::memory_order_relaxed);
    frame->filled = true;
    // Filled frames stay ahead of the empty ones, in decode order.
    m_Frames.remove(frame);
    auto position = std::find_if(m_Frames.begin(), m_Frames.end(), [](const VideoClipImage* other) { return !other->filled; });
    m_Frames.insert(position, frame);
    m_Mutex.Unlock();
}

void VideoFrameQueue::ReleaseEmpty(VideoClipImage* frame)
{
    m_Mutex.Lock();
    Empty(frame);
    m_Mutex.Unlock();
}

void VideoFrameQueue::Empty(VideoClipImage* frame)
{
    frame->filled = false;
    frame->inUse = false;
}

void VideoFrameQueue::Recycle()
{
    for (auto it = m_Released.begin(); it != m_Released.end();)
    {
        if (!(*it)->uploadPending.load(std::memory_order_acquire))
        {
            Empty(*it);
            m_Frames.push_back(*it);
            it = m_Released.erase(it);
        }
        else
            ++it;
    }
}

VideoClipImage* VideoFrameQueue::FindFrameForTime(double time, bool& anyFilled, double& firstTime, double& lastTime)
{
    m_Mutex.Lock();
    Recycle();
    VideoClipImage* best = nullptr;
    anyFilled = false;
    for (VideoClipImage* frame : m_Frames)
    {
        if (!frame->filled)
            break;
        const double presentation = frame->GetPresentationTime();
        if (!anyFilled)
            firstTime = presentation;
        lastTime = presentation;
        anyFilled = true;
        if (presentation < time && (best == nullptr || presentation > best->GetPresentationTime()))
            best = frame;
    }
    m_Mutex.Unlock();
    return best;
}

void VideoFrameQueue::ReleaseThrough(VideoClipImage* frame, bool presented)
{
    m_Mutex.Lock();
    std::vector<VideoClipImage*> before;
    for (VideoClipImage* other : m_Frames)
    {
        if (other == frame)
            break;
        before.push_back(other);
    }
    for (VideoClipImage* other : before)
    {
        m_Frames.remove(other);
        Empty(other);
        m_Frames.push_back(other);
    }
    m_Frames.remove(frame);
    if (presented)
    {
        frame->uploadPending.store(true, std::memory_order_relaxed);
        m_Released.push_back(frame);
    }
    else
    {
        Empty(frame);
        m_Frames.push_back(frame);
    }
    m_Mutex.Unlock();
}

void VideoFrameQueue::ReleaseAfterUpload(VideoClipImage* frame)
{
    frame->uploadPending.store(false, std::memory_order_release);
}

std::vector<VideoClipImage*> VideoFrameQueue::TakeAllFrames()
{
    m_Mutex.Lock();
    std::vector<VideoClipImage*> frames(m_Frames.begin(), m_Frames.end());
    frames.insert(frames.end(), m_Released.begin(), m_Released.end());
    m_Frames.clear();
    m_Released.clear();
    m_Mutex.Unlock();
    return frames;
}

void VideoFrameQueue::Flush()
{
    m_Mutex.Lock();
    for (VideoClipImage* frame : m_Frames)
        Empty(frame);
    m_LoopTimeOffset.store(0.0, std::memory_order_relaxed);
    m_Mutex.Unlock();
}

void VideoFrameQueue::ClearLoopOffsets()
{
    m_Mutex.Lock();
    m_LoopTimeOffset.store(0.0, std::memory_order_relaxed);
    for (VideoClipImage* frame : m_Frames)
        if (frame->filled)
            frame->loopOffset = 0.0;
    m_Mutex.Unlock();
}

bool VideoFrameQueue::GetFirstFilledTime(double& time)
{
    m_Mutex.Lock();
    const bool found = !m_Frames.empty() && m_Frames.front()->filled;
    if (found)
        time = m_Frames.front()->GetPresentationTime();
    m_Mutex.Unlock();
    return found;
}

double VideoMediaOutput::FramesToSeconds(VideoPlayback& playback, double frames) const
{
    double speed = playback.GetPlaybackRate();
    if (std::fabs(speed) < 1.0)
        speed = speed < 0.0 ? -1.0 : 1.0;
    const double rate = m_Media != nullptr ? m_Media->GetAttributes().GetFrameRate() : 0.0;
    const double frameDuration = rate > 0.0 ? 1.0 / rate : 0.0;
    return speed * frames * frameDuration * playback.GetFrameRate() / 30.0;
}

void VideoMediaOutput::CatchUp(VideoPlayback& playback, double time)
{
    double target = time + FramesToSeconds(playback, GetCatchUpFrameCount()) + (m_Media != nullptr ? m_Media->m_SeekTime.Get() : 0.0);
    const double duration = playback.GetDuration();
    if (playback.GetLoop() && duration > 0.0)
        target = std::fmod(target, duration);
    else
        target = std::min(target, duration);
    if (m_CatchUpCallback != nullptr)
        m_CatchUpCallback(m_CatchUpUserData, target);
}

VideoMediaMemoryOutput::VideoMediaMemoryOutput(VideoClipMedia& media, bool textureOutput, uint32_t frameQueueCapacity)
{
    m_Media = &media;
    const MediaAttributes& attributes = media.GetAttributes();
    m_MediaKind = attributes.GetMediaKind();
    uint32_t width = 0, height = 0;
    attributes.GetSize(width, height);
    if (textureOutput)
    {
        m_YUVOutput = m_MediaKind == 0 || m_MediaKind == 1 || m_MediaKind == 3 || m_MediaKind == 4 || m_MediaKind == 5;
        const int32_t mode = attributes.GetOutputMode();
        m_SplitAlpha = m_YUVOutput && (mode == kVideoOutputWithAlpha || mode == kVideoOutputSplitAlpha);
    }
    m_PlanarChroma = media.HasPlanarChroma();
    const int64_t mediaFrames = std::max<int64_t>(media.GetFrameCount(), 0);
    const uint64_t frames = std::min<uint64_t>(frameQueueCapacity, static_cast<uint64_t>(mediaFrames));
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    for (uint64_t i = 0; i < frames; ++i)
    {
        std::unique_ptr<VideoClipImage> frame(new VideoClipImage());
        bool made = false;
        if (m_YUVOutput)
        {
            const int yWidth = m_SplitAlpha ? w * 2 : w;
            frame->image.Allocate(yWidth, h, 0, kTexFormatAlpha8);
            frame->uImage.Allocate(yWidth / 2, h / 2, 0, m_PlanarChroma ? kTexFormatAlpha8 : kTexFormatRG16);
            if (m_PlanarChroma)
                frame->vImage.Allocate(yWidth / 2, h / 2, 0, kTexFormatAlpha8);
            made = frame->image.GetImageData() != nullptr && frame->uImage.GetImageData() != nullptr &&
                   (!m_PlanarChroma || frame->vImage.GetImageData() != nullptr);
        }
        else
        {
            frame->image.Allocate(w, h, 0, kTexFormatRGBA32);
            made = frame->image.GetImageData() != nullptr;
        }
        if (!made)
        {
            ErrorString(FormatString("Could not allocate video frame %llu of %llu (%d x %d); the playback keeps %llu", static_cast<unsigned long long>(i + 1),
                                     static_cast<unsigned long long>(frames), w, h, static_cast<unsigned long long>(i))
                            .c_str());
            break;
        }
        m_Queue.Append(frame.release());
    }
    // A pool without frames would wait for frames that are never decoded.
    if (m_Queue.GetFrameCount() == 0)
        m_Error = kErrorCannotPresent;
}

VideoMedia* VideoMediaMemoryOutput::GetMedia() const
{
    return m_Media;
}

double VideoMediaMemoryOutput::FrameDuration() const
{
    const double rate = m_Media->GetAttributes().GetFrameRate();
    return rate > 0.0 ? 1.0 / rate : 0.0;
}

bool VideoMediaMemoryOutput::IsReady()
{
    const size_t frames = m_Queue.GetFrameCount();
    return frames != 0 && m_Queue.GetFilledCount() >= frames / 2;
}

int32_t VideoMediaMemoryOutput::GetFreeFrameSlots()
{
    const int64_t free = static_cast<int64_t>(m_Queue.GetFrameCount()) - m_Queue.GetFilledCount() - m_Queue.m_DecodesRunning.load();
    return static_cast<int32_t>(std::max<int64_t>(free, 0));
}

int32_t VideoMediaMemoryOutput::GetPixelFormat() const
{
    if (m_YUVOutput)
        return m_SplitAlpha ? 1 : 0;
    const int32_t mode = m_Media->GetAttributes().GetOutputMode();
    return mode == kVideoOutputWithAlpha || mode == kVideoOutputSplitAlpha ? 1 : 0;
}

double VideoMediaMemoryOutput::GetCatchUpFrameCount() const
{
    const double count = static_cast<double>(m_Queue.GetFrameCount()) * m_Media->m_DecodeTime.Get() * m_Media->GetAttributes().GetFrameRate() * m_CatchUpFactor;
    return std::clamp(count, 5.0, 50.0);
}

struct VideoMediaMemoryOutput::DecodeRecord : VideoDecodeRecord<VideoMediaMemoryOutput>
{
    using VideoDecodeRecord::VideoDecodeRecord;
    bool yuv = false;
    bool loop = false;
};

void VideoMediaMemoryOutput::ScheduleDecode(JobFence& outFence, std::vector<AudioSampleProvider*> providers, VideoClipMedia& media, bool loop,
                                            std::atomic<uint32_t>* seekGeneration, JobBatchDispatcher& dispatcher, const JobFence& dependsOn,
                                            float speed)
{
    const int32_t jobs = std::max(GetFreeFrameSlots(), 1);
    DecodeRecord* record = new DecodeRecord(*this, media, seekGeneration, providers);
    record->yuv = m_YUVOutput;
    record->loop = speed != 0.0f && loop;
    m_Queue.m_DecodesRunning.fetch_add(jobs);
    outFence = ScheduleVideoDecodeChain(dispatcher, &VideoMediaMemoryOutput::DecodeJob, record, jobs, dependsOn);
}

void VideoMediaMemoryOutput::DecodeJob(void* userData)
{
    DecodeRecord* record = static_cast<DecodeRecord*>(userData);
    VideoMediaMemoryOutput& output = *record->output;
    VideoFrameQueue& queue = output.m_Queue;
    VideoClipMedia& media = *record->media;
    VideoClipImage* frame = nullptr;
    if (record->IsCurrent() && queue.GetFilledCount() < queue.GetFrameCount())
        frame = queue.AcquireEmpty();
    if (frame != nullptr)
    {
        VideoFrameInfo info;
        const double start = s_TimingClock();
        const bool decoded = record->yuv ? media.DecodeFrameYUV(&frame->image, &frame->uImage, frame->vImage.GetImageData() != nullptr ? &frame->vImage : nullptr, info)
                                         : media.DecodeFrameRGBA(frame->image, info);
        const double elapsed = s_TimingClock() - start;
        if (decoded)
        {
            record->QueueDecodedAudio(output.m_SampleBuffer);
            queue.Fill(frame, info.index, info.time);
            media.m_DecodeTime.AddTimingSample(static_cast<float>(elapsed));
        }
        else
            queue.ReleaseEmpty(frame);
        if (record->loop && info.index >= media.GetFrameCount() - 1)
        {
            media.Rewind();
            queue.m_LoopTimeOffset.fetch_add(media.GetDuration());
        }
    }
    queue.m_DecodesRunning.fetch_sub(1);
    if (record->ReleaseJob())
        delete record;
}

bool VideoMediaMemoryOutput::GetFrameForTime(VideoPlayback& playback, VideoClipImage*& outFrame, double time)
{
    bool anyFilled = false;
    double firstTime = 0.0;
    double lastTime = 0.0;
    VideoClipImage* frame = m_Queue.FindFrameForTime(time + kLookaheadFrames * FrameDuration(), anyFilled, firstTime, lastTime);
    outFrame = frame;
    if (!anyFilled)
        return false;
    if (playback.GetSkipOnDrop() && playback.GetFrameCount() > static_cast<uint64_t>(kMinCatchUpClipFrames) && playback.GetPlaybackRate() != 0.0f &&
        playback.IsPlaying())
    {
        const double far = FramesToSeconds(playback, GetCatchUpFrameCount());
        const double near = FramesToSeconds(playback, kNearFrames);
        bool catchUp = false;
        if (frame != nullptr)
            catchUp = time - frame->GetPresentationTime() > near;
        else
            catchUp = time - lastTime > near || firstTime - time > far;
        if (catchUp)
        {
            const double duration = playback.GetDuration();
            const double target = playback.GetLoop() && duration > 0.0 ? std::fmod(time, duration) : std::min(duration - kVideoLatestBeforeEnd, time);
            CatchUp(playback, target);
            m_CatchUpFactor *= kCatchUpGrowth;
        }
    }
    if (frame == nullptr)
        return false;
    m_CatchUpFactor = 1.0;
    return true;
}

namespace
{
Texture2D* Texture2DOf(int32_t instanceID)
{
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    return object != nullptr && object->Is<Texture2D>() ? static_cast<Texture2D*>(object) : nullptr;
}

// A hidden single-mip component texture without a CPU copy, so that frames upload straight
// into it.
int32_t MakeComponentTexture(const char* name, int width, int height, TextureFormat format)
{
    Texture2D* texture = CreateTexture2DObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemVideo);
    if (texture == nullptr)
        return 0;
    texture->SetHideFlags(kVideoComponentTextureHideFlags);
    texture->SetName(name);
    if (!texture->InitializeStorage(std::max(width, 1), std::max(height, 1), format, 0u, 1, 1))
    {
        Object::DestroyPersistentAware(texture);
        return 0;
    }
    texture->SetFilterMode(kTexFilterNearest);
    texture->Apply(false, true);
    return texture->GetInstanceID();
}

void DestroyComponentTexture(int32_t& instanceID)
{
    if (Texture2D* texture = Texture2DOf(instanceID))
        Object::DestroyPersistentAware(texture);
    instanceID = 0;
}
} // namespace

void VideoMediaMemoryOutput::OnUploadDone(int, void* frame)
{
    VideoFrameQueue::ReleaseAfterUpload(static_cast<VideoClipImage*>(frame));
}

void VideoMediaMemoryOutput::FreeFrames(int, void* frames)
{
    std::vector<VideoClipImage*>* list = static_cast<std::vector<VideoClipImage*>*>(frames);
    for (VideoClipImage* frame : *list)
        delete frame;
    delete list;
}

VideoMediaMemoryOutput::~VideoMediaMemoryOutput()
{
    // Uploads of presented frames may still wait on the render thread: the frames go after
    // them, in the device's order.
    std::vector<VideoClipImage*>* frames = new std::vector<VideoClipImage*>(m_Queue.TakeAllFrames());
    if (HasGfxDevice())
        GetGfxDevice().IssuePluginEventWithCallback(&VideoMediaMemoryOutput::FreeFrames, 0, frames);
    else
        FreeFrames(0, frames);
    DestroyComponentTexture(m_YTexture);
    DestroyComponentTexture(m_UTexture);
    DestroyComponentTexture(m_VTexture);
}

void VideoMediaMemoryOutput::Start()
{
    if (!m_YUVOutput)
        return;
    uint32_t width = 0, height = 0;
    m_Media->GetAttributes().GetSize(width, height);
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    const int chromaWidth = m_SplitAlpha ? w : w / 2;
    m_YTexture = MakeComponentTexture("VideoMediaMemoryOutput_YTex", m_SplitAlpha ? w * 2 : w, h, kTexFormatAlpha8);
    m_UTexture = MakeComponentTexture("VideoMediaMemoryOutput_UTex", chromaWidth, h / 2, m_PlanarChroma ? kTexFormatAlpha8 : kTexFormatRG16);
    if (m_PlanarChroma)
        m_VTexture = MakeComponentTexture("VideoMediaMemoryOutput_VTex", chromaWidth, h / 2, kTexFormatAlpha8);
    if (!IsVideoDecodeAvailable())
        m_Error = kErrorCannotPresent;
}

int32_t VideoMediaMemoryOutput::SelectDecodePass() const
{
    if (!m_SplitAlpha)
        return m_PlanarChroma ? kVideoDecodeYCbCrToRGB1 : kVideoDecodeInterleavedChroma;
    if (m_MediaKind == kMediaKindPlatformFile)
        return kVideoDecodeYCbCrAToRGBAFull;
    if (!m_PlanarChroma)
        return kVideoDecodeInterleavedChromaWithAlpha;
    return m_MediaKind == kMediaKindPlatformData ? kVideoDecodeYCbCrAToRGBA : kVideoDecodeYCbCrAToRGBAFull;
}

bool VideoMediaMemoryOutput::PresentFrame(Texture* target, VideoClipImage* frame, VideoPlayback& playback, bool, int64_t& outIndex, double)
{
    if (frame == nullptr)
        return false;
    bool presented = false;
    if (m_YUVOutput)
    {
        Texture2D* yTexture = Texture2DOf(m_YTexture);
        Texture2D* uTexture = Texture2DOf(m_UTexture);
        Texture2D* vTexture = Texture2DOf(m_VTexture);
        if (frame->image.IsValid() && yTexture != nullptr && uTexture != nullptr && frame->uImage.IsValid())
        {
            yTexture->UploadImageDirect(frame->image, 0);
            uTexture->UploadImageDirect(frame->uImage, 0);
            if (vTexture != nullptr && frame->vImage.IsValid())
                vTexture->UploadImageDirect(frame->vImage, 0);
            RenderTexture* renderTarget = target != nullptr && target->Is<RenderTexture>() ? static_cast<RenderTexture*>(target) : nullptr;
            const int32_t pass = SelectDecodePass();
            if (m_PlanarChroma)
                BlitVideoPlanes3(pass, yTexture, uTexture, vTexture, renderTarget);
            else
                BlitVideoPlanes(pass, yTexture, uTexture, renderTarget);
            outIndex = frame->frameIndex;
            presented = true;
        }
    }
    else if (frame->image.IsValid() && target != nullptr && target->Is<Texture2D>())
    {
        static_cast<Texture2D*>(target)->UploadImageDirect(frame->image, 0);
        outIndex = frame->frameIndex;
        presented = true;
    }
    else if (frame->image.IsValid() && target == nullptr)
    {
        outIndex = frame->frameIndex;
        presented = true;
    }
    if (playback.IsPlaying())
    {
        m_Queue.ReleaseThrough(frame, presented);
        // The upload commands may read the frame's pixels until the render thread ran them:
        // its callback, issued after them, gives the slot back.
        if (presented)
        {
            if (HasGfxDevice())
                GetGfxDevice().IssuePluginEventWithCallback(&VideoMediaMemoryOutput::OnUploadDone, 0, frame);
            else
                VideoFrameQueue::ReleaseAfterUpload(frame);
        }
    }
    return true;
}

void VideoMediaMemoryOutput::FlushJob(void* userData)
{
    static_cast<VideoMediaMemoryOutput*>(userData)->m_Queue.Flush();
}

void VideoMediaMemoryOutput::Flush(JobFence& outFence, JobBatchDispatcher& dispatcher, const JobFence& dependsOn)
{
    dispatcher.ScheduleJob(outFence, &VideoMediaMemoryOutput::FlushJob, this, dependsOn);
}

void VideoMediaMemoryOutput::AddTimeOffset(double seconds)
{
    m_Queue.m_LoopTimeOffset.fetch_add(seconds);
}

void VideoMediaMemoryOutput::SkipTo(VideoPlayback& playback, double from, double to)
{
    bool anyFilled = false;
    double firstTime = 0.0;
    double lastTime = 0.0;
    VideoClipImage* frame = m_Queue.FindFrameForTime(from + kLookaheadFrames * FrameDuration(), anyFilled, firstTime, lastTime);
    if (frame != nullptr && to > frame->GetPresentationTime())
        m_Queue.ReleaseThrough(frame, false);
    for (uint16_t track = 0; track < playback.GetAudioTrackCount(); ++track)
    {
        const AudioSampleProviderHandle& provider = playback.GetAudioProvider(track);
        if (provider.IsValid())
            provider->SkipSampleFrames(static_cast<uint32_t>(std::max(0.0, (to - from) * provider->GetSampleRate())));
    }
}
