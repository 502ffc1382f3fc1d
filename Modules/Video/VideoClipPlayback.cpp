/*
 * Runs one clip from its open to its last frame: a background job opens the media and hands its
 * record back through an atomic pointer, and Update turns that into a playing or a failed
 * playback. Seeks and loop rewinds are only noted when asked for; ScheduleDecodeJobs later makes
 * jobs of them, each waiting on m_DecodeFence and then replacing it. Update collects the finished
 * seeks, sets the clock and looks for the end of the clip. The clock may count on over several
 * loops, while GetTime folds it into one pass.
 */
#include "Modules/Video/VideoClipPlayback.h"

#include <algorithm>
#include <cmath>

#include "Modules/Video/VP8VideoMedia.h"
#include "Modules/Video/VideoMedia.h"
#include "Modules/Video/VideoMediaOutput.h"
#include "Modules/Video/VideoMediaTextureOutput.h"
#include "Runtime/Concurrency/BackgroundJobQueue.h"
#include "Runtime/Concurrency/JobSystem.h"

namespace
{
constexpr int32_t kStatusCannotPlay = 2;

// One function serves all playbacks; FinishOpen skips the call while it is null.
VideoPlaybackReleaseFunction s_ReleaseFunction = nullptr;

} // namespace

void SetVideoPlaybackReleaseFunction(VideoPlaybackReleaseFunction function)
{
    s_ReleaseFunction = function;
}

// Carries the open parameters to the background job and back to FinishOpen. Whoever takes it out
// of m_FinishedOpenJob owns it and deletes it.
struct VideoClipPlayback::OpenJob
{
    core::string path;
    core::string originalPath;
    VideoClipPlayback* playback = nullptr;
    VideoClipMedia* media = nullptr;
    bool textureOutput = false;
    uint32_t frameQueueCapacity = 16;
    uint64_t size = 0;
    uint64_t offset = 0;
    bool splitAlpha = false;
    bool cancelled = false;

    // Split alpha wins over texture output. The job and FinishOpen both ask here, so the media
    // gets the same mode in both steps.
    int32_t OutputMode() const { return splitAlpha ? kVideoOutputSplitAlpha : textureOutput ? kVideoOutputTexture : kVideoOutputPlain; }
};

// One scheduled seek. Its raw pointers lead into the playback and its media, which stay alive
// because the destructor waits for the decode chain first.
struct VideoClipPlayback::SeekJob
{
    VideoClipMedia* media = nullptr;
    double time = 0.0;
    uint32_t generation = 0;
    std::atomic<uint32_t>* currentGeneration = nullptr;
    // Shared with the SeekOperation, so neither the job nor the playback has to outlast the other
    // to keep it valid.
    std::shared_ptr<std::atomic<bool>> result;
    double tolerance = 0.0;

    // False once a later seek has raised the counter: a job made at generation 5 no longer counts
    // when the counter reads 6.
    bool IsCurrent() const { return currentGeneration->load(std::memory_order_acquire) == generation; }
};

VideoClipPlayback::VideoClipPlayback(const VideoPlaybackRequest& request, uint32_t frameQueueCapacity)
    : m_ReachedEndCallback(request.callbacks.reachedEnd), m_ReadyCallback(request.callbacks.ready), m_UserData(request.callbacks.userData)
{
    // The path decides the media kind only when the request leaves it unknown.
    int32_t kind = request.kind;
    if (kind == kVideoMediaKindUnknown)
        kind = GetMediaKindFromPath(request.path.c_str());
    m_Media = CreateVP8VideoMedia(kind);
    if (m_Media == nullptr)
    {
        m_Status = kStatusCannotPlay;
        // No job was scheduled, so the open counts as ended; otherwise the destructor would cancel
        // a null media and wait on an empty fence.
        m_OpenJobEnded = true;
        return;
    }
    OpenJob* job = new OpenJob();
    job->path = request.path;
    job->originalPath = request.originalPath;
    job->playback = this;
    job->media = m_Media;
    job->textureOutput = request.textureOutput;
    job->frameQueueCapacity = frameQueueCapacity;
    job->size = request.size;
    job->offset = request.offset;
    job->splitAlpha = request.splitAlpha;
    // Scheduled last, because the job may start at once and reads the record filled above.
    m_OpenFence = GetBackgroundJobQueue()->ScheduleJob(&VideoClipPlayback::OpenMediaJob, job);
}

