/*
 * Pairs each temporary change to the running game with a flag that says it is in force, and holds
 * the geometry and damage rules the battle lessons share. A Stop, Hold or Pause call applies the
 * change and raises the flag; its counterpart reverses the change and clears it. PutBack reads the
 * flags and calls the counterparts still due, so it can follow a lesson that ended at any point.
 */
#include "Game/Story/Tutorial/BattleLessonChanges.h"

#include "Game/Abilities/AbilityBar.h"
#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::Story
{
using Game::Battle::ActionManager;
using Game::Battle::BattleManager;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace BattleLessonPoints
{
namespace
{
// Both end points are measured from here. Without a meter bar the hub's own position serves as the
// start.
Vector3 MeterStart(const Ref<ActionManager>& hub)
{
    if (hub->m_MeterBar != nullptr)
        return hub->m_MeterBar->transform()->position();
    return hub->transform()->position();
}
} // namespace

// Either condition is enough to cancel. At 50 health of 100, a total of 49 passes and a total of
// 50 is zeroed; at 15 of 100 the ratio is 0.15, so even a hit of 1 is zeroed.
void ShieldHit(Game::Battle::DamageInfo& info, const Game::Figures::FigureStats& target)
{
    const bool inDanger = target.HealthRatio() <= kDangerFraction;
    const bool lethal = static_cast<int64_t>(info.Total()) >= target.Health();
    if (!inDanger && !lethal)
        return;
    info.amount = 0;
    info.criticalBonus = 0;
    info.typeBonus = 0;
}

// Only x moves: a start at (10, 5) with a charge width of 120 gives (130, 5).
Vector3 ChargeEnd(const Ref<ActionManager>& hub)
{
    const Vector3 start = MeterStart(hub);
    return Vector3{start.x + hub->ChargeWidth(), start.y, start.z};
}

Vector3 MeterEnd(const Ref<ActionManager>& hub)
{
    const Vector3 start = MeterStart(hub);
    // With no bar the width is 0, so the end falls on the hub's position.
    const float width = hub->m_MeterBar != nullptr ? hub->m_MeterBar->Value() : 0.0f;
    return Vector3{start.x + width, start.y, start.z};
}

void IgnoreMarkerTaps(const Ref<ActionManager>& hub, bool ignore)
{
    // The null checks sit in the loop condition, so a missing hub or marker list simply means no
    // passes.
    for (int32_t i = 0; hub != nullptr && hub->m_Markers != nullptr && i < hub->m_Markers->Count(); ++i)
        if (const Ref<Game::Abilities::AbilityBar>& bar = (*hub->m_Markers)[i]; Alive(bar))
            bar->set_IgnoreClicks(ignore);
}

Ref<Game::Battle::BattlePlayer> Opponent(const Ref<BattleManager>& battle)
{
    if (!NuvroEngine::Object::op_Implicit(battle.Get()) || battle->SecondSideActions() == nullptr)
        return nullptr;
    return battle->SecondSideActions()->GetComponent<Game::Battle::BattlePlayer>();
}
} // namespace BattleLessonPoints

void BattleLessonChanges::StopTime()
{
    NuvroEngine::Time::set_timeScale(0.0f);
    timeStopped = true;
}

void BattleLessonChanges::RunTime()
{
    NuvroEngine::Time::set_timeScale(1.0f);
    timeStopped = false;
}

void BattleLessonChanges::HoldApp()
{
    Game::Core::PersistentAppManager::Instance()->SetActiveState(false);
    appHeld = true;
}

void BattleLessonChanges::ReleaseApp()
{
    Game::Core::PersistentAppManager::Instance()->SetActiveState(true);
    appHeld = false;
}

void BattleLessonChanges::HoldOpponent(const Ref<BattleManager>& battle)
{
    if (Ref<Game::Battle::BattlePlayer> opponent = BattleLessonPoints::Opponent(battle))
        opponent->set_DecisionsEnabled(false);
    // Raised even when no participant was found; the release looks the participant up again and
    // copes with none.
    opponentHeld = true;
}

void BattleLessonChanges::ReleaseOpponent(const Ref<BattleManager>& battle)
{
    if (Ref<Game::Battle::BattlePlayer> opponent = BattleLessonPoints::Opponent(battle))
        opponent->set_DecisionsEnabled(true);
    opponentHeld = false;
}

namespace
{
// The installed player when it is the game's own; none under a test's recorder.
Game::Core::SoundPlayer* Sounds()
{
    return dynamic_cast<Game::Core::SoundPlayer*>(Game::Core::ISoundPlayer::Instance());
}
} // namespace

void BattleLessonChanges::PauseEffects()
{
    if (Game::Core::SoundPlayer* sounds = Sounds())
        sounds->PauseGroup(Game::Core::SoundPlayer::kEffectsGroup);
    effectsPaused = true;
}

void BattleLessonChanges::ResumeEffects()
{
    if (Game::Core::SoundPlayer* sounds = Sounds())
        sounds->ResumeGroup(Game::Core::SoundPlayer::kEffectsGroup);
    effectsPaused = false;
}

// Each counterpart clears its own flag, so a second call in a row changes nothing.
void BattleLessonChanges::PutBack(const Ref<BattleManager>& battle)
{
    if (timeStopped)
        RunTime();
    if (appHeld)
        ReleaseApp();
    if (opponentHeld)
        ReleaseOpponent(battle);
    if (effectsPaused)
        ResumeEffects();
}
} // namespace Game::Story
