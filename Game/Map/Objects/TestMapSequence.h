#pragma once
// Test support: a map sequence whose steps note the game time they start at, point the
// camera follow at a target of the test's for a while, and take the seconds the test
// gives them; its end is counted.

#include <vector>

#include "Game/Map/Objects/MapSequence.h"

namespace Game::Map
{
class TestMapSequence : public MapSequence
{
public:
    ScriptRuntime::IEnumerator PlayBody() override;
    void OnSequenceFinished() override;

    float bodySeconds = 1.0f;
    ScriptRuntime::Ref<NuvroEngine::Transform> followDuringBody;
    std::vector<float> bodyStarts;
    std::vector<float> finishes;
};
} // namespace Game::Map