VideoClipPlayback::~VideoClipPlayback()
{
    // The manager deletes a clip playback only after its job chain and its open job ended;
    // a playback deleted otherwise lets them end first rather than leave them a dangling
    // playback.
    if (!IsOpenJobDone())
    {
        // Cancelling first lets the open give up early instead of running its full length before
        // the wait returns.
        m_Media->Cancel();
        GetBackgroundJobQueue()->WaitForJob(m_OpenFence);
    }
    // m_DecodeFence is the end of the job chain, so waiting for it covers the earlier seek, flush
    // and decode jobs, which hold raw pointers to the media and the seek generation.
    SyncFences(&m_DecodeFence, 1);
    if (OpenJob* job = m_FinishedOpenJob.exchange(nullptr))
        delete job;
    // The output was created on the media, so it goes first.
    delete m_Output;
    DestroyVP8VideoMedia(m_Media);
    ReleaseAudioOutputs();
}

// Runs on the background queue and leaves its outcome in m_Status and m_Output. A cancelled open
// creates no output, and FinishOpen takes the missing output for a failure.
void VideoClipPlayback::OpenMediaJob(void* userData)
{
    OpenJob* job = static_cast<OpenJob*>(userData);
    VideoClipPlayback* playback = job->playback;
    SimpleMediaAttributes request;
    request.SetOutputMode(job->OutputMode());
    request.SetSplitAlpha(job->splitAlpha ? 1 : 0);
    VideoClipMedia* media = job->media;
    if (!media->OpenClip(job->path.c_str(), job->originalPath.c_str(), job->offset, job->size, "r", request))
    {
        job->cancelled = media->IsCancelled();
        playback->m_Status = kStatusCannotPlay;
    }
    else if (!media->IsCancelled())
        playback->m_Output = CreateVideoMediaOutput(*media, job->textureOutput, job->frameQueueCapacity);
    else
        job->cancelled = true;
    // The release store publishes m_Output and m_Status together with the record; FinishOpen's
    // acquire makes them visible to its thread.
    playback->m_FinishedOpenJob.store(job, std::memory_order_release);
    // Set after the record, so a thread that sees the open ended also finds the record.
    playback->m_OpenJobEnded.store(true, std::memory_order_release);
}

void VideoClipPlayback::FinishOpenNow()
{
    if (!IsOpenJobDone())
    {
        m_Media->Cancel();
        GetBackgroundJobQueue()->WaitForJob(m_OpenFence);
    }
    // FinishOpen comes last because it may release this playback; no member may be used after it.
    if (!m_Opened && m_FinishedOpenJob.load(std::memory_order_acquire) != nullptr)
        FinishOpen();
}

bool VideoClipPlayback::IsOpenJobDone() const
{
    return m_OpenJobEnded.load(std::memory_order_acquire);
}

bool VideoClipPlayback::CanDestroyNow() const
{
    return m_Opened || IsOpenJobDone();
}

// Second half of the open, on the thread that calls Update or FinishOpenNow. It ends in one of
// three ways: released, failed with status 2, or opened.
void VideoClipPlayback::FinishOpen()
{
    // The exchange hands the record to one caller only; a second call finds null and returns.
    OpenJob* job = m_FinishedOpenJob.exchange(nullptr, std::memory_order_acq_rel);
    if (job == nullptr)
        return;
    if (m_DestroyRequested)
    {
        // Makes CanDestroyNow true before the release function is called. That call may delete
        // this object, so the branch returns right after it.
        m_Opened = true;
        delete job;
        if (s_ReleaseFunction != nullptr)
            s_ReleaseFunction(this);
        return;
    }
    // From here the getters may read the media's attributes; MediaReady also checks the pointer,
    // so a failed open that drops the media still reads as not ready.
    m_MediaReady = true;
    if (m_Status != 0 || m_Output == nullptr)
    {
        // The open failed: the playback keeps no media and never decodes.
        delete m_Output;
        m_Output = nullptr;
        DestroyVP8VideoMedia(m_Media);
        m_Media = nullptr;
        m_Status = kStatusCannotPlay;
        delete job;
        return;
    }
    SimpleMediaAttributes request;
    request.SetOutputMode(job->OutputMode());
    if (!m_Media->FinishOpen(job, job->offset, job->size, request))
    {
        delete m_Output;
        m_Output = nullptr;
        DestroyVP8VideoMedia(m_Media);
        m_Media = nullptr;
        m_Status = kStatusCannotPlay;
    }
    else
    {
        uint32_t width = 0, height = 0;
        m_Media->GetAttributes().GetSize(width, height);
        m_Width = width;
        m_Height = height;
        // The callback is in place before the output starts, so an early catch-up request finds
        // its target.
        m_Output->SetCatchUpCallback(&VideoClipPlayback::CatchUpRequested, this);
        m_Output->Start();
        // If the output fails to start, media and output are kept for the destructor, but m_Opened
        // stays false and no decode is scheduled.
        m_Opened = m_Output->GetError() == 0;
        if (!m_Opened)
            m_Status = kStatusCannotPlay;
    }
    // After a failed media open the track count is 0, so the list is emptied and the loop does
    // nothing.
    m_DirectAudio.resize(GetAudioTrackCount());
    for (uint16_t track = 0; track < GetAudioTrackCount(); ++track)
        SetupAudioTrack(track);
    delete job;
}

