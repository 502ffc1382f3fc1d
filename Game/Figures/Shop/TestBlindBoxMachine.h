#pragma once
// Test support: a capsule machine whose lever stands at the step the test sets and whose
// sequences are recorded by name, each running for sequenceFrames frames.

#include <string>
#include <vector>

#include "Game/Figures/Shop/BlindBoxMachine.h"

namespace Game::Figures::Shop
{
class TestBlindBoxMachine : public BlindBoxMachine
{
public:
    ScriptRuntime::IEnumerator PlaySequence(ScriptRuntime::Ref<System::String> name) override;
    int32_t GetLeverStep() override { return leverStep; }

    int32_t leverStep = 0;
    int32_t sequenceFrames = 2;
    std::vector<std::string> sequences;
};
} // namespace Game::Figures::Shop
