// Feeds arbitrary bytes to the obstacle component's stream read and to its checked read
// against its own type tree, then to its load corrections, its state update and the shape
// it hands carving: any input must give corrected values, never a crash or an unbounded
// allocation. The first byte is the read mode: bit 0 swaps the byte order, bit 1 reads
// through the type tree.

#include <cstddef>
#include <cstdint>

#include "Modules/AI/Manager/NavMeshObstacle.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectTestSupport.h"
#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/Utilities/ProcessExit.h"

namespace
{
void RegisterObstacleFuzzClasses()
{
    SetProcessExitHook([](int) {});
    RegisterGameObjectClasses();
    RegisterNavMeshObstacleClass();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeObjectModelForFuzzing(&RegisterObstacleFuzzClasses);
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    NavMeshObstacle* obstacle = NewObject<NavMeshObstacle>();
    obstacle->ResetToDefaults();
    ReadFuzzInputIntoObject(*obstacle, mode, data + 1, size - 1);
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
    return 0;
}
