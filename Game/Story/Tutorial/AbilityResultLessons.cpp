/*
 * Runs two battle lessons as coroutines that yield while they wait for the player, the game clock
 * or the end of a pause. Each RunPart makes its changes to the battle and the app through Changes
 * and undoes them as its last steps. What it has set up is kept in fields, not locals, because
 * OnCancelled can come at a yield and has to clean up from whatever step was reached. The
 * registrations at the end expose both classes to the script runtime.
 */
#include "Game/Story/Tutorial/AbilityResultLessons.h"

#include "Game/Core/Helpers/GameUtils.h"
#include "Game/Core/Helpers/WaitInstructions.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Ui/TapInput.h"
#include "Game/Story/Tutorial/LessonSteps.h"
#include "Game/Story/Tutorial/TutorialCallout.h"
#include "Game/Story/Tutorial/TutorialHubProcedures.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"

namespace Game::Story
{
using Game::Abilities::AbilityDefinition;
using Game::Battle::ActionManager;
using Game::Battle::BattleManager;
using Game::Battle::BattlePickup;
using Game::Battle::DropSpawner;
using Game::Figures::FigureStats;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
bool BattleUnderWay(const Ref<BattleManager>& battle)
{
    return NuvroEngine::Object::op_Implicit(battle.Get()) && battle->IsInProgress();
}

Ref<TutorialStepPart> PartOf(const char* key)
{
    return ScriptRuntime::New<TutorialStepPart>(System::String::New(key));
}

} // namespace

void AbilityResultLesson::ctor()
{
    TutorialStep::ctor();
    Parts = ScriptRuntime::NewArray<Ref<TutorialStepPart>>(1);
    (*Parts)[0] = PartOf(kPartKey);
}

bool AbilityResultLesson::CanStart()
{
    return BattleUnderWay(BattleManager::Instance());
}

Ref<ActionManager> AbilityResultLesson::HubOf(const Ref<BattleManager>& battle, const Ref<FigureStats>& record)
{
    // Records are matched by identity. No record, no active figure or a benched figure's record
    // all fail the match and give the second side's hub.
    const bool firstSide = record != nullptr && battle->FirstFigure() != nullptr && battle->FirstFigure()->Stats().Get() == record.Get();
    return firstSide ? battle->FirstSideActions() : battle->SecondSideActions();
}

void AbilityResultLesson::OnAbilityPerformed(Ref<ActionManager>, Ref<FigureStats> record, Ref<AbilityDefinition>)
{
    // The record may be null, so the wait in RunPart goes by the separate flag and not by
    // Performer.
    Performer = std::move(record);
    Performed = true;
}

ScriptRuntime::IEnumerator AbilityResultLesson::RunPart(int32_t)
{
    Battle = BattleManager::Instance();
    if (!NuvroEngine::Object::op_Implicit(Battle.Get()) || Battle->FirstSideActions() == nullptr)
        co_return;
    Changes.HoldApp();
    // Cleared before subscribing, since a flag left set by an earlier run would end the wait at
    // once.
    Performer = nullptr;
    Performed = false;
    // The hub is kept so that the same one is unsubscribed later; a non-null Listened tells
    // OnCancelled that the handler is still attached.
    Listened = Battle->FirstSideActions();
    Listened->add_AbilityExecuted(ActionManager::AbilityEvent::Handler(this, &AbilityResultLesson::OnAbilityPerformed));
    while (!Performed)
        co_yield nullptr;
    // Detached at the first use, so that another ability during the coming second cannot replace
    // Performer before HubOf reads it.
    Listened->remove_AbilityExecuted(ActionManager::AbilityEvent::Handler(this, &AbilityResultLesson::OnAbilityPerformed));
    Listened = nullptr;

    Changes.HoldOpponent(Battle);
    // This wait counts game time, so it has to finish before StopTime; at time scale zero it would
    // not end.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kWaitSeconds);

    Changes.StopTime();
    // Taken after the wait and used for both texts. With 120 left on the meter, the point lies 120
    // to the right of the meter's start.
    Target = BattleLessonPoints::MeterEnd(HubOf(Battle, Performer));
    Pointer = TutorialHubProcedures::SpawnPointer(kTutorialLayer);
    for (const char* key : {kFirstTextKey, kSecondTextKey})
    {
        LessonSteps::PointAt(Pointer, key, 0, false, false, Target);
        co_yield ScriptRuntime::New<Game::Core::WaitForTap>();
    }
    Pointer->Hide(false, 0.0f);
    Changes.RunTime();
    Changes.ReleaseApp();
    Changes.ReleaseOpponent(Battle);
}