double VideoClipPlayback::GetTime() const
{
    const double time = m_Clock.GetClockTime();
    const double duration = GetDuration();
    if (duration <= 0.0)
        return 0.0;
    // With a 10 second clip and the clock at 23, looping gives 3; without looping the time stays
    // just short of 10, so it never passes the end.
    return m_Loop ? std::fmod(time, duration) : std::min(time, duration - kVideoLatestBeforeEnd);
}

float VideoClipPlayback::GetFrameRate() const
{
    // Until the media is ready the rate reads as 30, which keeps it nonzero for a caller that
    // divides by it.
    return MediaReady() ? m_Media->GetAttributes().GetFrameRate() : 30.0f;
}

float VideoClipPlayback::GetDuration() const
{
    return MediaReady() ? static_cast<float>(m_Media->GetDuration()) : 0.0f;
}

uint64_t VideoClipPlayback::GetFrameCount() const
{
    // A negative count is raised to 0 first; cast directly, -1 would become the largest uint64
    // value.
    return MediaReady() ? static_cast<uint64_t>(std::max<int64_t>(m_Media->GetFrameCount(), 0)) : 0;
}

int32_t VideoClipPlayback::GetPixelFormat() const
{
    return m_Output != nullptr ? m_Output->GetPixelFormat() : 0;
}

bool VideoClipPlayback::IsReady() const
{
    // A seek keeps the playback unready from the request, through its job, until CompleteSeeks has
    // removed its operation.
    return m_Opened && m_PendingSeekTime.load(std::memory_order_acquire) < 0.0 && m_SeekOperations.empty() && m_Output != nullptr && m_Output->IsReady();
}

uint16_t VideoClipPlayback::GetAudioTrackCount() const
{
    return MediaReady() ? m_Media->GetAttributes().GetAudioTrackCount() : 0;
}

core::string VideoClipPlayback::GetAudioLanguageCode(uint16_t track) const
{
    return MediaReady() ? m_Media->GetAttributes().GetAudioLanguage(track) : core::string();
}

uint16_t VideoClipPlayback::GetAudioChannelCount(uint16_t track) const
{
    return MediaReady() ? static_cast<uint16_t>(m_Media->GetAttributes().GetAudioChannelCount(track)) : 0;
}

uint32_t VideoClipPlayback::GetAudioSampleRate(uint16_t track) const
{
    return MediaReady() ? static_cast<uint32_t>(m_Media->GetAttributes().GetAudioSampleRate(track)) : 0;
}

float VideoClipPlayback::GetDirectAudioVolume(uint16_t track) const
{
    // An unknown track reads as silent here, yet as not muted in GetDirectAudioMute.
    return track < m_DirectAudio.size() ? m_DirectAudio[track].volume : 0.0f;
}

void VideoClipPlayback::SetDirectAudioVolume(uint16_t track, float volume)
{
    // The list is sized when the open finishes, so a volume set earlier or for an unknown track is
    // ignored.
    if (track < m_DirectAudio.size())
        m_DirectAudio[track].volume = volume;
}

bool VideoClipPlayback::GetDirectAudioMute(uint16_t track) const
{
    return track < m_DirectAudio.size() && m_DirectAudio[track].mute;
}

void VideoClipPlayback::SetDirectAudioMute(uint16_t track, bool mute)
{
    if (track < m_DirectAudio.size())
        m_DirectAudio[track].mute = mute;
}

