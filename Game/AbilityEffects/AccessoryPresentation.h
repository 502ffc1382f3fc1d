#pragma once
// How a running accessory shows on the field: the named animation events its visual sends
// back (place, dismiss, resume sound, summon, signal, cue end, reset), its visual cues
// (a pause of the battle, the side camera's controller swapped, a state of the visual), the
// team-mates lined up beside a team's active figure, the flash over the gained part of the
// action meter, and the fade of the accessory's effect prefab once it has ended.

#include <string>

#include "Game/Battle/AccessoryGauge.h"
#include "Game/Battle/BattleManager.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::AbilityEffects
{
class AccessoryPresentation
{
public:
    using Runner = Game::Battle::AccessoryEffectRunner;
    using FigureRef = ScriptRuntime::Ref<Game::Battle::BattleFigure>;

    static constexpr const char* kPlaceEvent = "AccessoryPlace";
    static constexpr const char* kDismissEvent = "AccessoryDismiss";
    static constexpr const char* kResumeSoundEvent = "AccessoryResumeSound";
    static constexpr const char* kSummonEvent = "AccessorySummon";
    static constexpr const char* kSignalEvent = "AccessorySignal";
    static constexpr const char* kCueEndEvent = "AccessoryCueEnd";
    static constexpr const char* kResetEvent = "AccessoryReset";
    static constexpr const char* kSummonedEntryState = "Enter";
    static constexpr const char* kSummonedLeaveState = "Leave";
    // A team entry whose definition is named so stands for no figure and is never summoned.
    static constexpr const char* kPlaceholderName = "Placeholder";
    static constexpr float kMeterFlashSeconds = 0.75f;
    static constexpr float kCameraReturnSeconds = 0.2f;
    // The frames a summoned figure's leave state is waited for at most.
    static constexpr int32_t kLeaveFrameBudget = 600;

    static void ExecuteCue(Runner& runner, Game::Battle::AccessoryVisualCue& cue);
    static void OnVisualEvent(Runner& runner, const std::string& name);
    // The end of a cue: the battle resumes unless a knock-out is pending, and a swapped
    // camera controller goes back to the side's figure's unless the battle is over.
    static void EndCue(Runner& runner);
    // The living team-mates after figure (round the team), placed beside it.
    static void SummonTeamFigures(Runner& runner, const Game::Battle::BattleManager::TeamList& team, const FigureRef& figure, bool markSecond);
    static void DismissTeamFigures(Runner& runner);
    // A copy of the side's meter over the gained share at the end of its fill, tinted, that
    // shrinks away and follows the fill's end as it goes; none for a gain of 0 or less. The
    // copy's object, or none.
    static ScriptRuntime::Ref<NuvroEngine::GameObject> StartMeterFlash(Runner& runner, const ScriptRuntime::Ref<Game::Battle::ActionManager>& meterSide,
                                                                       float gain, NuvroEngine::Color colour);
    static void ReleaseEffectPrefab(Runner& runner);
    // The camera of the runner's side.
    static ScriptRuntime::Ref<Game::Battle::BattleCamera> OwnSideView(const Runner& runner);

private:
    SCRIPT_STATIC_COROUTINE static ScriptRuntime::IEnumerator DismissTeamFigure(FigureRef figure);
};
} // namespace Game::AbilityEffects
