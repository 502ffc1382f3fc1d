// Feeds arbitrary bytes to the stream read of the navigation components (the obstacle, the
// off-mesh link and the agent) and to their checked read against their own type trees, then
// to what runs on loaded values: the obstacle's corrections, state update and carved shape,
// the link's connection update, the agent's clamps and crowd parameters. Any input must
// give corrected values, never a crash or an unbounded allocation. The first byte is the
// read mode: bit 0 swaps the byte order, bit 1 reads through the type tree, bit 2 picks the
// link, bit 3 the agent.

#include <cstddef>
#include <cstdint>

#include "Modules/AI/Manager/NavMeshAgent.h"
#include "Modules/AI/Manager/NavMeshLinkHostTestSupport.h"
#include "Modules/AI/Manager/NavMeshObstacle.h"
#include "Modules/AI/Manager/OffMeshLink.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectTestSupport.h"
#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/Utilities/ProcessExit.h"

namespace
{
void RegisterNavigationFuzzClasses()
{
    SetProcessExitHook([](int) {});
    RegisterGameObjectClasses();
    RegisterNavMeshObstacleClass();
    RegisterOffMeshLinkClass();
    RegisterNavMeshAgentClass();
}

void FuzzObstacle(uint8_t mode, const uint8_t* data, size_t size)
{
    NavMeshObstacle* obstacle = NewObject<NavMeshObstacle>();
    obstacle->ResetToDefaults();
    ReadFuzzInputIntoObject(*obstacle, mode & 3, data, size);
    obstacle->CheckConsistency();
    GameObject* gameObject = MakeGameObjectWithTransform(Vector3f(1, 2, 3));
    gameObject->AttachComponentNoNotify(obstacle);
    obstacle->UpdateState(0.25f);
    obstacle->AddChangeFlags(kObstacleChangedPosition | kObstacleChangedRotation | kObstacleChangedScale);
    obstacle->UpdateState(0.25f);
    CarveShape shape;
    obstacle->GetCarveShape(shape);
    obstacle->FitToRendererBounds();
    DestroyGameObjectWithComponents(gameObject);
}

void FuzzLink(uint8_t mode, const uint8_t* data, size_t size)
{
    TestNavMeshLinkHost host;
    OffMeshLink* link = NewObject<OffMeshLink>();
    link->ResetToDefaults();
    ReadFuzzInputIntoObject(*link, mode & 3, data, size);
    link->CheckConsistency();
    GameObject* gameObject = MakeGameObjectWithTransform(Vector3f(1, 2, 3));
    gameObject->AttachComponentNoNotify(link);
    // The stored references resolve to nothing here; give the link ends of its own.
    link->SetStart(gameObject->QueryComponent<Transform>());
    link->SetEnd(gameObject->QueryComponent<Transform>());
    gameObject->Activate();
    link->Update();
    link->SetAutoUpdatePositions(true);
    link->Update();
    DestroyGameObjectWithComponents(gameObject);
}
void FuzzAgent(uint8_t mode, const uint8_t* data, size_t size)
{
    NavMeshAgent* agent = NewObject<NavMeshAgent>();
    agent->ResetToDefaults();
    ReadFuzzInputIntoObject(*agent, mode & 3, data, size);
    agent->CheckConsistency();
    GameObject* gameObject = MakeGameObjectWithTransform(Vector3f(1, 2, 3));
    gameObject->AttachComponentNoNotify(agent);
    const CrowdAgentParams params = agent->FillCrowdParameters();
    (void)params;
    agent->FitToRendererBounds();
    DestroyGameObjectWithComponents(gameObject);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeObjectModelForFuzzing(&RegisterNavigationFuzzClasses);
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    if (mode & 8)
        FuzzAgent(mode, data + 1, size - 1);
    else if (mode & 4)
        FuzzLink(mode, data + 1, size - 1);
    else
        FuzzObstacle(mode, data + 1, size - 1);
    return 0;
}
