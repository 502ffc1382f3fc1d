#pragma once
// A small behaviour that scenes attach to objects: a muter that mutes the audio source
// beside it by the preference of one sound channel and follows the sound player's mute
// changes. (The looping scroller is the front end's, in Game/FrontEnd/Views.)

#include <cstdint>

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace NuvroEngine
{
class AudioSource;
} // namespace NuvroEngine

namespace Game::Core
{
class AudioMuteByPreference : public NuvroEngine::NovaBehaviour
{
public:
    void Start();
    // Mutes the source exactly when the channel's preference is 1; channels other than
    // 0 (music), 1 (effects) and 2 (voice) change nothing.
    void Apply();
    void OnDestroy();

    int32_t channel;
    ScriptRuntime::Ref<NuvroEngine::AudioSource> source;
};
} // namespace Game::Core
