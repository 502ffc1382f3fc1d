#pragma once
// Inside the kit only: what its joints need of the actors and scenes, and the calls the
// actors and scenes make on the joints. Includes the rigid-body library's headers, so no
// header outside this folder includes it.

#include <btBulletDynamicsCommon.h>

namespace PhysicsKit
{
class Actor;
class Scene;

namespace KitInternal
{
// Null for a static actor.
btRigidBody* BulletBodyOf(Actor& actor);
// The actor's centre-of-mass frame in the actor's own frame.
btTransform MassFrameOf(Actor& actor);
// Null while the actor is in no scene.
btDiscreteDynamicsWorld* BulletWorldOf(Actor& actor);
btDiscreteDynamicsWorld& BulletWorldOfScene(Scene& scene);

// Memory of the host's allocator for kit objects made outside PhysicsKit.cpp.
void* AllocateKitObject(size_t size);
void FreeKitObject(void* block);

void JointsActorEnteredWorld(Actor& actor);
void JointsActorLeavingWorld(Actor& actor);
void JointsActorReleased(Actor& actor);
void JointsBeforeStep(btDiscreteDynamicsWorld& world, float step);
void JointsAfterStep(btDiscreteDynamicsWorld& world);
} // namespace KitInternal
} // namespace PhysicsKit
