#pragma once
// The playback manager owns every playback: it decides from a clip's stored format or a
// URL's extension whether the platform's player or the engine's decoder plays it, lets the
// engine-decoded playbacks share the decode turns every frame (the least buffered first,
// with a history of recent picks so that no playback wins every turn), and deletes clip
// playbacks only once their last job has run.

#include <cstdint>
#include <vector>

#include "Modules/Video/VideoPlayback.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Concurrency/Mutex.h"

class VideoClipPlayback;

class VideoPlaybackMgr
{
public:
    VideoPlaybackMgr();
    virtual ~VideoPlaybackMgr();
    VideoPlaybackMgr(const VideoPlaybackMgr&) = delete;
    VideoPlaybackMgr& operator=(const VideoPlaybackMgr&) = delete;

    static VideoPlaybackMgr* Get();
    static VideoPlayback* CreatePlaybackForUrl(const char* url, bool textureOutput, const VideoPlaybackCallbacks& callbacks, bool managerUpdates);
    static VideoPlayback* CreatePlaybackForClip(const char* path, const char* originalPath, uint64_t offset, uint64_t size, int32_t kind, bool textureOutput,
                                                bool splitAlpha, const VideoPlaybackCallbacks& callbacks, bool managerUpdates);
    // Gives a playback back; without a manager or a playback nothing happens.
    static void Release(VideoPlayback* playback);
    // Destroys the manager; playbacks whose last job has not run yet are deleted later.
    static void Shutdown();

    VideoPlayback* CreatePlayback(const VideoPlaybackRequest& request, bool managerUpdates);
    void DestroyPlayback(VideoPlayback* playback);
    void Update();
    VideoClipPlayback* PickNextDecode();

    const std::vector<VideoClipPlayback*>& GetClipPlaybacks() const { return m_ClipPlaybacks; }
    const std::vector<VideoClipPlayback*>& GetDecodeHistory() const { return m_DecodeHistory; }
    size_t GetDeferredCount();
    // Waits for the last jobs of the playbacks given back, then deletes them.
    void FinishDeferredDeletions();

private:
    struct DeferredDeletion
    {
        Mutex mutex;
        std::vector<VideoClipPlayback*> ready;
        int32_t pending = 0;
        // The hand-over jobs, so that the main thread can wait for them.
        std::vector<JobFence> handOvers;
    };
    struct FinalJob;
    static void HandOverJob(void* record);
    static void DeleteReady(DeferredDeletion& deletion);

    std::vector<VideoClipPlayback*> m_ClipPlaybacks;
    std::vector<VideoClipPlayback*> m_DecodeHistory;
    std::vector<VideoNativePlayback*> m_NativePlaybacks;
    std::vector<VideoPlayback*> m_UpdatedPlaybacks;
    uint32_t m_FrameQueueCapacity = 16;
    DeferredDeletion* m_Deferred;
};
