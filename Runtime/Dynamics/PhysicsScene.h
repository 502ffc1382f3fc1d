#pragma once
// The physics scenes: one kit scene each, addressed by an int handle that is never reused,
// the module's start and cleanup, and the step that simulates a scene.

#include <cstdint>

#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/Dynamics/CollisionCallbacks.h"
#include "Runtime/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Dynamics/TriggerPairs.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace PhysicsKit
{
class ControllerManager;
}
class GameObject;
class Collider;
class Rigidbody;
struct RigidbodyInterpolationState;

struct PhysicsScene
{
    // Bodies by the depth of their transform; deeper ones share the last list.
    static constexpr int kDepthListCount = 64;

    explicit PhysicsScene(int32_t sceneHandle) : handle(sceneHandle) {}
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    int32_t handle;
    PhysicsKit::Scene* kitScene = nullptr;
    // Static friction 1, dynamic friction 1, restitution 0.01.
    PhysicsKit::Material* sceneMaterial = nullptr;
    // Made when the scene's first character controller is.
    PhysicsKit::ControllerManager* controllerManager = nullptr;
    TriggerPairSet stayPairs;
    TriggerPairSet otherPairs;
    // What the kit reported in the fetch of the last step, in arrival order, until the
    // step's messages are sent.
    SimulationCallbackReceiver receiver{*this};
    std::vector<TriggerEventRecord> triggerEvents;
    std::vector<CollisionRecord> collisionRecords;
    dynamic_array<uint32_t> regionHandles;
    List<Rigidbody> depthLists[kDepthListCount];
    List<RigidbodyInterpolationState> interpolatedBodies;
    double stepStartTime = 0.0;
    float stepLength = 0.0f;
    bool simulating = false;
    // Kit steps this scene ran; for whoever checks that empty scenes are not stepped.
    uint32_t stepCount = 0;
};

// Module start: the kit's root objects, the default scene and the player-loop systems.
// False (after the fatal error) when the kit cannot start.
bool StartPhysicsModule();
void CleanupPhysicsModule();
bool IsPhysicsWorldInitialized();

int32_t CreatePhysicsSceneInternal();
void DestroyPhysicsSceneInternal(int32_t handle);
int32_t GetDefaultPhysicsSceneHandle();
// Null for an unknown handle.
PhysicsScene* GetPhysicsScene(int32_t handle);
// The scene's controller manager, made on the first call; null without a kit scene.
PhysicsKit::ControllerManager* GetControllerManager(PhysicsScene& scene);
// The scene of the game object's runtime scene, else the default one.
PhysicsScene* GetPhysicsSceneOf(const GameObject& gameObject);
// Marks the body's transform interesting (or not) to the body change systems.
void SetRigidbodyTransformInterest(Rigidbody& body, bool on);
// Watches the collider's transform for moves and scale changes while on.
void SetColliderTransformInterest(Collider& collider, bool on);
// Every scene, in handle order.
void GetPhysicsScenes(dynamic_array<PhysicsScene*>& scenes);

void Simulate(int32_t handle, float step);
void SyncTransforms();
// Scenes whose kit scene holds no actor get a new kit scene with the current settings;
// run after every unload of unused objects.
void RecreateEmptyPhysicsScenes();

// The player-loop systems of the module.
void PhysicsFixedUpdate();
void PhysicsUpdate();
void PhysicsResetInterpolatedTransformPosition();

// The filter shader the kit scenes use.
uint32_t PhysicsFilterShader(const PhysicsKit::FilterObject& first, const PhysicsKit::FilterObject& second, uint32_t& pairFlags, void* userData);
