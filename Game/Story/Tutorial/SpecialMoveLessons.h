#pragma once
// The two lessons of the battle's special move, which is the first side's accessory
// gauge: the meter lesson pauses the battle once the gauge has a move, points at the
// gauge's button when the gauge has slid in and resumes after the next tap anywhere; the
// tap lesson waits for a full gauge in a running battle, pauses, points at the button and,
// on its click, fires the move (the battle stays paused for the move). Each sequence is
// also a part of the first-battle lessons, so it stands alone with its situation test.

#include <cstdint>

#include "Game/Battle/BattleManager.h"
#include "Game/Story/Tutorial/TutorialStep.h"

namespace Game::Story
{
class SpecialMeterLesson : public TutorialStep
{
public:
    static constexpr const char* kPartKey = "SpecialMeter";
    static constexpr const char* kPromptKey = "SpecialMeterPrompt";

    void ctor();
    bool CanStart() override { return IsSituation(); }
    ScriptRuntime::IEnumerator RunPart(int32_t index) override;
    void OnFinished() override {}

    // A battle under way whose first side's gauge holds a move.
    static bool IsSituation();
    // With waitForShown the pointer's show is awaited before the tap, else a fixed wait.
    SCRIPT_STATIC_COROUTINE static ScriptRuntime::IEnumerator RunSequence(bool waitForShown);
    static constexpr float kFixedShowWait = 0.5f;
};

class SpecialTapLesson : public TutorialStep
{
public:
    static constexpr const char* kPartKey = "SpecialTap";
    static constexpr const char* kPromptKey = "SpecialTapPrompt";

    void ctor();
    bool CanStart() override { return IsSituation(); }
    ScriptRuntime::IEnumerator RunPart(int32_t index) override;
    void OnFinished() override {}

    // A running, unpaused battle whose first side's gauge holds a move and is full.
    static bool IsSituation();
    SCRIPT_STATIC_COROUTINE static ScriptRuntime::IEnumerator RunSequence();
};

// The first side's gauge of the running battle; none outside a battle.
ScriptRuntime::Ref<Game::Battle::AccessoryGauge> SpecialMovePanel();
} // namespace Game::Story
