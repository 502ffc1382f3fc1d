#pragma once
// What a battle lesson changes of the running game while it explains, kept so that the
// lesson, or whoever stops it, puts each change back exactly once: the engine's time scale
// held at 0, the persistent app state held off, the opponent's participant kept from
// deciding and the effects sound group paused. The lesson's own steps undo a change where
// they mean to; PutBack undoes whatever is still in force.

#include "Game/Battle/BattleManager.h"
#include "Game/Battle/Players/BattlePlayer.h"
#include "Game/Figures/DamageInfo.h"
#include "Game/Figures/FigureInstance.h"

namespace Game::Story
{
// The points of the battle's hubs that the battle lessons explain.
namespace BattleLessonPoints
{
// Whether the engine object is set and not destroyed.
inline bool Alive(const ScriptRuntime::Ref<NuvroEngine::Object>& object)
{
    return object != nullptr && NuvroEngine::Object::op_Implicit(object.Get());
}
// The growing end of the side's charge, which fills over the side's meter from its start.
NuvroEngine::Vector3 ChargeEnd(const ScriptRuntime::Ref<Game::Battle::ActionManager>& hub);
// The end of the side's meter at its current fill.
NuvroEngine::Vector3 MeterEnd(const ScriptRuntime::Ref<Game::Battle::ActionManager>& hub);
// Every living marker of the side's hub ignores taps, or takes them again.
void IgnoreMarkerTaps(const ScriptRuntime::Ref<Game::Battle::ActionManager>& hub, bool ignore);
// The participant on the second side's hub; none without one.
ScriptRuntime::Ref<Game::Battle::BattlePlayer> Opponent(const ScriptRuntime::Ref<Game::Battle::BattleManager>& battle);
// At or below this share of its health a figure the lessons guard is in danger.
inline constexpr float kDangerFraction = 0.2f;
// Cancels all three damage parts of a hit on a guarded figure in danger, or of a hit that
// would reach its health; leaves any other hit alone.
void ShieldHit(Game::Battle::DamageInfo& info, const Game::Figures::FigureStats& target);
} // namespace BattleLessonPoints

struct BattleLessonChanges
{
    void StopTime();
    void RunTime();
    void HoldApp();
    void ReleaseApp();
    void HoldOpponent(const ScriptRuntime::Ref<Game::Battle::BattleManager>& battle);
    void ReleaseOpponent(const ScriptRuntime::Ref<Game::Battle::BattleManager>& battle);
    void PauseEffects();
    void ResumeEffects();
    // Every change still in force goes back: time scale 1, the app state on, the opponent
    // deciding, the effects group playing.
    void PutBack(const ScriptRuntime::Ref<Game::Battle::BattleManager>& battle);

    bool timeStopped;
    bool appHeld;
    bool opponentHeld;
    bool effectsPaused;
};
} // namespace Game::Story
