/*
 * Two coroutines explain the charge, one as a tutorial step and one as a scene component, and both
 * are driven by the first side's ActionManager events. The event handlers do little themselves:
 * they record the hub and set flags, or start the coroutine, which polls those flags once per
 * frame. Each hold on the opponent, the app and time goes through Changes, so OnCancelled and
 * OnDestroy can put everything back with one PutBack wherever the run stopped. The step measures
 * half the charge by seconds, the hint by the width the charge has reached.
 */
#include "Game/Story/Tutorial/ChargeBarLessons.h"

#include "Game/Core/Helpers/GameUtils.h"
#include "Game/Core/Helpers/WaitInstructions.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Story/Tutorial/LessonSteps.h"
#include "Game/Story/Tutorial/TutorialHubProcedures.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::Story
{
using Game::Abilities::AbilityBar;
using Game::Abilities::AbilityDefinition;
using Game::Battle::ActionManager;
using Game::Battle::BattleManager;
using Game::Figures::FigureStats;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Null is a normal result here, and callers must cope with it: the lesson then waits zero seconds
// and the hint's threshold becomes 0.
Ref<AbilityBar> ActingBar(const Ref<ActionManager>& hub)
{
    if (hub == nullptr || hub->CurrentAbility() == nullptr)
        return nullptr;
    return hub->FindMarker(hub->CurrentAbility());
}

namespace
{
// Half the cast time in seconds: a cast time of 1.0 gives a wait of 0.5. Without a bar or
// definition it gives 0.
float HalfChargeSeconds(const Ref<AbilityBar>& bar)
{
    if (bar == nullptr || bar->Definition() == nullptr)
        return 0.0f;
    return bar->Definition()->CastTime() * 0.5f;
}
} // namespace

void ChargeBarLesson::ctor()
{
    TutorialStep::ctor();
    // The step has a single part, which is why RunPart ignores its index.
    Parts = ScriptRuntime::NewArray<Ref<TutorialStepPart>>(1);
    (*Parts)[0] = ScriptRuntime::New<TutorialStepPart>(System::String::New(kPartKey));
}

bool ChargeBarLesson::CanStart()
{
    Ref<BattleManager> battle = BattleManager::Instance();
    return NuvroEngine::Object::op_Implicit(battle.Get()) && battle->IsInProgress();
}

void ChargeBarLesson::OnAbilityStarted(Ref<ActionManager> hub)
{
    // RunPart has reset these fields and is polling Started, so Hub and Bar are filled in before
    // the flag is raised.
    Hub = hub;
    Bar = ActingBar(hub);
    Started = true;
}

void ChargeBarLesson::OnAbilityExecuting(Ref<ActionManager>, Ref<FigureStats>, Ref<AbilityDefinition>)
{
    Executed = true;
}

// Covers both events because a cancel can come during either wait; Hub stays null until an ability
// has started.
void ChargeBarLesson::Unsubscribe()
{
    if (Battle != nullptr && Battle->FirstSideActions() != nullptr)
        Battle->FirstSideActions()->remove_ActionStarted(ActionManager::ManagerEvent::Handler(this, &ChargeBarLesson::OnAbilityStarted));
    if (Hub != nullptr)
        Hub->remove_AbilityExecuting(ActionManager::AbilityEvent::Handler(this, &ChargeBarLesson::OnAbilityExecuting));
}

ScriptRuntime::IEnumerator ChargeBarLesson::RunPart(int32_t)
{
    Battle = BattleManager::Instance();
    if (!NuvroEngine::Object::op_Implicit(Battle.Get()) || Battle->FirstSideActions() == nullptr)
        co_return;
    // Clears what an earlier run left behind; a stale Started would skip the wait and go on with
    // no hub.
    Hub = nullptr;
    Bar = nullptr;
    Started = false;
    Battle->FirstSideActions()->add_ActionStarted(ActionManager::ManagerEvent::Handler(this, &ChargeBarLesson::OnAbilityStarted));
    while (!Started)
        co_yield nullptr;
    // Only the first start counts. Left subscribed, a later ability would replace Hub and Bar in
    // the middle of the lesson.
    Battle->FirstSideActions()->remove_ActionStarted(ActionManager::ManagerEvent::Handler(this, &ChargeBarLesson::OnAbilityStarted));

    Changes.HoldOpponent(Battle);
    // This wait runs on game time, so it has to come before StopTime; the charge grows alongside
    // it.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(HalfChargeSeconds(Bar));

    Changes.HoldApp();
    Changes.StopTime();
    // Taken once, after time has stopped, so both texts point at the same spot.
    Target = BattleLessonPoints::ChargeEnd(Hub);
    Pointer = TutorialHubProcedures::SpawnPointer(kTutorialLayer);
    for (const char* key : {kChargeFirstTextKey, kChargeSecondTextKey})
    {
        LessonSteps::PointAt(Pointer, key, 0, false, false, Target);
        // The tap wait begins only once the pointer is shown, so a press made while it appears
        // does not dismiss the text.
        co_yield Pointer->WaitForShown();
        co_yield ScriptRuntime::New<Game::Core::WaitForTap>();
    }
    Pointer->Hide(false, 0.0f);
    // Time must run again before the wait below, since the charge stands still while time is
    // stopped and the ability would never execute.
    Changes.ReleaseApp();
    Changes.RunTime();

    Executed = false;
    Hub->add_AbilityExecuting(ActionManager::AbilityEvent::Handler(this, &ChargeBarLesson::OnAbilityExecuting));
    while (!Executed)
        co_yield nullptr;
    Hub->remove_AbilityExecuting(ActionManager::AbilityEvent::Handler(this, &ChargeBarLesson::OnAbilityExecuting));
    Changes.ReleaseOpponent(Battle);
}

void ChargeBarLesson::OnCancelled()
{
    // Handlers go first, so no later event reaches a step that has ended.
    Unsubscribe();
    if (Pointer != nullptr && NuvroEngine::Object::op_Implicit(Pointer.Get()))
        Pointer->Hide(false, 0.0f);
    Changes.PutBack(Battle);
}

// Position is a percentage of the meter. With a capacity of 300 and a position of 40 the ability
// charges to 120, and the threshold is 60.
float ChargeBarHint::ThresholdOf(const ActionManager& hub, const AbilityBar& bar)
{
    return hub.MeterCapacity() * bar.Position() * 0.01f * 0.5f;
}

void ChargeBarHint::Start()
{
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    if ((player != nullptr && player->IsUnlocked(kUnlockKey)) || NuvroEngine::Time::frameCount() == 1)
    {
        NuvroEngine::Object::Destroy(this);
        return;
    }
    if (!NuvroEngine::Object::op_Implicit(Battle.Get()) || Battle->FirstSideActions() == nullptr)
        return;
    // Keeps the very hub subscribed to, so OnDestroy can detach from it without going through
    // Battle again.
    m_Listened = Battle->FirstSideActions();
    m_Listened->add_ActionStarted(ActionManager::ManagerEvent::Handler(this, &ChargeBarHint::OnAbilityStarted));
}

void ChargeBarHint::OnDestroy()
{
    if (m_Listened != nullptr)
    {
        // m_Listened does not tell which of the two events is attached, so both handlers are
        // removed.
        m_Listened->remove_ActionStarted(ActionManager::ManagerEvent::Handler(this, &ChargeBarHint::OnAbilityStarted));
        m_Listened->remove_AbilityExecuting(ActionManager::AbilityEvent::Handler(this, &ChargeBarHint::OnAbilityExecuting));
        m_Listened = nullptr;
    }
    Changes.PutBack(Battle);
}

void ChargeBarHint::OnAbilityStarted(Ref<ActionManager> hub)
{
    // Detaching here limits the hint to one run per Start. m_Listened stays null until Run
    // subscribes to the execution event.
    hub->remove_ActionStarted(ActionManager::ManagerEvent::Handler(this, &ChargeBarHint::OnAbilityStarted));
    m_Listened = nullptr;
    StartCoroutine(Run(hub, ActingBar(hub)));
}

void ChargeBarHint::OnAbilityExecuting(Ref<ActionManager>, Ref<FigureStats>, Ref<AbilityDefinition>)
{
    Done = true;
}

ScriptRuntime::IEnumerator ChargeBarHint::Run(Ref<ActionManager> hub, Ref<AbilityBar> bar)
{
    Hub = hub;
    Bar = bar;
    Changes.HoldOpponent(Battle);
    co_yield nullptr;

    Threshold = bar != nullptr ? ThresholdOf(*hub, *bar) : 0.0f;
    // Polls the real charge each frame, so the stop lands in the first frame at or past the
    // threshold, not exactly on it.
    while (hub->ChargeWidth() < Threshold)
        co_yield nullptr;

    Changes.HoldApp();
    Changes.StopTime();
    const Vector3 point = BattleLessonPoints::ChargeEnd(hub);
    Label = Game::Core::ObjectPool::Spawn<TutorialLabel>(System::String::New(LessonSteps::kLabelPath), Vector3{0, 0, 0}, true);
    Game::Core::GameUtils::SetLayerRecursively(Label->gameObject(), LessonSteps::Layer(kTutorialLayer));
    Label->SetText(TutorialHubProcedures::Text(kChargeFirstTextKey));
    // Raised by kLabelRise so the label sits above the end of the charge instead of covering it.
    Label->transform()->set_position(Vector3{point.x, point.y + kLabelRise, point.z});
    co_yield ScriptRuntime::New<Game::Core::WaitForTap>();
    Label->SetText(TutorialHubProcedures::Text(kChargeSecondTextKey));
    co_yield ScriptRuntime::New<Game::Core::WaitForTap>();

    Game::Core::ObjectPool::Release(Label->gameObject());
    // The pool may hand the object out again, so the reference is dropped with the release.
    Label = nullptr;
    Changes.RunTime();
    Changes.ReleaseApp();
    Done = false;
    m_Listened = hub;
    hub->add_AbilityExecuting(ActionManager::AbilityEvent::Handler(this, &ChargeBarHint::OnAbilityExecuting));
    while (!Done)
        co_yield nullptr;
    hub->remove_AbilityExecuting(ActionManager::AbilityEvent::Handler(this, &ChargeBarHint::OnAbilityExecuting));
    m_Listened = nullptr;
    Changes.ReleaseOpponent(Battle);
    // Written only after the ability has executed: a hint destroyed earlier leaves no key and can
    // run again in another battle.
    if (Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance())
        player->AddUnlock(kUnlockKey);
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::ChargeBarLesson, Game::Story::TutorialStep, "Game.Story.dll", "Game.Story", "ChargeBarLesson")
{
    using Game::Story::ChargeBarLesson;
    // Run state is kept out of serialization, as RunPart sets these fields afresh.
    constexpr uint32_t kRunState = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("Battle", &ChargeBarLesson::Battle, kRunState);
    c.Field("Hub", &ChargeBarLesson::Hub, kRunState);
    c.Field("Bar", &ChargeBarLesson::Bar, kRunState);
    c.Field("Pointer", &ChargeBarLesson::Pointer, kRunState);
    c.Method("CanStart", &ChargeBarLesson::CanStart).Virtual();
    c.Method("RunPart", &ChargeBarLesson::RunPart).Virtual();
    c.Method("OnFinished", &ChargeBarLesson::OnFinished).Virtual();
    c.Method("OnCancelled", &ChargeBarLesson::OnCancelled).Virtual();
    c.Method("OnAbilityStarted", &ChargeBarLesson::OnAbilityStarted);
    c.Method("OnAbilityExecuting", &ChargeBarLesson::OnAbilityExecuting);
}

NUVRO_SCRIPT_CLASS(Game::Story::ChargeBarHint, NuvroEngine::NovaBehaviour, "Game.Story.dll", "Game.Story", "ChargeBarHint")
{
    using Game::Story::ChargeBarHint;
    constexpr uint32_t kRunState = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    // Registered without the run-state flags because the hint never assigns Battle itself; it has
    // to be set before Start, which otherwise subscribes to nothing.
    c.Field("battle", &ChargeBarHint::Battle);
    c.Field("Hub", &ChargeBarHint::Hub, kRunState);
    c.Field("Bar", &ChargeBarHint::Bar, kRunState);
    c.Field("Label", &ChargeBarHint::Label, kRunState);
    c.Field("listened", &ChargeBarHint::m_Listened, kRunState);
    c.Method("Start", &ChargeBarHint::Start);
    c.Method("OnDestroy", &ChargeBarHint::OnDestroy);
    c.Method("OnAbilityStarted", &ChargeBarHint::OnAbilityStarted);
    c.Method("OnAbilityExecuting", &ChargeBarHint::OnAbilityExecuting);
    c.Method("Run", &ChargeBarHint::Run);
}
