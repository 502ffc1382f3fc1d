/*
 * Connects the script side of the video player with the native one, in both directions. Outgoing
 * calls pass the object itself through the file-level call slots and keep no playing state here.
 * Incoming calls are static raisers that check their source and then invoke the matching event
 * with it. The registration blocks at the end publish both directions by name, and the traversal
 * function shows the runtime the references that the eight events hold.
 */
#include "ScriptApi/VideoModule/VideoPlayer.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/VideoModule/VideoPlayerCalls.h"

namespace NuvroEngine::Video
{
namespace
{
using ScriptRuntime::ScriptCall;

ScriptCall<VideoPlayerCalls::set_url> s_SetUrl;
ScriptCall<VideoPlayerCalls::Play> s_Play;
ScriptCall<VideoPlayerCalls::Stop> s_Stop;
ScriptCall<VideoPlayerCalls::get_isPlaying> s_IsPlaying;

// The raisers are static, so no instance call has checked the player for them. This turns a null
// source into a script exception before any event member is touched.
VideoPlayer& Source(const Ref<VideoPlayer>& source)
{
    if (source.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return *source.Get();
}
} // namespace

void VideoPlayer::set_url(Ref<System::String> value)
{
    // The text is not examined here: a null value goes on as a null pointer, and a URL the player
    // refuses is no failure of this call.
    s_SetUrl(this, value.Get());
}

void VideoPlayer::Play()
{
    s_Play(this);
}

void VideoPlayer::Stop()
{
    s_Stop(this);
}

bool VideoPlayer::isPlaying()
{
    return s_IsPlaying(this);
}

void VideoPlayer::InvokePrepareCompletedCallback_Internal(Ref<VideoPlayer> source)
{
    Source(source).prepareCompleted.Invoke(source);
}

void VideoPlayer::InvokeLoopPointReachedCallback_Internal(Ref<VideoPlayer> source)
{
    Source(source).loopPointReached.Invoke(source);
}

void VideoPlayer::InvokeStartedCallback_Internal(Ref<VideoPlayer> source)
{
    Source(source).started.Invoke(source);
}

void VideoPlayer::InvokeFrameDroppedCallback_Internal(Ref<VideoPlayer> source)
{
    Source(source).frameDropped.Invoke(source);
}

void VideoPlayer::InvokeErrorReceivedCallback_Internal(Ref<VideoPlayer> source, Ref<System::String> message)
{
    // Only the source is checked; a null message goes on to the handlers as it is. The message has
    // no later use here, so it is moved.
    Source(source).errorReceived.Invoke(source, std::move(message));
}

void VideoPlayer::InvokeSeekCompletedCallback_Internal(Ref<VideoPlayer> source)
{
    Source(source).seekCompleted.Invoke(source);
}

void VideoPlayer::InvokeClockResyncOccurredCallback_Internal(Ref<VideoPlayer> source, double seconds)
{
    Source(source).clockResyncOccurred.Invoke(source, seconds);
}

void VideoPlayer::InvokeFrameReadyCallback_Internal(Ref<VideoPlayer> source, int64_t frameIdx)
{
    Source(source).frameReady.Invoke(source, frameIdx);
}

void TraverseVideoPlayer(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    // The cast is unchecked and holds because this function is registered for VideoPlayer alone.
    auto* player = static_cast<VideoPlayer*>(object);
    // The events are not registered as fields below, so the references they hold reach the visitor
    // only through these lines. A new event member needs a line of its own here.
    player->prepareCompleted.VisitReferences(visitor);
    player->loopPointReached.VisitReferences(visitor);
    player->started.VisitReferences(visitor);
    player->frameDropped.VisitReferences(visitor);
    player->errorReceived.VisitReferences(visitor);
    player->seekCompleted.VisitReferences(visitor);
    player->clockResyncOccurred.VisitReferences(visitor);
    player->frameReady.VisitReferences(visitor);
}
} // namespace NuvroEngine::Video

using NuvroEngine::Experimental::Video::VideoClipPlayable;
using NuvroEngine::Video::VideoPlayer;

NUVRO_SCRIPT_CLASS(VideoPlayer, NuvroEngine::Behaviour, "NuvroEngine.VideoModule.dll", "NuvroEngine.Video", "VideoPlayer")
{
    c.Method("set_url", &VideoPlayer::set_url);
    c.Method("Play", &VideoPlayer::Play);
    c.Method("Stop", &VideoPlayer::Stop);
    c.Method("get_isPlaying", &VideoPlayer::isPlaying);
    // The native player finds the raisers by these strings, so a method renamed in C++ must keep
    // its string.
    c.Method("InvokePrepareCompletedCallback_Internal", &VideoPlayer::InvokePrepareCompletedCallback_Internal);
    c.Method("InvokeLoopPointReachedCallback_Internal", &VideoPlayer::InvokeLoopPointReachedCallback_Internal);
    c.Method("InvokeStartedCallback_Internal", &VideoPlayer::InvokeStartedCallback_Internal);
    c.Method("InvokeFrameDroppedCallback_Internal", &VideoPlayer::InvokeFrameDroppedCallback_Internal);
    c.Method("InvokeErrorReceivedCallback_Internal", &VideoPlayer::InvokeErrorReceivedCallback_Internal);
    c.Method("InvokeSeekCompletedCallback_Internal", &VideoPlayer::InvokeSeekCompletedCallback_Internal);
    c.Method("InvokeClockResyncOccurredCallback_Internal", &VideoPlayer::InvokeClockResyncOccurredCallback_Internal);
    c.Method("InvokeFrameReadyCallback_Internal", &VideoPlayer::InvokeFrameReadyCallback_Internal);
    c.Traverse(&NuvroEngine::Video::TraverseVideoPlayer);
}
NUVRO_SCRIPT_STRUCT(VideoClipPlayable, "NuvroEngine.VideoModule.dll", "NuvroEngine.Experimental.Video", "VideoClipPlayable")
{
    c.Field("m_Handle", &VideoClipPlayable::m_Handle);
    c.Method("GetHandle", &VideoClipPlayable::GetHandle);
    c.Method("Equals", &VideoClipPlayable::Equals);
}
