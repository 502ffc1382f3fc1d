#pragma once
// The two lessons of the player's charge: the step waits for the first side's first
// ability that charges, holds the opponent back, lets half the ability's charge time pass
// in game time, stops time and points twice at the growing end of the charge (each text
// dismissed by a later tap), then runs time again and gives the opponent back once the
// ability executes. The scene hint does the same with a label, stopping once the charge
// has grown to half the share of the meter the ability will reach, and remembers through
// its unlock key that it has run. Either, stopped on the way, puts back what it changed.

#include <cstdint>

#include "Game/Battle/ActionManager.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Story/Tutorial/BattleLessonChanges.h"
#include "Game/Story/Tutorial/TutorialCallout.h"
#include "Game/Story/Tutorial/TutorialPointer.h"
#include "Game/Story/Tutorial/TutorialStep.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Story
{
inline constexpr const char* kChargeFirstTextKey = "ChargeBarFirst";
inline constexpr const char* kChargeSecondTextKey = "ChargeBarSecond";

class ChargeBarLesson : public TutorialStep
{
public:
    static constexpr const char* kPartKey = "ChargeBar";

    void ctor();
    // A battle under way and not over.
    bool CanStart() override;
    ScriptRuntime::IEnumerator RunPart(int32_t index) override;
    void OnFinished() override {}
    void OnCancelled() override;

    void OnAbilityStarted(ScriptRuntime::Ref<Game::Battle::ActionManager> hub);
    void OnAbilityExecuting(ScriptRuntime::Ref<Game::Battle::ActionManager> hub, ScriptRuntime::Ref<Game::Figures::FigureStats> record,
                            ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> ability);

    ScriptRuntime::Ref<Game::Battle::BattleManager> Battle;
    ScriptRuntime::Ref<Game::Battle::ActionManager> Hub;
    ScriptRuntime::Ref<Game::Abilities::AbilityBar> Bar;
    ScriptRuntime::Ref<TutorialPointer> Pointer;
    NuvroEngine::Vector3 Target;
    bool Started;
    bool Executed;
    BattleLessonChanges Changes;

private:
    void Unsubscribe();
};

class ChargeBarHint : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kUnlockKey = "ChargeBarHintSeen";
    static constexpr float kLabelRise = 10.0f;

    // With its key held, or in the application's first frame, the hint goes without
    // running; otherwise it listens for the first side's first charging ability.
    void Start();
    void OnDestroy();
    void OnAbilityStarted(ScriptRuntime::Ref<Game::Battle::ActionManager> hub);
    void OnAbilityExecuting(ScriptRuntime::Ref<Game::Battle::ActionManager> hub, ScriptRuntime::Ref<Game::Figures::FigureStats> record,
                            ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> ability);
    ScriptRuntime::IEnumerator Run(ScriptRuntime::Ref<Game::Battle::ActionManager> hub, ScriptRuntime::Ref<Game::Abilities::AbilityBar> bar);
    // Half the width of the meter that the bar's ability charges to.
    static float ThresholdOf(const Game::Battle::ActionManager& hub, const Game::Abilities::AbilityBar& bar);

    ScriptRuntime::Ref<Game::Battle::BattleManager> Battle;
    ScriptRuntime::Ref<Game::Battle::ActionManager> Hub;
    ScriptRuntime::Ref<Game::Abilities::AbilityBar> Bar;
    ScriptRuntime::Ref<TutorialLabel> Label;
    // The hub whose start or execution event the hint is subscribed to.
    ScriptRuntime::Ref<Game::Battle::ActionManager> m_Listened;
    float Threshold;
    bool Done;
    BattleLessonChanges Changes;
};

// The marker of the ability the hub has begun to carry out; none while it is not acting.
ScriptRuntime::Ref<Game::Abilities::AbilityBar> ActingBar(const ScriptRuntime::Ref<Game::Battle::ActionManager>& hub);
} // namespace Game::Story
