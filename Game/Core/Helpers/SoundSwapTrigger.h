#pragma once
// A scene component that replaces one shown object by another with a sound: of its pairs,
// the current one is the first whose object before the swap is shown in the scene when the
// component starts; a swap hides that object, shows the one after it and plays the clip
// unless told to be silent.

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/AudioModule/AudioClip.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Core
{
class SwapEntry : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<NuvroEngine::GameObject> Before;
    ScriptRuntime::Ref<NuvroEngine::GameObject> After;
};

class SoundSwapTrigger : public NuvroEngine::NovaBehaviour
{
public:
    using EntryArray = ScriptRuntime::Array<ScriptRuntime::Ref<SwapEntry>>;

    static constexpr const char* kSwapLog = "SoundSwapTrigger: swap";

    void Start() { SelectActiveEntry(); }
    // The first entry, in index order, whose object before the swap is active in the
    // hierarchy; none found keeps the current one.
    void SelectActiveEntry();
    void Swap(bool silent);

    ScriptRuntime::Ref<NuvroEngine::AudioClip> Sound;
    ScriptRuntime::Ref<EntryArray> Entries;
    ScriptRuntime::Ref<SwapEntry> Current;
};
} // namespace Game::Core
