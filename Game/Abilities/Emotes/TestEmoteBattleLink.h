#pragma once
// Test support: the battle and tutorial the emotes read, with each value set by the test,
// installed for its lifetime; Raise* sends the notifications.

#include "Game/Abilities/Emotes/EmoteBattleLink.h"

namespace Game::Abilities
{
class TestEmoteBattleLink : public EmoteBattleLink
{
public:
    TestEmoteBattleLink() { Install(this); }
    ~TestEmoteBattleLink() override
    {
        if (Installed() == this)
            Install(nullptr);
    }
    bool HasBattle() const override { return battle; }
    bool IsPaused() const override { return paused; }
    bool HasStarted() const override { return started; }
    bool IsOpeningBattle() const override { return opening; }
    bool HasTutorial() const override { return tutorial; }
    bool TutorialShowsStep() const override { return tutorialStep; }

    void Pause()
    {
        paused = true;
        Paused.Invoke();
    }
    void Resume()
    {
        paused = false;
        Resumed.Invoke();
    }
    void Start()
    {
        started = true;
        BattleStarted.Invoke();
    }
    void ChangeTutorialStep(bool showsStep)
    {
        tutorialStep = showsStep;
        TutorialStepChanged.Invoke(showsStep);
    }

    bool battle = true;
    bool paused = false;
    bool started = false;
    bool opening = false;
    bool tutorial = false;
    bool tutorialStep = false;
};
} // namespace Game::Abilities