uint32_t VideoClipPlayback::GetPixelAspectRatioNumerator() const
{
    // The ratio reads as 1:1 until the media can supply its own.
    uint32_t numerator = 1, denominator = 1;
    if (MediaReady())
        m_Media->GetAttributes().GetPixelAspectRatio(numerator, denominator);
    return numerator;
}

uint32_t VideoClipPlayback::GetPixelAspectRatioDenominator() const
{
    uint32_t numerator = 1, denominator = 1;
    if (MediaReady())
        m_Media->GetAttributes().GetPixelAspectRatio(numerator, denominator);
    return denominator;
}

void VideoClipPlayback::Update()
{
    if (!m_Opened && m_FinishedOpenJob.load(std::memory_order_acquire) != nullptr)
    {
        FinishOpen();
        // A playback released while it opened may be gone now; nothing of it is touched.
        if (m_DestroyRequested)
            return;
    }
    VideoPlayback::Update();
    // The first error is kept: the media is asked only while the status is still 0.
    if (m_Status == 0 && m_Media != nullptr)
        m_Status = m_Media->GetError();
    // Seeks complete before the end check, so that check sees the clock and the reset
    // m_LastEndCheck of the new position.
    CompleteSeeks();
    CheckLoopPoint();
}

void VideoClipPlayback::Stop()
{
    if (m_Output == nullptr)
        return;
    JobBatchDispatcher dispatcher;
    JobFence fence;
    // The flush waits for the jobs already in the chain, and its fence becomes the new end, so
    // later decodes wait for it.
    m_Output->Flush(fence, dispatcher, m_DecodeFence);
    dispatcher.Flush();
    m_DecodeFence = fence;
}

void VideoClipPlayback::SeekToFrame(int64_t frame, SeekCallback callback, void* userData)
{
    if (!MediaReady())
        return;
    SeekToTime(callback, userData, m_Media->FrameToTime(frame));
}

// Picks the cheapest way to the target: move the clock within the same frame, step to the next
// frame, or leave a seek for ScheduleDecodeJobs. The first two call back before returning; the
// last calls back from CompleteSeeks.
void VideoClipPlayback::SeekToTime(SeekCallback callback, void* userData, double time)
{
    if (!MediaReady())
        return;
    const int64_t current = m_Media->TimeToFrame(GetTime());
    const int64_t target = m_Media->TimeToFrame(time);
    m_RestartPending = false;
    const double duration = GetDuration();
    // Keeps the finished loops in the clock: with a 10 second clip at 23, loops is 2, and a short
    // move to 3.01 sets the clock to 23.01.
    const double loops = duration > 0.0 ? std::floor(m_Clock.GetClockTime() / duration) : 0.0;
    if (target == current)
    {
        m_Clock.SetTime(duration * loops + time);
        if (callback != nullptr)
            callback(userData);
        return;
    }
    ClearAudioProviders();
    if (target == current + 1)
    {
        StepForward();
        m_Clock.SetTime(duration * loops + time);
        if (callback != nullptr)
            callback(userData);
        return;
    }
    // Outdates the seek and rewind jobs still waiting, so they skip their work.
    m_SeekGeneration.fetch_add(1, std::memory_order_acq_rel);
    m_PendingSeekCallback = callback;
    m_PendingSeekUserData = userData;
    const double last = m_Media->FrameToTime(m_Media->GetFrameCount() - 1);
    // Stored last with release order, after the callback fields it announces. The clamp keeps it
    // at 0 or above, since a negative value means that no seek is pending.
    m_PendingSeekTime.store(std::max(0.0, std::min(time, last)), std::memory_order_release);
}

void VideoClipPlayback::StepForward()
{
    if (!m_Opened || m_Media == nullptr)
        return;
    const double fps = m_Media->GetAttributes().GetFrameRate();
    // Rounds to the nearest frame before adding one: time 2.0 at 25 fps is frame 50, so next is
    // 51, and a clip of 51 frames stops here because its last index is 50.
    const int64_t next = static_cast<int64_t>(GetTime() * fps + 0.5) + 1;
    if (next >= static_cast<int64_t>(GetFrameCount()))
        return;
    const double time = m_Clock.GetClockTime() + (fps != 0.0 ? 1.0 / fps : 0.0);
    m_Output->SkipTo(*this, m_Clock.GetClockTime(), time);
    m_Clock.SetTime(time);
}