void AbilityResultLesson::OnCancelled()
{
    if (Listened != nullptr)
        Listened->remove_AbilityExecuted(ActionManager::AbilityEvent::Handler(this, &AbilityResultLesson::OnAbilityPerformed));
    Listened = nullptr;
    // The pointer is spawned only after the wait, so a lesson stopped earlier may have none to
    // hide.
    if (BattleLessonPoints::Alive(Pointer))
        Pointer->Hide(false, 0.0f);
    Changes.PutBack(Battle);
}

void PickupTapLesson::ctor()
{
    TutorialStep::ctor();
    Parts = ScriptRuntime::NewArray<Ref<TutorialStepPart>>(1);
    (*Parts)[0] = PartOf(kPartKey);
}

Ref<PickupTapLesson::PickupList> PickupTapLesson::PickupsOf(const Ref<DropSpawner>& spawner)
{
    // The result is an empty list and never null, so callers can ask for its count directly.
    Ref<PickupList> pickups = ScriptRuntime::New<PickupList>();
    if (spawner == nullptr || spawner->Pickups == nullptr)
        return pickups;
    for (int32_t i = 0; i < spawner->Pickups->Count(); ++i)
    {
        const Ref<NuvroEngine::GameObject>& listed = (*spawner->Pickups)[i];
        if (!BattleLessonPoints::Alive(listed))
            continue;
        // A listed object without a pickup component is left out, so the result can be empty while
        // the spawner's own list is not.
        if (Ref<BattlePickup> pickup = listed->GetComponent<BattlePickup>(); pickup != nullptr)
            pickups->Add(pickup);
    }
    return pickups;
}

bool PickupTapLesson::CanStart()
{
    // Existing() can give null when there is no spawner yet; PickupsOf turns that into a count of
    // zero.
    return BattleUnderWay(BattleManager::Instance()) && PickupsOf(DropSpawner::Existing())->Count() > 0;
}

void PickupTapLesson::SetTapsEnabled(bool enabled)
{
    // OnCancelled may come before RunPart has filled the list, and a pickup may have gone since it
    // was listed, hence the checks here and below.
    for (int32_t i = 0; Pickups != nullptr && i < Pickups->Count(); ++i)
    {
        const Ref<BattlePickup>& pickup = (*Pickups)[i];
        if (BattleLessonPoints::Alive(pickup) && BattleLessonPoints::Alive(pickup->Tap))
            pickup->Tap->set_enabled(enabled);
    }
}

