/*
 * Runs the two lessons as coroutines over the battle and its first side's gauge. A lesson's start
 * test calls its static IsSituation, and RunPart hands on to the static RunSequence, which keeps
 * its state in local references rather than in the step. Both sequences pause the battle before
 * they spawn the pointer, and hide the pointer when the player has acted. RunSequence doesn't
 * repeat the situation test, so a caller that starts one directly must make sure that there is a
 * battle with a gauge.
 */
#include "Game/Story/Tutorial/SpecialMoveLessons.h"

#include "Game/Core/Helpers/WaitInstructions.h"
#include "Game/Story/Tutorial/LessonSteps.h"
#include "Game/Story/Tutorial/TutorialCallout.h"
#include "Game/Story/Tutorial/TutorialHubProcedures.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"

namespace Game::Story
{
using Game::Battle::AccessoryGauge;
using Game::Battle::BattleManager;
using ScriptRuntime::Ref;

namespace
{
// Takes the corner of the gauge's icon background, converts it for the pointer and aims the
// pointer there. The pointer is returned because the caller has to hide it later.
Ref<TutorialPointer> PointAtGaugeButton(const Ref<AccessoryGauge>& gauge, const char* promptKey)
{
    Ref<TutorialPointer> pointer = TutorialHubProcedures::SpawnPointer(kTutorialLayer);
    const NuvroEngine::Vector3 corner = LessonSteps::SpriteCorner(gauge->m_IconBackground);
    LessonSteps::PointAt(pointer, promptKey, 0, false, false, TutorialHubProcedures::Converted(gauge->m_IconBackground->gameObject(), pointer, corner));
    return pointer;
}
} // namespace

Ref<AccessoryGauge> SpecialMovePanel()
{
    Ref<BattleManager> battle = BattleManager::Instance();
    // The engine's own test is used because a destroyed manager can still be held by a non-null
    // reference.
    return NuvroEngine::Object::op_Implicit(battle.Get()) ? battle->m_FirstGauge : nullptr;
}

void SpecialMeterLesson::ctor()
{
    TutorialStep::ctor();
    Parts = ScriptRuntime::NewArray<Ref<TutorialStepPart>>(1);
    (*Parts)[0] = ScriptRuntime::New<TutorialStepPart>(System::String::New(kPartKey));
}

bool SpecialMeterLesson::IsSituation()
{
    Ref<BattleManager> battle = BattleManager::Instance();
    // The order matters: SpecialMovePanel gives null without a battle, so the manager is tested
    // before the gauge is read. Item id 0 counts as a move, -1 does not.
    return NuvroEngine::Object::op_Implicit(battle.Get()) && battle->IsStarted() && SpecialMovePanel()->ItemId() >= 0;
}

ScriptRuntime::IEnumerator SpecialMeterLesson::RunPart(int32_t)
{
    return RunSequence(true);
}

ScriptRuntime::IEnumerator SpecialMeterLesson::RunSequence(bool waitForShown)
{
    Ref<BattleManager> battle = BattleManager::Instance();
    Ref<AccessoryGauge> gauge = SpecialMovePanel();
    // The pause comes before the wait, so the battle stands still while the gauge is still sliding
    // in.
    battle->Pause(true);
    while (!gauge->IsShown())
        co_yield nullptr;
    Ref<TutorialPointer> pointer = PointAtGaugeButton(gauge, kPromptKey);
    // The tap wait is created only after this wait ends, so a tap made during the 0.5 seconds does
    // not dismiss the pointer.
    if (waitForShown)
        co_yield pointer->WaitForShown();
    else
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kFixedShowWait);
    co_yield ScriptRuntime::New<Game::Core::WaitForTap>();
    pointer->Hide(false, 0.0f);
    battle->Resume();
}

void SpecialTapLesson::ctor()
{
    TutorialStep::ctor();
    Parts = ScriptRuntime::NewArray<Ref<TutorialStepPart>>(1);
    (*Parts)[0] = ScriptRuntime::New<TutorialStepPart>(System::String::New(kPartKey));
}

bool SpecialTapLesson::IsSituation()
{
    if (!SpecialMeterLesson::IsSituation())
        return false;
    // The meter lesson's test has already proved that battle and gauge exist. A charge of 99 out
    // of 100 gives 0.99 and fails; a battle paused by the meter lesson fails as well.
    return SpecialMovePanel()->ChargeFraction() >= 1.0f && !BattleManager::Instance()->IsPaused();
}

ScriptRuntime::IEnumerator SpecialTapLesson::RunPart(int32_t)
{
    return RunSequence();
}

ScriptRuntime::IEnumerator SpecialTapLesson::RunSequence()
{
    Ref<AccessoryGauge> gauge = SpecialMovePanel();
    BattleManager::Instance()->Pause(true);
    Ref<TutorialPointer> pointer = PointAtGaugeButton(gauge, kPromptKey);
    // Only a click on the gauge's button leads on, and the move is fired from here once the click
    // has come.
    co_yield TutorialHubProcedures::WaitForClick(gauge->m_Button);
    gauge->Activate();
    pointer->Hide(false, 0.0f);
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::SpecialMeterLesson, Game::Story::TutorialStep, "Game.Story.dll", "Game.Story", "SpecialMeterLesson")
{
    using Game::Story::SpecialMeterLesson;
    c.Method("CanStart", &SpecialMeterLesson::CanStart).Virtual();
    c.Method("RunPart", &SpecialMeterLesson::RunPart).Virtual();
    c.Method("OnFinished", &SpecialMeterLesson::OnFinished).Virtual();
}

NUVRO_SCRIPT_CLASS(Game::Story::SpecialTapLesson, Game::Story::TutorialStep, "Game.Story.dll", "Game.Story", "SpecialTapLesson")
{
    using Game::Story::SpecialTapLesson;
    c.Method("CanStart", &SpecialTapLesson::CanStart).Virtual();
    c.Method("RunPart", &SpecialTapLesson::RunPart).Virtual();
    c.Method("OnFinished", &SpecialTapLesson::OnFinished).Virtual();
}
