/*
 * Picks a sound name in up to two random draws: PickToPlay first draws against the chance and, if
 * that succeeds, leaves the choice of the name to PickRandom.
 */
#include "Game/Core/Helpers/RandomSoundSet.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::Core
{
ScriptRuntime::Ref<System::String> RandomSoundSet::PickRandom()
{
    if (m_SoundNames.Get() == nullptr || m_SoundNames->Count() == 0)
        return System::String::New("");
    // The upper bound is exclusive: three names give index 0, 1 or 2.
    return (*m_SoundNames.Get())[NuvroEngine::Random::Range(0, m_SoundNames->Count())];
}

ScriptRuntime::Ref<System::String> RandomSoundSet::PickToPlay()
{
    // Repeats PickRandom's check because it has to come before the chance is drawn.
    if (m_SoundNames.Get() == nullptr || m_SoundNames->Count() == 0)
        return System::String::New("");
    // The strict comparison makes a chance of 0 refuse every value and a chance of 1 accept every
    // value.
    if (!(NuvroEngine::Random::value() < m_Chance))
        return System::String::New("");
    return PickRandom();
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::RandomSoundSet, ScriptRuntime::Object, "Game.Core.dll", "Game.Core", "RandomSoundSet")
{
    // Stored inside the figures' voice tables.
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Chance", &Game::Core::RandomSoundSet::m_Chance);
    c.Field("SoundNames", &Game::Core::RandomSoundSet::m_SoundNames);
    c.Method("ctor", &Game::Core::RandomSoundSet::ctor);
    c.Method("PickRandom", &Game::Core::RandomSoundSet::PickRandom);
    c.Method("PickToPlay", &Game::Core::RandomSoundSet::PickToPlay);
}
