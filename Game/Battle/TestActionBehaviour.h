#pragma once
// Test support: the behaviour of a use that keeps, for each run, the first number it
// draws from the engine's generator, so that tests can compare the draws of two uses, and
// the value each use was given (0 once it fizzled).

#include <vector>

#include "Game/Battle/ActionBehaviour.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::Battle
{
class TestActionBehaviour : public ActionBehaviour
{
public:
    void Initialise(ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>, ScriptRuntime::Ref<BattleFigure>, ScriptRuntime::Ref<BattleFigure>,
                    ScriptRuntime::Ref<TeamList>, ScriptRuntime::Ref<TeamList>, float position) override
    {
        Powers().push_back(position);
    }
    void Fizzle() override { Powers().back() = 0.0f; }
    ScriptRuntime::IEnumerator Run() override
    {
        Draws().push_back(NuvroEngine::Random::value());
        co_return;
    }
    void Finish() override {}

    // The factory to install.
    static ScriptRuntime::Ref<ActionBehaviour> Make(const Game::Abilities::AbilityDefinition&, int32_t) { return ScriptRuntime::New<TestActionBehaviour>(); }
    static std::vector<float>& Draws()
    {
        static std::vector<float> draws;
        return draws;
    }
    static std::vector<float>& Powers()
    {
        static std::vector<float> powers;
        return powers;
    }
};
// Test support: a staged ability's behaviour that keeps, for each stage, the first number
// it draws, and answers each stage with the completion the test sets.
class TestStagedBehaviour : public TestActionBehaviour
{
public:
    void StageResolve(bool& completed) override
    {
        stageDraws.push_back(NuvroEngine::Random::value());
        completed = completes;
    }

    std::vector<float> stageDraws;
    bool completes = true;
};

// Test support: the factory that hands every use the behaviour a test puts in Played()
// (none until it does); tests clear it in their tear-down.
struct PlayedBehaviourFactory
{
    static ScriptRuntime::Ref<ActionBehaviour>& Played()
    {
        static ScriptRuntime::Ref<ActionBehaviour> behaviour;
        return behaviour;
    }
    static ScriptRuntime::Ref<ActionBehaviour> Make(const Game::Abilities::AbilityDefinition&, int32_t) { return Played(); }
};
} // namespace Game::Battle
