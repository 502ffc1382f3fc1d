#pragma once
// The script face of the navigation agent: sending it to a destination.

#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine::AI
{
class NavMeshAgent : public Behaviour
{
public:
    // Sends the agent to the point of the navigation mesh nearest to the target; false
    // when the agent is not on a navigation mesh or nothing of it lies near the target.
    bool SetDestination(Vector3 target);
};
} // namespace NuvroEngine::AI