void VideoClipPlayback::SetPlaybackRate(float rate)
{
    for (uint16_t track = 0; track < GetAudioTrackCount(); ++track)
    {
        const AudioSampleProviderHandle& provider = GetAudioProvider(track);
        if (provider.IsValid())
            provider->SetSpeed(rate);
    }
    if (m_Output != nullptr)
        m_Output->OnSpeedChanged();
    // The position is read and set before the new speed is stored. GetTime also folds finished
    // loops away, so a looping 10 second clip at 23 goes on from 3.
    m_Clock.SetTime(GetTime());
    m_Clock.SetStoredSpeed(rate);
}

void VideoClipPlayback::SetupAudioTrack(uint16_t track)
{
    if (!MediaReady())
        return;
    const uint16_t channels = GetAudioChannelCount(track);
    const uint32_t rate = GetAudioSampleRate(track);
    // A track without channels or a sample rate stays off even when enabled. The media is told
    // either way, but only an enabled track gets an output.
    const bool enabled = channels != 0 && rate != 0 && IsAudioTrackEnabled(track);
    m_Media->EnableAudioTrack(track, enabled);
    if (enabled)
        SetupAudioOutput(track, channels, rate);
}

void VideoClipPlayback::SeekMediaJob(void* userData)
{
    SeekJob* job = static_cast<SeekJob*>(userData);
    // A superseded seek leaves the result false and only frees its record.
    if (job->IsCurrent())
    {
        const double start = VideoTimingNow();
        job->result->store(job->media->Seek(job->time, job->tolerance), std::memory_order_release);
        job->media->m_SeekTime.AddTimingSample(static_cast<float>(VideoTimingNow() - start));
    }
    delete job;
}

namespace
{
struct VideoFlushJob
{
    VideoClipMedia* media;
    uint32_t generation;
    std::atomic<uint32_t>* currentGeneration;
};
} // namespace

void VideoClipPlayback::FlushMediaJob(void* userData)
{
    VideoFlushJob* job = static_cast<VideoFlushJob*>(userData);
    // Rewinding is skipped if a seek has raised the generation since the flush was scheduled, as
    // that seek sets its own position.
    if (job->currentGeneration->load(std::memory_order_acquire) == job->generation)
        job->media->Rewind();
    delete job;
}

// Extends the job chain in a fixed order: seek, rewind, ready callback, decode. Each step depends
// on m_DecodeFence and then replaces it; a step that kept the old fence could run beside another
// job on the same media.
void VideoClipPlayback::ScheduleDecodeJobs(JobBatchDispatcher& dispatcher)
{
    if (!m_Opened || m_Media == nullptr || m_Output == nullptr)
        return;
    bool seekScheduled = false;
    const double pendingTime = m_PendingSeekTime.load(std::memory_order_acquire);
    if (pendingTime >= 0.0)
    {
        JobFence flushed;
        m_Output->Flush(flushed, dispatcher, m_DecodeFence);
        m_DecodeFence = flushed;
        // fetch_add returns the old value, so the 1 is added again: from 4 the counter and the job
        // both hold 5, and the job is current until the next seek.
        const uint32_t generation = m_SeekGeneration.fetch_add(1, std::memory_order_acq_rel) + 1;
        SeekJob* job = new SeekJob();
        job->media = m_Media;
        job->time = pendingTime;
        job->generation = generation;
        job->currentGeneration = &m_SeekGeneration;
        job->result = std::make_shared<std::atomic<bool>>(false);
        // A catch-up seek may land within a tolerance that grows with the playback speed; other
        // seeks ask for 0.
        job->tolerance = m_RestartPending ? GetPlaybackSpeed() : 0.0;
        SeekOperation operation;
        operation.callback = m_PendingSeekCallback;
        operation.userData = m_PendingSeekUserData;
        // -1 tells CompleteSeeks to leave the clock alone for a catch-up seek.
        operation.time = m_RestartPending ? -1.0 : pendingTime;
        operation.result = job->result;
        m_RestartPending = false;
        m_PendingSeekTime.store(-1.0, std::memory_order_release);
        m_PendingSeekCallback = nullptr;
        m_PendingSeekUserData = nullptr;
        JobFence fence;
        dispatcher.ScheduleJob(fence, &VideoClipPlayback::SeekMediaJob, job, m_DecodeFence);
        m_DecodeFence = fence;
        operation.fence = fence;
        m_SeekOperations.push_back(std::move(operation));
        seekScheduled = true;
    }
    // The exchange takes the request, so one loop end leads to one rewind.
    if (m_FlushRequested.exchange(false, std::memory_order_acq_rel))
    {
        VideoFlushJob* job = new VideoFlushJob{m_Media, m_SeekGeneration.load(std::memory_order_acquire), &m_SeekGeneration};
        JobFence fence;
        dispatcher.ScheduleJob(fence, &VideoClipPlayback::FlushMediaJob, job, m_DecodeFence);
        m_DecodeFence = fence;
        // Kept apart from m_DecodeFence, which moves on with later jobs, so IsFlushRunning can ask
        // about the rewind alone.
        m_FlushFence = fence;
    }
    if (m_ReadyCallback != nullptr)
    {
        JobFence fence;
        dispatcher.ScheduleJob(fence, m_ReadyCallback, m_UserData, m_DecodeFence);
        m_DecodeFence = fence;
        // Cleared so that the ready callback is scheduled once per playback.
        m_ReadyCallback = nullptr;
    }
    // Holds one entry per track in track order, so an index here is the track number.
    std::vector<AudioSampleProvider*> providers;
    for (uint16_t track = 0; track < GetAudioTrackCount(); ++track)
        providers.push_back(GetAudioProvider(track).Get());
    // After a seek the decode is scheduled whatever the slot count says; a full output would
    // otherwise get no decode for the new position.
    if (seekScheduled || m_Output->GetFreeFrameSlots() > 0)
    {
        JobFence fence;
        m_Output->ScheduleDecode(fence, providers, *m_Media, m_Loop, &m_SeekGeneration, dispatcher, m_DecodeFence, GetPlaybackSpeed());
        m_DecodeFence = fence;
    }
}

