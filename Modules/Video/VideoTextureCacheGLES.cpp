#include "Modules/Video/VideoTextureCacheGLES.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

#include "Modules/Video/VideoTextureCache.h"
#include "Platform/CoreVideo/CVOpenGLESTextureCache.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxNativeQueries.h"

namespace
{
constexpr double kPollIntervalSeconds = 0.010;

double SteadyClockSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::mutex s_ClockMutex;
std::function<double()> s_PollClock;

double PollClockNow()
{
    std::lock_guard<std::mutex> lock(s_ClockMutex);
    return s_PollClock ? s_PollClock() : SteadyClockSeconds();
}

// The OpenGL ES kind: textures from CoreVideo's OpenGL ES cache in the device's main
// context. A release waits for a fence the render thread puts behind the work issued so
// far; the fence is polled without waiting from the render thread, 10 ms apart, the polls
// timed on the main run loop. Releases still run oldest first: a newer entry whose fence
// passed waits for the older ones.
class VideoGLESTextureCache final : public VideoTextureCache
{
public:
    VideoGLESTextureCache()
    {
        const GfxNativeQueries& queries = GetGfxNativeQueries();
        void* context = queries.mainContext != nullptr ? queries.mainContext() : nullptr;
        if (CoreVideo::CVOpenGLESTextureCacheCreate(context, &m_Native) != CoreVideo::kCVReturnSuccess)
            m_Native = nullptr;
    }

    ~VideoGLESTextureCache() override
    {
        DropWaitingPolls();
        LetGoOfAllFrames();
        CoreVideo::CVOpenGLESTextureCacheRelease(m_Native);
    }

    intptr_t CreateTexture(CoreVideo::CVPixelBufferRef buffer, int width, int height) override
    {
        if (m_Native == nullptr || width <= 0 || height <= 0)
        {
            CoreVideo::CVPixelBufferRelease(buffer);
            return 0;
        }
        CoreVideo::CVOpenGLESTextureCacheFlush(m_Native, 0);
        CoreVideo::CVOpenGLESTextureRef texture = nullptr;
        if (CoreVideo::CVOpenGLESTextureCacheCreateTextureFromImage(m_Native, buffer, CoreVideo::kCVGLTexture2D, int32_t(CoreVideo::kCVGLRGBA), width, height,
                                                                     CoreVideo::kCVGLBGRA, CoreVideo::kCVGLUnsignedByte, 0, &texture) != CoreVideo::kCVReturnSuccess ||
            texture == nullptr)
        {
            CoreVideo::CVPixelBufferRelease(buffer);
            return 0;
        }
        const intptr_t handle = static_cast<intptr_t>(CoreVideo::CVOpenGLESTextureGetName(texture));
        AddFrame(handle, buffer, texture);
        return handle;
    }

    void ScheduleAfterGPU(Callback callback) override
    {
        int32_t pending = 0;
        ReleaseEntry* entry = PublishRelease(callback, false, pending);
        ScheduleRelease(entry, pending);
    }

    bool IsMetal() const override { return false; }

    static size_t WaitingPollCount()
    {
        std::lock_guard<std::mutex> lock(s_PollMutex);
        return s_Polls.size();
    }

protected:
    void ReleasePlatformTexture(void* platformTexture) override { CoreVideo::CVOpenGLESTextureRelease(static_cast<CoreVideo::CVOpenGLESTextureRef>(platformTexture)); }

    void ScheduleRelease(ReleaseEntry* entry, int32_t pendingAfter) override
    {
        if (!HasGfxDevice())
        {
            // Nothing can still read the frames without a device: the release runs now.
            CompleteRelease(entry);
            return;
        }
        if (pendingAfter > kFinishAbove)
            GetGfxDevice().Finish();
        else if (pendingAfter > kFlushAbove)
            GetGfxDevice().Flush();
        GetGfxDevice().IssuePluginEventWithCallback(&VideoGLESTextureCache::InsertFence, 0, entry);
    }

private:
    struct WaitingPoll
    {
        double due;
        ReleaseEntry* entry;
    };

