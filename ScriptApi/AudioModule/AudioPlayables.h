#pragma once
// The typed wrappers of the audio module's playable nodes.

#include "ScriptApi/CoreModule/PlayableWrappers.h"

namespace NuvroEngine::Audio
{
struct AudioClipPlayable
{
    NUVRO_PLAYABLE_WRAPPER_MEMBERS(AudioClipPlayable)
};
struct AudioMixerPlayable
{
    NUVRO_PLAYABLE_WRAPPER_MEMBERS(AudioMixerPlayable)
};
} // namespace NuvroEngine::Audio
