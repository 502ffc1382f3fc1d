#pragma once
// A set of alternative sound names with the chance that a caller plays one of them (the
// voice lines of figures are such sets).

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Core
{
class RandomSoundSet : public ScriptRuntime::Object
{
public:
    void ctor()
    {
        m_Chance = 1.0f;
        m_SoundNames = ScriptRuntime::New<System::Collections::Generic::List<ScriptRuntime::Ref<System::String>>>();
    }

    // One of the names, each equally likely; "" for an empty set, drawing nothing.
    ScriptRuntime::Ref<System::String> PickRandom();
    // The line to play when the occasion arises: with at least one name, a uniform value
    // in [0, 1) below the chance picks one; otherwise "". An empty set draws nothing.
    ScriptRuntime::Ref<System::String> PickToPlay();
    float Chance() const { return m_Chance; }
    const ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<System::String>>>& SoundNames() const { return m_SoundNames; }

    float m_Chance;
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<System::String>>> m_SoundNames;
};
} // namespace Game::Core
