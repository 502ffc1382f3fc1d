#pragma once
// The script class of the video player ("NuvroEngine.VideoModule.dll", namespace
// NuvroEngine.Video): the URL, play, stop and playing state, and the eight events the
// native player raises by name as playback goes on. Handlers may be added from any
// thread; each raise runs the handlers present when it starts, in subscription order.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/Playables.h"

namespace NuvroEngine::Video
{
class VideoPlayer : public Behaviour
{
public:
    using NotifyEvent = ScriptRuntime::InterlockedEvent<Ref<VideoPlayer>>;
    using ErrorEvent = ScriptRuntime::InterlockedEvent<Ref<VideoPlayer>, Ref<System::String>>;
    using TimeEvent = ScriptRuntime::InterlockedEvent<Ref<VideoPlayer>, double>;
    using FrameEvent = ScriptRuntime::InterlockedEvent<Ref<VideoPlayer>, int64_t>;

    // A URL the player refuses is reported later through errorReceived.
    void set_url(Ref<System::String> value);
    void Play();
    void Stop();
    bool isPlaying();

    void add_loopPointReached(const NotifyEvent::Handler& handler) { loopPointReached.Add(handler); }
    void remove_loopPointReached(const NotifyEvent::Handler& handler) { loopPointReached.Remove(handler); }

    // The native player's raisers; a null source raises NullReferenceException.
    static void InvokePrepareCompletedCallback_Internal(Ref<VideoPlayer> source);
    static void InvokeLoopPointReachedCallback_Internal(Ref<VideoPlayer> source);
    static void InvokeStartedCallback_Internal(Ref<VideoPlayer> source);
    static void InvokeFrameDroppedCallback_Internal(Ref<VideoPlayer> source);
    static void InvokeErrorReceivedCallback_Internal(Ref<VideoPlayer> source, Ref<System::String> message);
    static void InvokeSeekCompletedCallback_Internal(Ref<VideoPlayer> source);
    static void InvokeClockResyncOccurredCallback_Internal(Ref<VideoPlayer> source, double seconds);
    static void InvokeFrameReadyCallback_Internal(Ref<VideoPlayer> source, int64_t frameIdx);

    NotifyEvent prepareCompleted;
    NotifyEvent loopPointReached;
    NotifyEvent started;
    NotifyEvent frameDropped;
    ErrorEvent errorReceived;
    NotifyEvent seekCompleted;
    TimeEvent clockResyncOccurred;
    FrameEvent frameReady;
};
void TraverseVideoPlayer(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);
} // namespace NuvroEngine::Video

namespace NuvroEngine::Experimental::Video
{
struct VideoClipPlayable
{
    Playables::PlayableHandle m_Handle;

    Playables::PlayableHandle GetHandle() const { return m_Handle; }
    // Same handle pointer and version.
    bool Equals(VideoClipPlayable other) const { return m_Handle.Equals(other.m_Handle); }
};
} // namespace NuvroEngine::Experimental::Video
