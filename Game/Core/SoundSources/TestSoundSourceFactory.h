#pragma once
// Test support: pooled audio sources without the engine's audio source component. Each
// is a real game object with a fake audio source (a script handle that the audio module's
// test calls answer for); the factory installs itself while it lives.

#include <vector>

#include "Game/Core/SoundSources/SoundSourceFactory.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"

namespace Game::Core
{
class TestSoundSourceFactory final : public ISoundSourceFactory
{
public:
    TestSoundSourceFactory() { SetCurrent(this); }
    ~TestSoundSourceFactory() override { SetCurrent(nullptr); }

    ScriptRuntime::Ref<NuvroEngine::GameObject> CreateSourceObject(ScriptRuntime::Ref<System::String> name,
                                                                   ScriptRuntime::Ref<NuvroEngine::AudioSource>* source) override
    {
        ScriptRuntime::Ref<NuvroEngine::GameObject> gameObject = ScriptRuntime::New<NuvroEngine::GameObject>(std::move(name));
        *source = NuvroEngine::NewFakeEngineObject<NuvroEngine::AudioSource>();
        made.push_back(*source);
        return gameObject;
    }

    // Every source made, in order.
    std::vector<ScriptRuntime::Ref<NuvroEngine::AudioSource>> made;
};
} // namespace Game::Core