void VideoClipPlayback::CompleteSeeks()
{
    size_t finished = 0;
    // Stops at the first unfinished operation: if two of three are done, the second one sets the
    // clock and the third waits for a later Update.
    while (finished < m_SeekOperations.size() && IsFenceDone(m_SeekOperations[finished].fence))
        ++finished;
    if (finished == 0)
        return;
    const SeekOperation& newest = m_SeekOperations[finished - 1];
    if (newest.time != -1.0)
    {
        // Without this reset, a seek from 9 back to 2 in a looping clip would look like a wrap,
        // because 2 is below the last checked time.
        m_LastEndCheck = -1.0;
        m_FirstFrameAfterSeek = true;
        m_Clock.SetTime(newest.time);
    }
    // The finished operations leave the list before their callbacks run, so a callback that asks
    // for pending seeks no longer counts them. Callbacks run oldest first.
    std::vector<SeekOperation> done(m_SeekOperations.begin(), m_SeekOperations.begin() + static_cast<std::ptrdiff_t>(finished));
    m_SeekOperations.erase(m_SeekOperations.begin(), m_SeekOperations.begin() + static_cast<std::ptrdiff_t>(finished));
    for (const SeekOperation& operation : done)
        if (operation.callback != nullptr)
            operation.callback(operation.userData);
}

void VideoClipPlayback::CheckLoopPoint()
{
    if (!m_Opened)
        return;
    const bool skip = GetSkipOnDrop();
    const double fps = GetFrameRate();
    // When frames may be dropped the clock decides; otherwise the last shown frame does, so a slow
    // decoder still shows its frames before the end counts.
    const double time = skip ? GetTime() : std::max(static_cast<double>(m_LastFrameIndex) / fps, 0.0);
    double end = GetDuration() - kVideoLatestBeforeEnd;
    // Moves the end to the start of the last frame: 10 seconds at 25 fps, with a margin under half
    // a frame, rounds to 250 and gives 249 / 25 = 9.96.
    if (!skip)
        end = (std::floor(end * fps + 0.5) - 1.0) / fps;
    if (m_Loop)
    {
        const bool wraps = m_Output->DecoderWrapsLoop();
        // A wrap shows as time falling, say from 9.9 to 0.1. When the last frame decides instead,
        // comparing with the previous check reports the end once while that frame stays up.
        const bool reached = ((skip || wraps) && time < m_LastEndCheck) || (!skip && time >= end && time != m_LastEndCheck);
        if (reached)
        {
            if (!wraps)
            {
                // A decoder that does not wrap by itself needs two things: a duration added to the
                // output's time offset, and a rewind, which the flag leaves to the next
                // ScheduleDecodeJobs.
                m_Output->AddTimeOffset(GetDuration());
                m_FlushRequested.store(true, std::memory_order_release);
            }
            if (m_ReachedEndCallback != nullptr)
                m_ReachedEndCallback(m_UserData);
        }
    }
    else if (time >= end && time != m_LastEndCheck)
    {
        // GetTime holds the time at the end, so the next check sees an unchanged time and neither
        // pauses nor calls back again.
        PausePlayback();
        if (m_ReachedEndCallback != nullptr)
            m_ReachedEndCallback(m_UserData);
    }
    m_LastEndCheck = time;
}

