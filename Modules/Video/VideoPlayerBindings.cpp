// The internal calls scripts reach the video player through: set the URL, play, stop and
// ask whether it plays. A wrapper without its native player raises the null reference.

#include "Modules/Video/VideoPlayer.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingNativeObjects.h"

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

const InternalCallEntry kVideoCalls[] = {
    NUVRO_INTERNAL_CALL("NuvroEngine.Video.VideoPlayer::set_url(System.String)", VideoPlayer_set_url),
    NUVRO_INTERNAL_CALL("NuvroEngine.Video.VideoPlayer::Play()", VideoPlayer_Play),
    NUVRO_INTERNAL_CALL("NuvroEngine.Video.VideoPlayer::Stop()", VideoPlayer_Stop),
    NUVRO_INTERNAL_CALL("NuvroEngine.Video.VideoPlayer::get_isPlaying()", VideoPlayer_get_isPlaying),
};

struct VideoCallsRegistrar
{
    VideoCallsRegistrar() { AddInternalCallRegistrar(&RegisterVideoInternalCalls); }
} s_VideoCallsRegistrar;
} // namespace

void RegisterVideoInternalCalls()
{
    RegisterInternalCalls(kVideoCalls, sizeof(kVideoCalls) / sizeof(kVideoCalls[0]));
}
