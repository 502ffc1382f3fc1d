// The internal calls scripts reach the video player through: set the URL, play, stop and
// ask whether it plays. A wrapper without its native player raises the null reference.

#include "Modules/Video/VideoPlayer.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingNativeObjects.h"
#include "ScriptApi/Calls/VideoModule/VideoPlayerCalls.h"

namespace
{
void VideoPlayer_set_url(ScriptingObjectPtr self, ScriptingStringPtr url)
{
    VideoPlayer& player = Scripting::GetNativeSelf<VideoPlayer>(self);
    player.SetUrl(ScriptStrings::ToCoreString(url).c_str());
}

void VideoPlayer_Play(ScriptingObjectPtr self)
{
    Scripting::GetNativeSelf<VideoPlayer>(self).SetPlayCondition(kVideoPlayRequested);
}

void VideoPlayer_Stop(ScriptingObjectPtr self)
{
    Scripting::GetNativeSelf<VideoPlayer>(self).Stop();
}

bool VideoPlayer_get_isPlaying(ScriptingObjectPtr self)
{
    return Scripting::GetNativeSelf<VideoPlayer>(self).IsPlaying();
}

struct VideoCallsRegistrar
{
    VideoCallsRegistrar() { AddInternalCallRegistrar(&RegisterVideoInternalCalls); }
} s_VideoCallsRegistrar;
} // namespace

void RegisterVideoInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(VideoPlayerCalls, NUVRO_VIDEO_PLAYER_CALLS);
}
