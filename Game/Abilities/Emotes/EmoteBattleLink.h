#pragma once
// What the battle emotes read of the running battle and of the tutorial, installed by the
// battle's side of the game (a test installs its own): whether a battle runs, its pause,
// its start and whether it is the opening battle, its notifications, and the tutorial's
// step. Without one installed there is no battle and no tutorial.

#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"

namespace Game::Abilities
{
class EmoteBattleLink
{
public:
    virtual ~EmoteBattleLink() = default;

    // The installed link, or null.
    static EmoteBattleLink* Installed();
    static void Install(EmoteBattleLink* link);

    // Whether a battle manager exists; the other answers are read only while one does.
    virtual bool HasBattle() const { return true; }
    virtual bool IsPaused() const = 0;
    virtual bool HasStarted() const = 0;
    virtual bool IsOpeningBattle() const = 0;
    // Whether a tutorial manager runs, and whether it shows a step now.
    virtual bool HasTutorial() const { return false; }
    virtual bool TutorialShowsStep() const { return false; }

    ScriptRuntime::InterlockedEvent<> BattleStarted;
    ScriptRuntime::InterlockedEvent<> BattleEnded;
    ScriptRuntime::InterlockedEvent<> Paused;
    ScriptRuntime::InterlockedEvent<> Resumed;
    // Raised with whether the tutorial shows a step after the change.
    ScriptRuntime::InterlockedEvent<bool> TutorialStepChanged;
};
} // namespace Game::Abilities
