// The opponent team of a battle started from the map: its size drawn from the three
// weights of the battle's settings, and its figures drawn from the candidates.

#include "Game/Map/GameContext.h"

#include <algorithm>
#include <vector>

#include "ScriptApi/CoreModule/Random.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

namespace
{
// The distinct figures among the candidates that the team does not hold yet.
int32_t NewDistinctCount(GameContext::FigureList& candidates, GameContext::FigureList& team)
{
    std::vector<const ScriptRuntime::Object*> seen;
    for (int32_t i = 0; i < candidates.Count(); ++i)
    {
        const Ref<ScriptRuntime::Object>& figure = candidates[i];
        if (figure != nullptr && !team.Contains(figure) && std::find(seen.begin(), seen.end(), figure.Get()) == seen.end())
            seen.push_back(figure.Get());
    }
    return static_cast<int32_t>(seen.size());
}
} // namespace

int32_t GameContext::DrawTeamSize(int32_t weightOfOne, int32_t weightOfTwo, int32_t weightOfThree)
{
    const int32_t weights[] = {weightOfOne, weightOfTwo, weightOfThree};
    const int32_t draw = NuvroEngine::Random::Range(0, weightOfOne + weightOfTwo + weightOfThree);
    int32_t running = 0;
    for (int32_t i = 0; i < 3; ++i)
    {
        running += std::max(weights[i], 0);
        if (running > draw)
            return i + 1;
    }
    return 3;
}

void GameContext::FillOpponentTeam(const Ref<FigureList>& candidates, int32_t size, const Ref<FigureList>& team)
{
    // Only distinct figures can join the team, so repeated candidates cannot hold the
    // draw below its size for ever.
    const int32_t wanted = std::min(size, team->Count() + NewDistinctCount(*candidates, *team));
    while (team->Count() < wanted)
    {
        Ref<ScriptRuntime::Object> figure = (*candidates)[NuvroEngine::Random::Range(0, candidates->Count())];
        if (figure != nullptr && !team->Contains(figure))
            team->Add(figure);
    }
}
} // namespace Game::Map