    // Render thread: the fence goes behind everything issued so far.
    static void InsertFence(int, void* data)
    {
        ReleaseEntry* entry = static_cast<ReleaseEntry*>(data);
        entry->fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        SchedulePoll(entry);
    }

    static void SchedulePoll(ReleaseEntry* entry)
    {
        const double due = PollClockNow() + kPollIntervalSeconds;
        bool observe = false;
        {
            std::lock_guard<std::mutex> lock(s_PollMutex);
            s_Polls.push_back(WaitingPoll{due, entry});
            observe = !s_Observing;
            s_Observing = true;
        }
        if (observe)
            NSRunLoop::currentRunLoop().addTurnObserver(&s_Polls, &VideoGLESTextureCache::RunDuePolls);
    }

    // Main run loop: the polls whose 10 ms are up go to the render thread. Without a device
    // nothing reads the frames any more, and the release runs now.
    static void RunDuePolls()
    {
        const double now = PollClockNow();
        std::vector<ReleaseEntry*> due;
        {
            std::lock_guard<std::mutex> lock(s_PollMutex);
            for (auto poll = s_Polls.begin(); poll != s_Polls.end();)
            {
                if (poll->due <= now)
                {
                    due.push_back(poll->entry);
                    poll = s_Polls.erase(poll);
                }
                else
                    ++poll;
            }
        }
        for (ReleaseEntry* entry : due)
        {
            if (HasGfxDevice())
                GetGfxDevice().IssuePluginEventWithCallback(&VideoGLESTextureCache::Poll, 0, entry);
            else
                CompleteRelease(entry);
        }
    }

    // Render thread: a fence that passed (or that the driver cannot wait on) ends its wait.
    static void Poll(int, void* data)
    {
        ReleaseEntry* entry = static_cast<ReleaseEntry*>(data);
        GLsync fence = static_cast<GLsync>(entry->fence);
        if (fence != nullptr)
        {
            const GLenum state = glClientWaitSync(fence, 0, 0);
            if (state == GL_TIMEOUT_EXPIRED)
            {
                SchedulePoll(entry);
                return;
            }
            glDeleteSync(fence);
            entry->fence = nullptr;
        }
        CompleteRelease(entry);
    }

    // A cache that goes with polls still waiting (destroyed at once rather than after the
    // GPU) takes them back so they never reach its freed entries.
    void DropWaitingPolls()
    {
        std::vector<ReleaseEntry*> dropped;
        {
            std::lock_guard<std::mutex> lock(s_PollMutex);
            for (auto poll = s_Polls.begin(); poll != s_Polls.end();)
            {
                if (poll->entry->cache == this)
                {
                    dropped.push_back(poll->entry);
                    poll = s_Polls.erase(poll);
                }
                else
                    ++poll;
            }
        }
        if (!HasGfxDevice())
            return;
        for (ReleaseEntry* entry : dropped)
            if (entry->fence != nullptr)
                glDeleteSync(static_cast<GLsync>(entry->fence));
    }

    static std::mutex s_PollMutex;
    static std::vector<WaitingPoll> s_Polls;
    static bool s_Observing;

    CoreVideo::CVOpenGLESTextureCacheRef m_Native = nullptr;
};

std::mutex VideoGLESTextureCache::s_PollMutex;
std::vector<VideoGLESTextureCache::WaitingPoll> VideoGLESTextureCache::s_Polls;
bool VideoGLESTextureCache::s_Observing = false;
} // namespace

VideoTextureCache* CreateVideoGLESTextureCache()
{
    return new VideoGLESTextureCache();
}

void SetVideoTextureCachePollClock(std::function<double()> clock)
{
    std::lock_guard<std::mutex> lock(s_ClockMutex);
    s_PollClock = std::move(clock);
}

size_t GetVideoTextureCacheWaitingPollCount()
{
    return VideoGLESTextureCache::WaitingPollCount();
}
