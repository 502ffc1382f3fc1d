/*
 * Creates playbacks on request, gives the engine-decoded ones their decode turns every frame, and
 * takes them down again. A request goes to the platform factory if it accepts the kind, otherwise
 * to a clip playback that decodes through jobs. Update picks playbacks by need, schedules their
 * jobs, runs the playbacks' own updates and deletes what is ready. A released clip playback passes
 * through one last job behind its decode jobs, then waits in a list guarded by a mutex until the
 * manager deletes it.
 */
#include "Modules/Video/VideoPlaybackMgr.h"

#include <algorithm>

#include "Modules/Video/VideoClipPlayback.h"
#include "Modules/Video/VideoMedia.h"
#include "Modules/Video/VideoMediaOutput.h"
#include "Runtime/Concurrency/JobSystem.h"

namespace
{
// Null until the first creation call and again after Shutdown, so Get can return null.
VideoPlaybackMgr* s_Manager = nullptr;
// The history keeps this many picks per clip playback.
constexpr size_t kHistoryPerPlayback = 60;

// Both sides are compared as untyped addresses, so the item must be passed as the list's own
// pointer type: a pointer to another base class of the same object could differ and would not be
// found.
template<typename T>
void RemoveAll(std::vector<T*>& list, const void* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

void ReleaseThroughManager(VideoPlayback* playback)
{
    VideoPlaybackMgr::Release(playback);
}
} // namespace

VideoPlaybackMgr::VideoPlaybackMgr() : m_Deferred(new DeferredDeletion())
{
    SetVideoPlaybackReleaseFunction(&ReleaseThroughManager);
}

VideoPlaybackMgr::~VideoPlaybackMgr()
{
    while (!m_NativePlaybacks.empty())
        DestroyPlayback(m_NativePlaybacks.back());
    // Playbacks given back while they still opened would wait for an update that no longer
    // comes: their opens are cut short and finished now, which hands them over like the
    // others.
    const std::vector<VideoClipPlayback*> clips = m_ClipPlaybacks;
    // The loop walks a copy because handing a playback over erases it from m_ClipPlaybacks.
    for (VideoClipPlayback* playback : clips)
        if (playback->IsDestroyRequested())
            playback->FinishOpenNow();
    // Playbacks whose last job has not run yet are waited for: their jobs are scheduled
    // already, so the wait is short, and no record outlives the manager.
    FinishDeferredDeletions();
    // The hand-over jobs hold this pointer, so it may go only after all their fences have been
    // waited for.
    delete m_Deferred;
    SetVideoPlaybackReleaseFunction(nullptr);
}

VideoPlaybackMgr* VideoPlaybackMgr::Get()
{
    return s_Manager;
}

// The first call makes the manager, even if no playback results. A null URL becomes an empty path,
// for which CreatePlayback returns null.
VideoPlayback* VideoPlaybackMgr::CreatePlaybackForUrl(const char* url, bool textureOutput, const VideoPlaybackCallbacks& callbacks, bool managerUpdates)
{
    if (s_Manager == nullptr)
        s_Manager = new VideoPlaybackMgr();
    VideoPlaybackRequest request;
    request.path = url != nullptr ? url : "";
    request.originalPath = request.path;
    request.kind = VideoPlayback::GetMediaKindFromPath(url);
    request.textureOutput = textureOutput;
    request.callbacks = callbacks;
    return s_Manager->CreatePlayback(request, managerUpdates);
}

// The kind comes from the caller rather than from the path's extension, since the path may name a
// container such as "data.resource" in which the movie is only a range.
VideoPlayback* VideoPlaybackMgr::CreatePlaybackForClip(const char* path, const char* originalPath, uint64_t offset, uint64_t size, int32_t kind,
                                                      bool textureOutput, bool splitAlpha, const VideoPlaybackCallbacks& callbacks, bool managerUpdates)
{
    if (s_Manager == nullptr)
        s_Manager = new VideoPlaybackMgr();
    VideoPlaybackRequest request;
    request.path = path != nullptr ? path : "";
    request.originalPath = originalPath != nullptr ? originalPath : "";
    request.offset = offset;
    request.size = size;
    request.kind = kind;
    request.textureOutput = textureOutput;
    request.splitAlpha = splitAlpha;
    request.callbacks = callbacks;
    return s_Manager->CreatePlayback(request, managerUpdates);
}

// Returns null on failure, with the rejected playback deleted and entered in no list. Once the
// factory accepts a kind, its failure is final: the engine's decoder is not tried instead. Without
// managerUpdates a clip playback still takes part in the decode turns, but its Update is left to
// the caller.
VideoPlayback* VideoPlaybackMgr::CreatePlayback(const VideoPlaybackRequest& request, bool managerUpdates)
{
    if (request.path.empty())
        return nullptr;
    VideoNativePlaybackFactory& factory = GetVideoNativePlaybackFactory();
    if (factory.CanCreate(request.kind, request.textureOutput))
    {
        VideoNativePlayback* playback = factory.Create(request, m_FrameQueueCapacity);
        if (playback == nullptr)
            return nullptr;
        if (playback->GetStatus() != 0)
        {
            delete playback;
            return nullptr;
        }
        m_NativePlaybacks.push_back(playback);
        if (managerUpdates)
            m_UpdatedPlaybacks.push_back(playback);
        return playback;
    }
    VideoClipPlayback* playback = new VideoClipPlayback(request, m_FrameQueueCapacity);
    if (playback->GetMedia() == nullptr || playback->GetStatus() != 0)
    {
        delete playback;
        return nullptr;
    }
    m_ClipPlaybacks.push_back(playback);
    if (managerUpdates)
        m_UpdatedPlaybacks.push_back(playback);
    return playback;
}

void VideoPlaybackMgr::Release(VideoPlayback* playback)
{
    if (s_Manager != nullptr && playback != nullptr)
        s_Manager->DestroyPlayback(playback);
}

// The pointer is cleared only after the destructor has run, because a release arriving during
// destruction goes through s_Manager and would be dropped if it were null.
void VideoPlaybackMgr::Shutdown()
{
    delete s_Manager;
    s_Manager = nullptr;
}

// Allocated for each hand-over and freed by HandOverJob itself.
struct VideoPlaybackMgr::FinalJob
{
    VideoClipPlayback* playback;
    DeferredDeletion* deletion;
};

// Runs behind the playback's decode fence, so no decode job still uses the media or the output.
// Once the playback is in the ready list and the mutex is free, the main thread may delete it, so
// nothing may touch it after that.
void VideoPlaybackMgr::HandOverJob(void* userData)
{
    FinalJob* job = static_cast<FinalJob*>(userData);
    VideoClipPlayback* playback = job->playback;
    if (VideoClipMedia* media = playback->GetMedia())
        media->Shutdown();
    if (VideoMediaOutput* output = playback->GetOutput())
        output->OnPlaybackEnd();
    job->deletion->mutex.Lock();
    --job->deletion->pending;
    job->deletion->ready.push_back(playback);
    job->deletion->mutex.Unlock();
    delete job;
}

void VideoPlaybackMgr::DestroyPlayback(VideoPlayback* playback)
{
    if (playback == nullptr)
        return;
    // A playback that cannot go yet is only marked and stays in its lists. It joins the updated
    // list even if its caller used to update it, because a later update has to bring it back here.
    if (!playback->CanDestroyNow())
    {
        playback->RequestDestroy();
        if (std::find(m_UpdatedPlaybacks.begin(), m_UpdatedPlaybacks.end(), playback) == m_UpdatedPlaybacks.end())
            m_UpdatedPlaybacks.push_back(playback);
        return;
    }
    playback->StopPlayback();
    RemoveAll(m_UpdatedPlaybacks, playback);
    auto clip = std::find(m_ClipPlaybacks.begin(), m_ClipPlaybacks.end(), playback);
    if (clip != m_ClipPlaybacks.end())
    {
        VideoClipPlayback* clipPlayback = *clip;
        m_ClipPlaybacks.erase(clip);
        RemoveAll(m_DecodeHistory, clipPlayback);
        // Counted before the job is scheduled, since the job may run at once and decrement the
        // count.
        m_Deferred->mutex.Lock();
        ++m_Deferred->pending;
        m_Deferred->mutex.Unlock();
        // Older seek and flush jobs of the playback do nothing from here on.
        clipPlayback->GetSeekGeneration().fetch_add(1, std::memory_order_acq_rel);
        JobBatchDispatcher dispatcher;
        JobFence fence;
        dispatcher.ScheduleJob(fence, &VideoPlaybackMgr::HandOverJob, new FinalJob{clipPlayback, m_Deferred}, clipPlayback->GetDecodeFence());
        dispatcher.Flush();
        m_Deferred->handOvers.push_back(fence);
        return;
    }
    auto native = std::find(m_NativePlaybacks.begin(), m_NativePlaybacks.end(), playback);
    if (native != m_NativePlaybacks.end())
        m_NativePlaybacks.erase(native);
    delete playback;
}

// The list is swapped out under the lock and the playbacks are deleted outside it, so hand-over
// jobs never wait for a destructor.
void VideoPlaybackMgr::DeleteReady(DeferredDeletion& deletion)
{
    deletion.mutex.Lock();
    std::vector<VideoClipPlayback*> ready;
    ready.swap(deletion.ready);
    deletion.mutex.Unlock();
    for (VideoClipPlayback* playback : ready)
        delete playback;
}

// Once the fences are done, every handed-over playback is in the ready list. Playbacks that are
// only marked for destruction have no hand-over job yet and are not covered.
void VideoPlaybackMgr::FinishDeferredDeletions()
{
    std::vector<JobFence> fences;
    fences.swap(m_Deferred->handOvers);
    if (!fences.empty())
        SyncFences(fences.data(), static_cast<uint32_t>(fences.size()));
    DeleteReady(*m_Deferred);
}

size_t VideoPlaybackMgr::GetDeferredCount()
{
    m_Deferred->mutex.Lock();
    const size_t count = m_Deferred->ready.size() + static_cast<size_t>(m_Deferred->pending);
    m_Deferred->mutex.Unlock();
    return count;
}

VideoClipPlayback* VideoPlaybackMgr::PickNextDecode()
{
    struct Candidate
    {
        float weight;
        float buffered;
        float recent;
        VideoClipPlayback* playback;
    };
    std::vector<Candidate> candidates;
    // The first pass takes playing playbacks only; the second, run if the first found none, also
    // takes stopped and paused ones.
    for (int pass = 0; pass < 2 && candidates.empty(); ++pass)
    {
        for (VideoClipPlayback* playback : m_ClipPlaybacks)
        {
            if (!playback->IsPrepared() || playback->GetOutput() == nullptr || (pass == 0 && !playback->IsPlaying()))
                continue;
            // A full pool rules a playback out, except when a seek or flush is waiting, which
            // needs its turn regardless of free slots.
            if (!playback->HasPendingSeek() && !playback->IsFlushRequested() && playback->GetOutput()->GetFreeFrameSlots() < 1)
                continue;
            // Buffering is measured in seconds, so 10 frames at 25 per second count as 0.4. A
            // pending seek counts as nothing buffered.
            const float frames = playback->HasPendingSeek() ? 0.0f : static_cast<float>(playback->GetOutput()->GetBufferedFrameCount());
            candidates.push_back({playback->GetSchedulingWeight(), frames / playback->GetFrameRate(), static_cast<float>(playback->m_RecentPicks), playback});
        }
    }
    if (candidates.empty())
        return nullptr;
    float largestBuffered = 0.0f;
    float recentSum = 0.0f;
    for (const Candidate& candidate : candidates)
    {
        largestBuffered = std::max(largestBuffered, candidate.buffered);
        recentSum += candidate.recent;
    }
    // At least twice the largest buffered time, which keeps the factor applied to each weight
    // between 0.5 and 1.
    const float horizon = 2.0f * std::max(largestBuffered, 1.0f);
    const float share = 1.0f / std::max(recentSum, 1.0f);
    float total = 0.0f;
    std::vector<float> urgency;
    for (const Candidate& candidate : candidates)
    {
        urgency.push_back(candidate.weight * (horizon - candidate.buffered) / horizon);
        total += urgency.back();
    }
    VideoClipPlayback* winner = nullptr;
    float best = -1.0f;
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        // Share of the urgency minus share of the recent picks. With equal weights, 0.4 s and 0 s
        // buffered and one recent pick for the first, the horizon is 2, the urgencies are 0.8 and
        // 1, and the scores are about 0.44 - 1 = -0.56 and 0.56 - 0 = 0.56, so the second wins.
        const float score = (total > 0.0f ? urgency[i] / total : 0.0f) - candidates[i].recent * share;
        // The strict comparison gives ties to the playback created earlier.
        if (score > best)
        {
            best = score;
            winner = candidates[i].playback;
        }
    }
    if (winner != nullptr && m_ClipPlaybacks.size() >= 2)
    {
        m_DecodeHistory.insert(m_DecodeHistory.begin(), winner);
        ++winner->m_RecentPicks;
        // Each history entry is counted once in its playback's m_RecentPicks, so both change
        // together. The limit follows the number of clip playbacks: going from three to two lowers
        // it from 180 to 120, and the next recorded pick trims all the excess.
        while (m_DecodeHistory.size() > kHistoryPerPlayback * m_ClipPlaybacks.size())
        {
            --m_DecodeHistory.back()->m_RecentPicks;
            m_DecodeHistory.pop_back();
        }
    }
    return winner;
}

