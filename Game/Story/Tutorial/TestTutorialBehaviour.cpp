/*
 * Plays a sequence that can log its start and then yields until the test sets ended.
 */
#include "Game/Story/Tutorial/TestTutorialBehaviour.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Story
{
ScriptRuntime::IEnumerator TestTutorialBehaviour::Play()
{
    // With played left null nothing is recorded, but the sequence still runs.
    if (played != nullptr)
        played->push_back("play " + label);
    // Sampled once before the first yield, so later changes of the flag do not show.
    savingWhilePlaying = Player->get_SaveEnabled();
    while (!ended)
        co_yield nullptr;
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::TestTutorialBehaviour, Game::Story::TutorialStepBehaviour, "ScriptLoop.Tests.dll", "Game.Story.Tests", "TestTutorialBehaviour")
{
    using Game::Story::TestTutorialBehaviour;
    c.Method("CanBegin", &TestTutorialBehaviour::CanBegin).Virtual();
    c.Method("Play", &TestTutorialBehaviour::Play).Virtual();
}