bool VideoClipPlayback::IsFlushRunning() const
{
    return !m_FlushFence.IsEmpty() && !IsFenceDone(m_FlushFence);
}

bool VideoClipPlayback::PresentFrameAt(Texture* target, int64_t& frameIndex, double time)
{
    if (!m_Opened || m_Output == nullptr)
        return false;
    // Frames from before a normal seek must not appear after it. A catch-up seek not yet scheduled
    // still lets them through, so the picture goes on meanwhile.
    if (HasPendingSeek() && !m_RestartPending)
        return false;
    VideoClipImage* frame = nullptr;
    const bool usable = m_Output->GetFrameForTime(*this, frame, time);
    if (frame == nullptr && !usable)
        return false;
    int64_t presented = -1;
    // While a rewind is requested or running, the output is told that the frame times may jump.
    const bool discontinuity = IsFlushRequested() || IsFlushRunning();
    if (!m_Output->PresentFrame(target, frame, *this, discontinuity, presented, time))
        return false;
    // Written only on success, so the caller's index keeps its value when nothing was presented.
    frameIndex = presented;
    return true;
}

bool VideoClipPlayback::TryGetFrame(Texture* target, int64_t& frameIndex)
{
    // Passes the clock's own time, not the folded GetTime, since the output's time offset grows
    // with the loops.
    return PresentFrameAt(target, frameIndex, m_Clock.GetClockTime());
}

bool VideoClipPlayback::TryGetNextFrame(Texture* target, int64_t& frameIndex)
{
    if (!m_Opened || HasPendingSeek() || m_Output == nullptr)
        return false;
    double next = 0.0;
    bool hasNext = m_Output->GetNextFrameTime(next);
    // Pending frames keep the call going without a next time; the paused branch can then still
    // show the last frame again.
    if (!hasNext && !m_Output->HasPendingFrames())
        return false;
    double time = 0.0;
    if (m_Clock.IsPaused())
    {
        if (m_FirstFrameAfterSeek)
        {
            // Paused right after a seek, the new position has no shown frame yet, so the first
            // decoded one is needed.
            if (!hasNext)
                return false;
            time = next;
        }
        else
            time = static_cast<double>(m_LastFrameIndex) / GetFrameRate();
    }
    else
    {
        // Asks again, as a decode job may have delivered a frame since the first query.
        if (!hasNext)
            hasNext = m_Output->GetNextFrameTime(next);
        if (!hasNext)
            return false;
        // Neither skips nor runs ahead: with the next frame at 2.04, a clock at 2.5 gives 2.04 and
        // a clock at 2.0 gives 2.0.
        time = std::min(m_Clock.GetClockTime(), next);
    }
    if (!PresentFrameAt(target, frameIndex, time))
        return false;
    m_FirstFrameAfterSeek = false;
    return true;
}

void VideoClipPlayback::CatchUpRequested(void* playback, double time)
{
    // The pointer must be the VideoClipPlayback given to SetCatchUpCallback; a base class pointer
    // passed as void could not be cast back this way.
    static_cast<VideoClipPlayback*>(playback)->RequestCatchUpSeek(time);
}

void VideoClipPlayback::RequestCatchUpSeek(double time)
{
    // A seek already under way will move the decoder anyway, so the request is dropped.
    if (HasPendingSeek())
        return;
    m_Clock.m_UserSeek = true;
    SeekToTime(&VideoClipPlayback::OnCatchUpSeekDone, this, time);
    // Must follow SeekToTime, which clears the flag; set earlier, the seek would be handled as a
    // normal one.
    m_RestartPending = true;
}

void VideoClipPlayback::OnCatchUpSeekDone(void* playback)
{
    VideoClipPlayback* self = static_cast<VideoClipPlayback*>(playback);
    // The seek itself left the clock alone, so it is set here to its current time with finished
    // loops folded away.
    self->m_Clock.SetTime(self->GetTime());
}