void VideoPlaybackMgr::Update()
{
    // Notifications the platform posted since the last frame reach the platform playbacks
    // before they flush their update queues.
    GetVideoNativePlaybackFactory().ProcessPlatformEvents();
    JobBatchDispatcher dispatcher;
    // Each pick consumes its playback's requests and free slots, so every playback is
    // picked at most once a frame.
    for (size_t turn = 0; turn < m_ClipPlaybacks.size(); ++turn)
    {
        VideoClipPlayback* playback = PickNextDecode();
        if (playback == nullptr)
            break;
        playback->ScheduleDecodeJobs(dispatcher);
    }
    // A playback can release itself in its update: walk a copy.
    const std::vector<VideoPlayback*> updated = m_UpdatedPlaybacks;
    // The search compares pointers without following them, so a playback that an earlier update in
    // this loop released is skipped.
    for (VideoPlayback* playback : updated)
        if (std::find(m_UpdatedPlaybacks.begin(), m_UpdatedPlaybacks.end(), playback) != m_UpdatedPlaybacks.end())
            playback->Update();
    DeleteReady(*m_Deferred);
    auto& handOvers = m_Deferred->handOvers;
    // Fences of finished hand-overs are dropped here, otherwise the list would grow with every
    // release.
    handOvers.erase(std::remove_if(handOvers.begin(), handOvers.end(), [](const JobFence& fence) { return IsFenceDone(fence); }), handOvers.end());
    dispatcher.Flush();
}
