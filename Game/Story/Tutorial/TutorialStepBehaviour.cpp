/*
 * Runs a tutorial sequence placed in a scene, one at a time across all such behaviours. Start
 * waits for the scene, for the running sequence to end and for the required unlocks, beginning
 * again from the top after each of the last two waits. RunSequence then takes the shared active
 * slot, turns saving off while Play runs, and finally adds the unlock and saves. Disabling or
 * destroying the running behaviour gives the slot back and turns saving on again.
 */
#include "Game/Story/Tutorial/TutorialStepBehaviour.h"

#include <string>

#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Story
{
using ScriptRuntime::Ref;

namespace
{
// Not held: the running behaviour clears it when it ends or goes; a restart forgets it.
TutorialStepBehaviour* s_ActiveBehaviour = nullptr;
// The runtime generation in which the slot was filled. A different current generation means the
// pointer dates from before a restart and must not be used.
uint64_t s_ActiveGeneration = 0;

} // namespace

Ref<TutorialStepBehaviour> TutorialStepBehaviour::get_Active()
{
    if (s_ActiveGeneration != ScriptRuntime::RuntimeGeneration())
        s_ActiveBehaviour = nullptr;
    return Ref<TutorialStepBehaviour>(s_ActiveBehaviour);
}

void TutorialStepBehaviour::ResetStatics()
{
    s_ActiveBehaviour = nullptr;
}

void TutorialStepBehaviour::ctor()
{
    UnlockKey = System::String::Empty();
    RequiredUnlocks = ScriptRuntime::NewArray<Ref<System::String>>(0);
}

// The player is stored first because all later steps use it. A sequence whose key is already
// unlocked removes itself and so plays only once.
void TutorialStepBehaviour::Awake()
{
    Player = Game::Figures::PlayerData::get_Instance();
    if (Player->IsUnlocked(System::String::Utf8Of(UnlockKey)))
        NuvroEngine::Object::Destroy(this);
}

ScriptRuntime::IEnumerator TutorialStepBehaviour::Play()
{
    co_return;
}

ScriptRuntime::IEnumerator TutorialStepBehaviour::Start()
{
    while (!Game::FrontEnd::SceneLoader::SceneReady())
        co_yield nullptr;
    if (get_Active() != nullptr)
    {
        // The wait ends in a new Start and not in the sequence itself, because another waiting
        // behaviour may have taken the slot by then.
        StartCoroutine(WaitWhileActive());
        co_return;
    }
    for (int64_t i = 0; RequiredUnlocks.Get() != nullptr && i < RequiredUnlocks->Length(); ++i)
        if (!Player->IsUnlocked(System::String::Utf8Of((*RequiredUnlocks)[i])))
        {
            // Stops at the first missing key and waits for any unlock. With A and B both missing,
            // the arrival of A restarts the check, which finds B missing and subscribes again. The
            // flag keeps it to one subscription at a time.
            if (!m_Subscribed)
                Player->add_KeyUnlocked(Game::Figures::PlayerData::KeyUnlockedHandler(this, &TutorialStepBehaviour::OnUnlockAdded));
            m_Subscribed = true;
            co_return;
        }
    // A refusal here is not retried, as it leaves no wait or subscription behind.
    if (!CanBegin())
        co_return;
    StartCoroutine(RunSequence());
}

ScriptRuntime::IEnumerator TutorialStepBehaviour::WaitWhileActive()
{
    while (get_Active() != nullptr)
        co_yield nullptr;
    StartCoroutine(Start());
}

void TutorialStepBehaviour::OnUnlockAdded(Ref<System::String> key)
{
    (void)key;
    // The subscription and its flag are cleared before the restart. With the flag still set, Start
    // would skip subscribing and the next unlock would not wake it.
    Player->remove_KeyUnlocked(Game::Figures::PlayerData::KeyUnlockedHandler(this, &TutorialStepBehaviour::OnUnlockAdded));
    m_Subscribed = false;
    StartCoroutine(Start());
}

ScriptRuntime::IEnumerator TutorialStepBehaviour::RunSequence()
{
    s_ActiveBehaviour = this;
    s_ActiveGeneration = ScriptRuntime::RuntimeGeneration();
    Player->set_SaveEnabled(false);
    co_yield Play();
    // The unlock goes in before the save so that it is part of it, and saving is switched back on
    // first.
    Player->AddUnlock(System::String::Utf8Of(UnlockKey));
    Player->set_SaveEnabled(true);
    Player->Save();
    if (s_ActiveBehaviour == this)
        s_ActiveBehaviour = nullptr;
}

// Reached from both OnDisable and OnDestroy. The first call empties the slot, so the second
// returns early and OnCutShort runs once. No unlock is added, so a sequence cut short can play
// again another time.
void TutorialStepBehaviour::ReleaseIfActive()
{
    if (s_ActiveBehaviour != this)
        return;
    s_ActiveBehaviour = nullptr;
    if (Player != nullptr)
        Player->set_SaveEnabled(true);
    OnCutShort();
}

void TutorialStepBehaviour::OnDisable()
{
    ReleaseIfActive();
}

void TutorialStepBehaviour::OnDestroy()
{
    ReleaseIfActive();
    // Without this the player data would keep a handler that points at a destroyed behaviour.
    if (Player.Get() != nullptr && m_Subscribed)
        Player->remove_KeyUnlocked(Game::Figures::PlayerData::KeyUnlockedHandler(this, &TutorialStepBehaviour::OnUnlockAdded));
    m_Subscribed = false;
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::TutorialStepBehaviour, NuvroEngine::NovaBehaviour, "Game.Story.dll", "Game.Story", "TutorialStepBehaviour")
{
    using Game::Story::TutorialStepBehaviour;
    c.Field("UnlockKey", &TutorialStepBehaviour::UnlockKey);
    c.Field("RequiredUnlocks", &TutorialStepBehaviour::RequiredUnlocks);
    c.Field("Player", &TutorialStepBehaviour::Player);
    c.Method("get_Active", &TutorialStepBehaviour::get_Active);
    c.Method("Awake", &TutorialStepBehaviour::Awake);
    c.Method("Start", &TutorialStepBehaviour::Start);
    c.Method("OnDisable", &TutorialStepBehaviour::OnDisable);
    c.Method("OnDestroy", &TutorialStepBehaviour::OnDestroy);
    c.Method("CanBegin", &TutorialStepBehaviour::CanBegin).Virtual();
    c.Method("Play", &TutorialStepBehaviour::Play).Virtual();
    c.Method("WaitWhileActive", &TutorialStepBehaviour::WaitWhileActive);
    c.Method("RunSequence", &TutorialStepBehaviour::RunSequence);
    c.Method("OnUnlockAdded", &TutorialStepBehaviour::OnUnlockAdded);
}
