// Character controllers, beside their competitor from the same run: 100 controllers on a
// floor among 40 static pillars, each moved by a fixed walk and fall every frame. Ours:
// game objects with a CharacterController, moved with Move (the kit's collide-and-slide on
// capsule sweeps); theirs: Bullet's kinematic character controllers on ghost objects in a
// bare world, each given the same walk and advanced once per frame. After the usual table,
// a summary prints the pair's times and ratio.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <btBulletDynamicsCommon.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectTestSupport.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsRegistration.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/Benchmarks/ObjectModel/BenchmarkObjectModel.h"
#include "Tools/Benchmarks/Common/PairReporter.h"
#include "Tools/Benchmarks/Physics3D/PhysicsBenchmarkMain.h"

namespace
{
// Both benchmarks draw start points, pillar places and walks from the same index functions, so the
// two scenes match without any random numbers. Each builds its scene untimed and then makes one
// frame of all controllers one timed iteration, so an iteration starts from the positions the last
// one left. The grounded count is taken after the loop and before the scene is torn down, and
// shows whether both sides ended in a like state. The registered names go through main to
// RunPhysicsBenchmarks, which pairs them.
constexpr int kControllers = 100;
constexpr int kPillars = 40;
constexpr int kControllerFrames = 300;
constexpr float kFrame = 1.0f / 60.0f;

// Ten to a row, 3 apart both ways: index 27 starts at (21, 0, 6).
Vector3f ControllerStart(int index)
{
    return Vector3f(float(index % 10) * 3.0f, 0.0f, float(index / 10) * 3.0f);
}
// Pillar rows lie at z = 1.5, 7.5 and so on up to 25.5, midway between controller rows at
// multiples of 3. A capsule of radius 0.3 therefore starts 1.5 - 0.5 - 0.3 = 0.7 clear of a
// pillar's face. With y at 1, a pillar 2 high stands on the floor's top at 0.
Vector3f PillarPosition(int index)
{
    return Vector3f(float(index % 8) * 4.0f + 1.5f, 1.0f, float(index / 8) * 6.0f + 1.5f);
}
// Each controller walks its own way at 3 m/s and falls at 2 m/s into the floor.
Vector3f Walk(int index)
{
    // The result is one frame's displacement, not a velocity: 3 / 60 = 0.05 across and 2 / 60 =
    // 0.033 down. In 300 frames that makes at most 15 across, so from starts between 0 and 27 a
    // walk stays inside the floor, which spans -35 to 65.
    const float angle = float(index) * 0.7f;
    return Vector3f(std::cos(angle) * 3.0f * kFrame, -2.0f * kFrame, std::sin(angle) * 3.0f * kFrame);
}

GameObject* MakeStatic(const Vector3f& position, const Vector3f& size)
{
    GameObject* gameObject = MakeGameObjectWithTransform(position);
    BoxCollider* box = NewObject<BoxCollider>();
    gameObject->AppendComponent(box);
    // The reset comes before SetSize so that the defaults cannot replace the size asked for.
    box->ResetToDefaults();
    box->SetSize(size);
    gameObject->Activate();
    return gameObject;
}

void BM_EngineCharacterControllers(benchmark::State& state)
{
    std::vector<GameObject*> objects;
    objects.push_back(MakeStatic(Vector3f(15, -0.5f, 15), Vector3f(100, 1, 100)));
    for (int i = 0; i < kPillars; ++i)
        objects.push_back(MakeStatic(PillarPosition(i), Vector3f(1, 2, 1)));
    std::vector<CharacterController*> controllers;
    for (int i = 0; i < kControllers; ++i)
    {
        GameObject* gameObject = MakeGameObjectWithTransform(ControllerStart(i));
        CharacterController* controller = NewObject<CharacterController>();
        gameObject->AppendComponent(controller);
        controller->ResetToDefaults();
        // Puts the capsule's centre 1.1 above the object's origin, the same height at which the
        // Bullet ghosts start.
        controller->SetCenter(Vector3f(0, 1.1f, 0));
        gameObject->Activate();
        controllers.push_back(controller);
        objects.push_back(gameObject);
    }
    for (auto _ : state)
        for (int i = 0; i < kControllers; ++i)
            controllers[size_t(i)]->Move(Walk(i));
    int grounded = 0;
    for (CharacterController* controller : controllers)
        grounded += controller->IsGrounded() ? 1 : 0;
    state.counters["grounded"] = double(grounded);
    for (GameObject* gameObject : objects)
        DestroyGameObjectWithComponents(gameObject);
}
BENCHMARK(BM_EngineCharacterControllers)->Iterations(kControllerFrames);

// The same scene in a bare Bullet world: capsules of radius 0.3 and cylinder 1.4 on
// pair-caching ghost objects, step height 0.3, each given the frame's walk and advanced.
void BM_BulletCharacterControllers(benchmark::State& state)
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btGhostPairCallback ghostPairs;
    // Bullet tells a ghost object about its overlaps through this callback. It has to be set
    // before the ghosts are added, or their own overlap lists stay empty and their sweeps find
    // nothing.
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    // Bullet boxes take half extents: (50, 0.5, 50) is the 100 x 1 x 100 floor of the engine
    // scene.
    btBoxShape floorShape(btVector3(50, 0.5f, 50));
    btBoxShape pillarShape(btVector3(0.5f, 1, 0.5f));
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    auto addStatic = [&](btCollisionShape& shape, const Vector3f& position) {
        statics.push_back(std::make_unique<btCollisionObject>());
        statics.back()->setCollisionShape(&shape);
        statics.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(position.x, position.y, position.z)));
        // The shape and transform are set first because adding the object computes its broadphase
        // bounds from them. The mask leaves out other statics, so the floor and the pillars
        // standing on it form no pairs.
        world.addCollisionObject(statics.back().get(), btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    };
    addStatic(floorShape, Vector3f(15, -0.5f, 15));
    for (int i = 0; i < kPillars; ++i)
        addStatic(pillarShape, PillarPosition(i));
    // The height given is the cylinder alone, so the whole capsule is 1.4 + 2 * 0.3 = 2 high.
    // Centred at 1.1, its lowest point starts 0.1 above the floor.
    btCapsuleShape capsule(0.3f, 1.4f);
    std::vector<std::unique_ptr<btPairCachingGhostObject>> ghosts;
    std::vector<std::unique_ptr<btKinematicCharacterController>> controllers;
    for (int i = 0; i < kControllers; ++i)
    {
        const Vector3f start = ControllerStart(i);
        ghosts.push_back(std::make_unique<btPairCachingGhostObject>());
        ghosts.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(start.x, start.y + 1.1f, start.z)));
        ghosts.back()->setCollisionShape(&capsule);
        ghosts.back()->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
        controllers.push_back(std::make_unique<btKinematicCharacterController>(ghosts.back().get(), &capsule, 0.3f, btVector3(0, 1, 0)));
        // A pair needs each side's mask to accept the other's group. Characters are missing from
        // this mask, so the ghosts meet the floor and pillars but not one another.
        world.addCollisionObject(ghosts.back().get(), btBroadphaseProxy::CharacterFilter,
                                 btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter);
    }
    for (auto _ : state)
        for (int i = 0; i < kControllers; ++i)
        {
            const Vector3f walk = Walk(i);
            // Bullet takes this vector as the movement for a whole step, which is why the value
            // already scaled by kFrame fits. The downward part is left out because playerStep
            // applies the controller's own gravity.
            controllers[size_t(i)]->setWalkDirection(btVector3(walk.x, 0, walk.z));
            // The world itself is not stepped, so both halves of the controller's update are
            // called by hand. preStep takes up the ghost's current position, from which playerStep
            // then moves.
            controllers[size_t(i)]->preStep(&world);
            controllers[size_t(i)]->playerStep(&world, kFrame);
        }
    int grounded = 0;
    for (auto& controller : controllers)
        grounded += controller->onGround() ? 1 : 0;
    state.counters["grounded"] = double(grounded);
    // The ghosts and statics are destroyed before the world, being declared after it, so they must
    // leave it first or its destructor would follow dangling pointers.
    for (auto& ghost : ghosts)
        world.removeCollisionObject(ghost.get());
    for (auto& object : statics)
        world.removeCollisionObject(object.get());
}
BENCHMARK(BM_BulletCharacterControllers)->Iterations(kControllerFrames);
} // namespace

int main(int argc, char** argv)
{
    // Google Benchmark adds "/iterations:300" to a name registered with Iterations(300), so a
    // change to kControllerFrames must be made in these strings too.
    return RunPhysicsBenchmarks(argc, argv, {{"BM_EngineCharacterControllers/iterations:300", "BM_BulletCharacterControllers/iterations:300"}});
}
