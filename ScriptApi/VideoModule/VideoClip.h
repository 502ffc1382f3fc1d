#pragma once
// The video module's script types besides the player ("NuvroEngine.VideoModule.dll",
// namespace NuvroEngine.Video): the clip asset's class and the player's setting enums. The
// engine finds each by name in its class cache when the module's assembly loads; scripts
// use none of their members, so the enums pass the engine's 32-bit values through as they
// are.

#include <cstdint>

#include "ScriptApi/CoreModule/EngineObjects.h"

namespace NuvroEngine::Video
{
class VideoClip : public Object
{
};

enum class VideoSource : int32_t
{
};
enum class VideoRenderMode : int32_t
{
};
enum class VideoAspectRatio : int32_t
{
};
enum class VideoAudioOutputMode : int32_t
{
};
enum class VideoTimeReference : int32_t
{
};
enum class VideoTimeSource : int32_t
{
};
enum class Video3DLayout : int32_t
{
};
} // namespace NuvroEngine::Video
