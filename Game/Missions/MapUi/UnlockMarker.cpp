/*
 * Reveals a marker when its key is unlocked and shows it again later from a saved value. Setup,
 * reached from both OnEnable and Start, subscribes to the tracker once, hides the object and
 * restores a saved reveal. Apply does the revealing and writes the save when the reveal is
 * animated, which SavedRevealed reads back. OnDisable ends the subscription, so the next enable
 * runs the setup anew.
 */
#include "Game/Missions/MapUi/UnlockMarker.h"

#include <string>

#include "Game/Figures/SaveSystem.h"
#include "Game/Missions/Tracking/MissionTracker.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/YieldInstructions.h"

namespace Game::Missions
{
using ScriptRuntime::Ref;

ScriptRuntime::IEnumerator UnlockMarker::Start()
{
    // Runs the setup at the end of the frame; if OnEnable has already done it, the flag makes this
    // call do nothing.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    Setup();
}

bool UnlockMarker::SavedRevealed() const
{
    // Only a stored 1 counts as revealed.
    return Game::Figures::SaveSystem::GetInt(System::String::Utf8Of(unlockKey)) == 1;
}

void UnlockMarker::Setup()
{
    if (subscribed)
        return;
    subscribed = true;
    if (Ref<MissionTracker> tracker = MissionTracker::Instance(); tracker != nullptr)
        tracker->add_unlockRaised(MissionTracker::UnlockHandler(this, &UnlockMarker::OnUnlock));
    // Must come before the restore below, since Apply shows the object again.
    if (revealObject != nullptr)
        revealObject->SetActive(false);
    // The marker passes its own key, so the key check in Apply lets it through, and false keeps it
    // from writing the save again.
    if (restoreOnLoad && SavedRevealed())
        Apply(unlockKey, false);
}

void UnlockMarker::OnEnable()
{
    Setup();
    // A marker enabled again shows its restored sprite animation again; the setup does
    // nothing while it is still subscribed.
    if (spriteAnimation != nullptr && restoreOnLoad && SavedRevealed())
        Apply(unlockKey, false);
}

void UnlockMarker::OnDisable()
{
    // The tracker is not asked for while the game is quitting. The handler is built from the same
    // object and method as in Setup, which is how the tracker can match it.
    if (!MissionTracker::IsQuitting())
        if (Ref<MissionTracker> tracker = MissionTracker::Instance(); tracker != nullptr)
            tracker->remove_unlockRaised(MissionTracker::UnlockHandler(this, &UnlockMarker::OnUnlock));
    // Cleared so that the next enable subscribes again. That setup also hides the object, so
    // without restoreOnLoad a revealed marker is hidden after being disabled and enabled.
    subscribed = false;
}

void UnlockMarker::Apply(Ref<System::String> key, bool animate)
{
    // Unlocks of other keys end here, and a missing key on either side matches nothing.
    if (key.Get() == nullptr || unlockKey.Get() == nullptr || System::String::Utf8Of(key) != System::String::Utf8Of(unlockKey))
        return;
    // Only a live reveal is saved; a restored one came from the save.
    if (animate)
        Game::Figures::SaveSystem::SetInt(System::String::Utf8Of(unlockKey), 1);
    // The last argument is 1 for a restored reveal and 0 for a live one, even when restoreOnLoad
    // is set.
    if (animator != nullptr)
        animator->Play(revealName, 0, restoreOnLoad && !animate ? 1.0f : 0.0f);
    if (spriteAnimation != nullptr)
    {
        const std::string idle = System::String::Utf8Of(idleClip);
        // The reveal clip plays for a live reveal, for a marker that restores, or when there is no
        // idle clip to show instead. Otherwise the idle clip is started at its last frame,
        // provided its entry and asset exist.
        if (restoreOnLoad || animate || idle.empty())
        {
            spriteAnimation->Play(System::String::Utf8Of(revealName), 0, true);
            // Queued behind the reveal clip, so the marker goes on to its idle clip afterwards.
            if (!idle.empty())
                spriteAnimation->Enqueue(idle);
        }
        else if (const Ref<Game::Core::SpriteAnimationEntry> entry = spriteAnimation->GetEntry(idle);
                 entry.Get() != nullptr && entry->Asset.Get() != nullptr)
            spriteAnimation->Play(idle, entry->Asset->LastFrame(), true);
    }
    if (revealObject != nullptr)
        revealObject->SetActive(true);
}
} // namespace Game::Missions

NUVRO_SCRIPT_CLASS(Game::Missions::UnlockMarker, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "UnlockMarker")
{
    using Game::Missions::UnlockMarker;
    c.Field("unlockKey", &UnlockMarker::unlockKey);
    c.Field("revealName", &UnlockMarker::revealName);
    c.Field("idleClip", &UnlockMarker::idleClip);
    c.Field("restoreOnLoad", &UnlockMarker::restoreOnLoad);
    c.Field("revealObject", &UnlockMarker::revealObject);
    c.Field("animator", &UnlockMarker::animator);
    c.Field("spriteAnimation", &UnlockMarker::spriteAnimation);
    // Not serialized, because a subscription does not outlast the running object: a loaded marker
    // has to subscribe afresh.
    c.Field("subscribed", &UnlockMarker::subscribed, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("Start", &UnlockMarker::Start);
    c.Method("OnEnable", &UnlockMarker::OnEnable);
    c.Method("OnDisable", &UnlockMarker::OnDisable);
    c.Method("Setup", &UnlockMarker::Setup);
    c.Method("OnUnlock", &UnlockMarker::OnUnlock);
    c.Method("Apply", &UnlockMarker::Apply);
}
