#pragma once
// Test support: a sustained behaviour that records the tick interval of each step's
// phase, draws as many random values per step as the test asks (keeping the first), and
// answers the step's success and the target the test sets.

#include <vector>

#include "Game/Battle/ActionSustain.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::Battle
{
class TestSustainedBehaviour : public SustainedBehaviour
{
public:
    bool SustainStep(const ScriptRuntime::Ref<SustainPhase>& phase) override
    {
        m_Steps.push_back(phase->tickInterval);
        for (int32_t draw = 0; draw < m_DrawsPerStep; ++draw)
        {
            const float value = NuvroEngine::Random::value();
            if (draw == 0)
                m_FirstDraws.push_back(value);
        }
        return m_Succeeds;
    }
    ScriptRuntime::Ref<Game::Figures::FigureStats> TargetRecord() override { return m_Target; }

    std::vector<float> m_Steps;
    std::vector<float> m_FirstDraws;
    int32_t m_DrawsPerStep = 0;
    bool m_Succeeds = true;
    ScriptRuntime::Ref<Game::Figures::FigureStats> m_Target;
};
} // namespace Game::Battle
