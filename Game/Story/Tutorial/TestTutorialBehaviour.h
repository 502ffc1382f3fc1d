#pragma once
// Test support: a tutorial behaviour whose sequence records "play <name>" and runs until
// the test lets it end, and whose own condition is the test's to set.

#include <string>
#include <vector>

#include "Game/Story/Tutorial/TutorialStepBehaviour.h"

namespace Game::Story
{
class TestTutorialBehaviour : public TutorialStepBehaviour
{
public:
    bool CanBegin() override
    {
        ++checks;
        return canBegin;
    }
    ScriptRuntime::IEnumerator Play() override;

    std::string label;
    bool canBegin = true;
    bool ended = false;
    int checks = 0;
    // Whether the player data's saving was on while the sequence played.
    bool savingWhilePlaying = true;
    std::vector<std::string>* played = nullptr;
};
} // namespace Game::Story
