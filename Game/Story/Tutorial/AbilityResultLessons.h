#pragma once
// Two battle moments explained: after the first side's first ability has taken effect, the
// result lesson holds the opponent, lets a second of game time pass, stops time and points
// twice (each text dismissed by a later tap) at the end of the meter of the side whose
// active figure acted; the app's state stays off from the lesson's start to its end. The
// pickup lesson, once a pickup lies on the field and the battle is not paused, stops time
// and the effects sounds, shows a tapping hand and the pointer at the first pickup of the
// spawner's list, lets every pickup be tapped and ends when that first one is collected.
// Either, stopped on the way, puts back what it changed.

#include <cstdint>

#include "Game/Battle/ActionManager.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/BattlePickup.h"
#include "Game/Battle/DropSpawner.h"
#include "Game/Story/Tutorial/BattleLessonChanges.h"
#include "Game/Story/Tutorial/TutorialGestureHint.h"
#include "Game/Story/Tutorial/TutorialPointer.h"
#include "Game/Story/Tutorial/TutorialStep.h"

namespace Game::Story
{
class AbilityResultLesson : public TutorialStep
{
public:
    static constexpr const char* kPartKey = "AbilityResult";
    static constexpr const char* kFirstTextKey = "AbilityResultFirst";
    static constexpr const char* kSecondTextKey = "AbilityResultSecond";
    static constexpr float kWaitSeconds = 1.0f;

    void ctor();
    // A battle under way and not over.
    bool CanStart() override;
    ScriptRuntime::IEnumerator RunPart(int32_t index) override;
    void OnFinished() override {}
    void OnCancelled() override;

    void OnAbilityPerformed(ScriptRuntime::Ref<Game::Battle::ActionManager> hub, ScriptRuntime::Ref<Game::Figures::FigureStats> record,
                            ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> ability);
    // The first hub when the record is the first side's active figure's, else the second.
    static ScriptRuntime::Ref<Game::Battle::ActionManager> HubOf(const ScriptRuntime::Ref<Game::Battle::BattleManager>& battle,
                                                                 const ScriptRuntime::Ref<Game::Figures::FigureStats>& record);

    ScriptRuntime::Ref<Game::Battle::BattleManager> Battle;
    ScriptRuntime::Ref<Game::Battle::ActionManager> Listened;
    ScriptRuntime::Ref<Game::Figures::FigureStats> Performer;
    ScriptRuntime::Ref<TutorialPointer> Pointer;
    NuvroEngine::Vector3 Target;
    bool Performed;
    BattleLessonChanges Changes;
};

class PickupTapLesson : public TutorialStep
{
public:
    static constexpr const char* kPartKey = "PickupTap";
    static constexpr const char* kTextKey = "PickupTapPrompt";
    // The hand and the pointer stand this far in front of the pickup.
    static constexpr float kFrontOffset = -30.0f;
    using PickupList = System::Collections::Generic::List<ScriptRuntime::Ref<Game::Battle::BattlePickup>>;

    void ctor();
    // A battle under way and not over, with a pickup in the drop spawner's list.
    bool CanStart() override;
    ScriptRuntime::IEnumerator RunPart(int32_t index) override;
    void OnFinished() override {}
    void OnCancelled() override;

    // The pickups of the spawner's listed objects, in its order.
    static ScriptRuntime::Ref<PickupList> PickupsOf(const ScriptRuntime::Ref<Game::Battle::DropSpawner>& spawner);

    ScriptRuntime::Ref<Game::Battle::BattleManager> Battle;
    ScriptRuntime::Ref<PickupList> Pickups;
    ScriptRuntime::Ref<Game::Battle::BattlePickup> First;
    ScriptRuntime::Ref<TutorialGestureHint> Hint;
    ScriptRuntime::Ref<TutorialPointer> Pointer;
    BattleLessonChanges Changes;

private:
    void SetTapsEnabled(bool enabled);
};
} // namespace Game::Story