ScriptRuntime::IEnumerator PickupTapLesson::RunPart(int32_t)
{
    Battle = BattleManager::Instance();
    Ref<DropSpawner> spawner = DropSpawner::Instance();
    spawner->InitFromSettings();
    // A list of its own, taken once: pickups dropped later are not in it and keep their taps as
    // they are.
    Pickups = PickupsOf(spawner);
    if (Pickups->Count() == 0)
        co_return;
    // Off until the hand shows, so that no tap collects a listed pickup during the pause.
    SetTapsEnabled(false);
    Changes.HoldApp();
    while (Battle->IsPaused())
        co_yield nullptr;

    Changes.StopTime();
    Changes.PauseEffects();
    First = (*Pickups)[0];
    const Vector3 position = First->transform()->position();
    // With an offset of -30, a pickup at z 5 puts the hand at z -25.
    const Vector3 front{position.x, position.y, position.z + kFrontOffset};
    Hint = Game::Core::ObjectPool::Spawn<TutorialGestureHint>(System::String::New(LessonSteps::kHintPath), Vector3{0, 0, 0}, true);
    Game::Core::GameUtils::SetLayerRecursively(Hint->gameObject(), LessonSteps::Layer(kTutorialLayer));
    Hint->ShowTapAt(front.x, front.y, front.z);
    Pointer = TutorialHubProcedures::SpawnPointer(kTutorialLayer);
    LessonSteps::PointAt(Pointer, kTextKey, 2, true, false, TutorialHubProcedures::Converted(First->gameObject(), Pointer, front));
    SetTapsEnabled(true);
    // Collecting another pickup does not end this loop. A null yield resumes on the next frame
    // even with time stopped, so the tap is still noticed.
    while (!First->Collected)
        co_yield nullptr;

    Changes.ResumeEffects();
    Game::Core::ObjectPool::Release(Hint->gameObject());
    // Cleared once released, so that a later OnCancelled cannot release the same hint twice.
    Hint = nullptr;
    // With true the pointer goes back to the pool after hiding; the result lesson passes false,
    // which leaves it out.
    Pointer->Hide(true, 0.0f);
    Changes.RunTime();
    Changes.ReleaseApp();
}

void PickupTapLesson::OnCancelled()
{
    // A stop during the pause finds the taps off; when they are already on, this changes nothing.
    SetTapsEnabled(true);
    if (BattleLessonPoints::Alive(Hint))
        Game::Core::ObjectPool::Release(Hint->gameObject());
    Hint = nullptr;
    if (BattleLessonPoints::Alive(Pointer))
        Pointer->Hide(true, 0.0f);
    Changes.PutBack(Battle);
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::AbilityResultLesson, Game::Story::TutorialStep, "Game.Story.dll", "Game.Story", "AbilityResultLesson")
{
    using Game::Story::AbilityResultLesson;
    // These references belong to a single run in a live battle, so they are kept out of
    // serialization.
    constexpr uint32_t kRunState = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("Battle", &AbilityResultLesson::Battle, kRunState);
    c.Field("Listened", &AbilityResultLesson::Listened, kRunState);
    c.Field("Performer", &AbilityResultLesson::Performer, kRunState);
    c.Field("Pointer", &AbilityResultLesson::Pointer, kRunState);
    c.Method("CanStart", &AbilityResultLesson::CanStart).Virtual();
    c.Method("RunPart", &AbilityResultLesson::RunPart).Virtual();
    c.Method("OnFinished", &AbilityResultLesson::OnFinished).Virtual();
    c.Method("OnCancelled", &AbilityResultLesson::OnCancelled).Virtual();
    c.Method("OnAbilityPerformed", &AbilityResultLesson::OnAbilityPerformed);
}

NUVRO_SCRIPT_CLASS(Game::Story::PickupTapLesson, Game::Story::TutorialStep, "Game.Story.dll", "Game.Story", "PickupTapLesson")
{
    using Game::Story::PickupTapLesson;
    constexpr uint32_t kRunState = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("Battle", &PickupTapLesson::Battle, kRunState);
    c.Field("Pickups", &PickupTapLesson::Pickups, kRunState);
    c.Field("First", &PickupTapLesson::First, kRunState);
    c.Field("Hint", &PickupTapLesson::Hint, kRunState);
    c.Field("Pointer", &PickupTapLesson::Pointer, kRunState);
    c.Method("CanStart", &PickupTapLesson::CanStart).Virtual();
    c.Method("RunPart", &PickupTapLesson::RunPart).Virtual();
    c.Method("OnFinished", &PickupTapLesson::OnFinished).Virtual();
    c.Method("OnCancelled", &PickupTapLesson::OnCancelled).Virtual();
}
