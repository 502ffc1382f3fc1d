#pragma once
// Where the sound player's pooled audio sources come from: a new game object of a given
// name that carries an audio source. By default the engine makes it (the game object and
// its audio source component); a test installs a maker of its own.

#include "ScriptApi/AudioModule/AudioSource.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Core
{
class ISoundSourceFactory
{
public:
    virtual ~ISoundSourceFactory() = default;
    // The new game object; its audio source in *source (null when none could be added).
    virtual ScriptRuntime::Ref<NuvroEngine::GameObject> CreateSourceObject(ScriptRuntime::Ref<System::String> name,
                                                                           ScriptRuntime::Ref<NuvroEngine::AudioSource>* source) = 0;

    // The installed maker, else the engine's.
    static ISoundSourceFactory& Current();
    // Installs a maker (null brings the engine's back); the caller keeps ownership.
    static void SetCurrent(ISoundSourceFactory* factory);
};
} // namespace Game::Core
