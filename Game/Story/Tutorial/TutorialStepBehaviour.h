#pragma once
// A tutorial sequence placed in a scene: it runs by itself once its required unlocks are
// all present and its own condition holds, one such sequence at a time in the whole game
// (Active), with the player data's saving off while it plays; when it has played its
// unlock key is added and the data saved. A behaviour whose key is unlocked already
// removes itself when it wakes. One that goes while it plays (its scene left) gives the
// saving back and frees Active, without its key, so that others can still run.

#include "Game/Figures/PlayerData.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Story
{
class TutorialStepBehaviour : public NuvroEngine::NovaBehaviour
{
public:
    using TextArray = ScriptRuntime::Array<ScriptRuntime::Ref<System::String>>;

    static ScriptRuntime::Ref<TutorialStepBehaviour> get_Active();
    static void ResetStatics();

    void ctor();
    void Awake();
    ScriptRuntime::IEnumerator Start();
    void OnDisable();
    void OnDestroy();

    // What each concrete behaviour supplies; the base forms may always begin and play
    // nothing.
    virtual bool CanBegin() { return true; }
    virtual ScriptRuntime::IEnumerator Play();

    ScriptRuntime::IEnumerator WaitWhileActive();
    ScriptRuntime::IEnumerator RunSequence();
    void OnUnlockAdded(ScriptRuntime::Ref<System::String> key);
    // Called when the behaviour goes while its sequence plays, after Active was freed.
    virtual void OnCutShort() {}

    ScriptRuntime::Ref<System::String> UnlockKey;
    ScriptRuntime::Ref<TextArray> RequiredUnlocks;
    ScriptRuntime::Ref<Game::Figures::PlayerData> Player;

private:
    // Saving back on and Active cleared when this behaviour's sequence is cut short.
    void ReleaseIfActive();

    bool m_Subscribed = false;
};
} // namespace Game::Story
