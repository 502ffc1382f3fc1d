/*
 * Registers the video clip class and the module's value types with the script runtime under their
 * script names, adding no members to any of them.
 */
#include "ScriptApi/VideoModule/VideoClip.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace
{
constexpr const char* kVideoModule = "NuvroEngine.VideoModule.dll";
}

using NuvroEngine::Video::Video3DLayout;
using NuvroEngine::Video::VideoAspectRatio;
using NuvroEngine::Video::VideoAudioOutputMode;
using NuvroEngine::Video::VideoClip;
using NuvroEngine::Video::VideoRenderMode;
using NuvroEngine::Video::VideoSource;
using NuvroEngine::Video::VideoTimeReference;
using NuvroEngine::Video::VideoTimeSource;

NUVRO_SCRIPT_CLASS(VideoClip, NuvroEngine::Object, kVideoModule, "NuvroEngine.Video", "VideoClip") {}
// The value types from here on go through the struct macro, which takes no base class, whereas
// VideoClip names NuvroEngine::Object as its base. Their empty bodies make only the type itself
// known.
NUVRO_SCRIPT_STRUCT(VideoSource, kVideoModule, "NuvroEngine.Video", "VideoSource") {}
NUVRO_SCRIPT_STRUCT(VideoRenderMode, kVideoModule, "NuvroEngine.Video", "VideoRenderMode") {}
NUVRO_SCRIPT_STRUCT(VideoAspectRatio, kVideoModule, "NuvroEngine.Video", "VideoAspectRatio") {}
NUVRO_SCRIPT_STRUCT(VideoAudioOutputMode, kVideoModule, "NuvroEngine.Video", "VideoAudioOutputMode") {}
NUVRO_SCRIPT_STRUCT(VideoTimeReference, kVideoModule, "NuvroEngine.Video", "VideoTimeReference") {}
NUVRO_SCRIPT_STRUCT(VideoTimeSource, kVideoModule, "NuvroEngine.Video", "VideoTimeSource") {}
NUVRO_SCRIPT_STRUCT(Video3DLayout, kVideoModule, "NuvroEngine.Video", "Video3DLayout") {}
