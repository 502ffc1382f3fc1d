/*
 * Chooses who makes the sound player's source objects: an installed factory when there is one,
 * otherwise a built-in one that creates a game object and adds an audio source to it.
 */
#include "Game/Core/SoundSources/SoundSourceFactory.h"

namespace Game::Core
{
namespace
{
class EngineSoundSourceFactory final : public ISoundSourceFactory
{
public:
    ScriptRuntime::Ref<NuvroEngine::GameObject> CreateSourceObject(ScriptRuntime::Ref<System::String> name,
                                                                   ScriptRuntime::Ref<NuvroEngine::AudioSource>* source) override
    {
        // The name is moved into the new object, so it must not be read after this line.
        ScriptRuntime::Ref<NuvroEngine::GameObject> gameObject = ScriptRuntime::New<NuvroEngine::GameObject>(std::move(name));
        *source = gameObject->AddComponent<NuvroEngine::AudioSource>();
        return gameObject;
    }
};

EngineSoundSourceFactory s_EngineSoundSourceFactory;
ISoundSourceFactory* s_InstalledSoundSourceFactory = nullptr;
} // namespace

ISoundSourceFactory& ISoundSourceFactory::Current()
{
    // Looked up on each call, so a change through SetCurrent takes effect from the next call.
    return s_InstalledSoundSourceFactory != nullptr ? *s_InstalledSoundSourceFactory : s_EngineSoundSourceFactory;
}

void ISoundSourceFactory::SetCurrent(ISoundSourceFactory* factory)
{
    s_InstalledSoundSourceFactory = factory;
}
} // namespace Game::Core
