/*
 * Chooses one pair of scene objects and later exchanges which of the two is shown. Current carries
 * the choice from SelectActiveEntry to Swap, so a pair has to be selected or assigned before a
 * swap. The registrations at the end give the script side its names for the fields and methods.
 */
#include "Game/Core/Helpers/SoundSwapTrigger.h"

#include "Game/Core/Services/SoundPlayer.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Core
{
void SoundSwapTrigger::SelectActiveEntry()
{
    for (const ScriptRuntime::Ref<SwapEntry>& entry : *Entries.Get())
        if (entry->Before->activeInHierarchy())
        {
            Current = entry;
            return;
        }
}

void SoundSwapTrigger::Swap(bool silent)
{
    NuvroEngine::Debug::Log(System::String::New(kSwapLog));
    // Current is not changed by a swap. Its first object is hidden from here on, so a later
    // selection no longer matches this entry.
    Current->Before->SetActive(false);
    Current->After->SetActive(true);
    if (!silent)
        SoundPlayer::Instance()->PlayClip(Sound, false, SoundPlayer::kDefaultPriority, SoundPlayer::kEffectsGroup, false, 1.0f, 0.0f);
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::SwapEntry, ScriptRuntime::Object, "Game.Core.dll", "Game.Core", "SwapEntry")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Before", &Game::Core::SwapEntry::Before);
    c.Field("After", &Game::Core::SwapEntry::After);
}

NUVRO_SCRIPT_CLASS(Game::Core::SoundSwapTrigger, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "SoundSwapTrigger")
{
    using Game::Core::SoundSwapTrigger;
    c.Field("Sound", &SoundSwapTrigger::Sound);
    c.Field("Entries", &SoundSwapTrigger::Entries);
    c.Field("Current", &SoundSwapTrigger::Current);
    c.Method("Start", &SoundSwapTrigger::Start);
    c.Method("SelectActiveEntry", &SoundSwapTrigger::SelectActiveEntry);
    c.Method("Swap", &SoundSwapTrigger::Swap);
}
