#pragma once
// The cloth module: one cloth scene of the kit holds every cloth, apart from the physics
// scenes; it is made with the first cloth and released once a frame finds it empty. Each
// frame "PostLateUpdate/PhysicsSkinnedClothBeginUpdate" schedules one job that skins the
// renderers with a cloth (handing each cloth its skinned vertices), steps the cloth scene
// by the smoothed frame time and writes every cloth's result into its renderer's vertices;
// "PostLateUpdate/PhysicsSkinnedClothFinishUpdate" waits for it. The cloth lock keeps a
// cloth's release and the scene's release apart.

#include <cstdint>

#include "Platform/PhysicsKit/PhysicsKitCloth.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

class Mutex;

class ClothModule final : public ICloth
{
public:
    PhysicsKit::ClothScene* GetClothScene() override;
    void SetClothSceneGravity(const Vector3f& gravity) override;
    void SetSkinnedInput(Nuvro::Cloth& cloth, const void* positions, const void* normals, const void* tangents, int32_t stride, bool copyBack) override;
    bool CheckMeshChanged(Nuvro::Cloth& cloth, SkinnedMeshRenderer& renderer) override;
    void FinishUpdate() override;
    void UpdateCollisionSpheres(Nuvro::Cloth& cloth) override;
    void Initialize() override;
    void Cleanup() override;
    float GetInterCollisionDistance() override;
    void SetInterCollisionDistance(float distance) override;
    float GetInterCollisionStiffness() override;
    void SetInterCollisionStiffness(float stiffness) override;
};

// The module's cloth scene (made when missing; null without the module).
PhysicsKit::ClothScene* GetClothScene();
// The scene as it is, without making one.
PhysicsKit::ClothScene* PeekClothScene();
Mutex& GetClothLock();
// The random acceleration's generator: the engine's xorshift-128 seeded with 1 when the
// module starts.
uint32_t NextClothRandom();

// The frame: the job is scheduled with the frame time (smoothed: 0.7 of it, 0.3 of the last
// smoothed value), and waited for.
void BeginClothUpdate(float frameTime);
void EndClothUpdate();
float GetSmoothedClothFrameTime();

void InitializeClothModule();
void CleanupClothModule();
// Registers Cloth and the module.
void RegisterClothClasses();
