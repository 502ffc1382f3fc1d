// Contact reports, beside their competitor from the same run: 500 unit boxes resting on a
// floor, spaced apart so each touches only the floor, every pair asking for touch found,
// persists and lost with contact points (as shapes of game objects that handle
// "OnCollisionStay" do). Ours: game objects with a Rigidbody and a BoxCollider, stepped by
// Simulate, which records the kit's reports and hands them out after the write-back;
// theirs: the same bodies in a bare Bullet world stepped with stepSimulation, then a walk
// over every manifold that sums each pair's points and impulses. After the usual table, a
// summary prints the pair's times and ratio.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectTestSupport.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsRegistration.h"
#include "Runtime/Dynamics/PhysicsScene.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/Benchmarks/ObjectModel/BenchmarkObjectModel.h"
#include "Tools/Benchmarks/Common/PairReporter.h"
#include "Tools/Benchmarks/Physics3D/PhysicsBenchmarkMain.h"

namespace
{
constexpr int kResting = 500;
constexpr float kContactStep = 1.0f / 60.0f;
constexpr int kContactSteps = 300;
// Touch found, persists, lost and contact points, above the layer in filter word 0.
constexpr uint32_t kStayReportBits = 0x21C00u;

Vector3f RestingPosition(int index)
{
    return Vector3f(float(index % 25) * 2.0f, 0.5f, float(index / 25) * 2.0f);
}

GameObject* MakeEngineBox(const Vector3f& position, bool dynamic)
{
    GameObject* gameObject = MakeGameObjectWithTransform(position);
    if (dynamic)
    {
        Rigidbody* body = NewObject<Rigidbody>();
        gameObject->AppendComponent(body);
        body->ResetToDefaults();
    }
    BoxCollider* box = NewObject<BoxCollider>();
    gameObject->AppendComponent(box);
    box->ResetToDefaults();
    if (!dynamic)
        box->SetSize(Vector3f(120, 1, 120));
    gameObject->Activate();
    // The reports a game object handling "OnCollisionStay" would ask for.
    PhysicsKit::FilterData words = box->GetShape()->getSimulationFilterData();
    words.word0 |= kStayReportBits;
    box->GetShape()->setSimulationFilterData(words);
    return gameObject;
}

void BM_EngineContactReports(benchmark::State& state)
{
    std::vector<GameObject*> objects;
    objects.push_back(MakeEngineBox(Vector3f(24, -0.5f, 24), false));
    for (int i = 0; i < kResting; ++i)
        objects.push_back(MakeEngineBox(RestingPosition(i), true));
    const int32_t handle = GetDefaultPhysicsSceneHandle();
    for (auto _ : state)
        Simulate(handle, kContactStep);
    for (GameObject* gameObject : objects)
        DestroyGameObjectWithComponents(gameObject);
}
BENCHMARK(BM_EngineContactReports)->Iterations(kContactSteps);

// The same boxes in a bare Bullet world (mass 1, inertia from the box, friction 0.6, six
// solver iterations), and after each step the walk over the manifolds a contact report needs.
void BM_BulletContactManifolds(benchmark::State& state)
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0, -9.81f, 0));
    world.getSolverInfo().m_numIterations = 6;

    btBoxShape floorShape(btVector3(60, 0.5f, 60));
    btCollisionObject floor;
    floor.setCollisionShape(&floorShape);
    floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(24, -0.5f, 24)));
    world.addCollisionObject(&floor);
    btBoxShape boxShape(btVector3(0.5f, 0.5f, 0.5f));
    btVector3 inertia(0, 0, 0);
    boxShape.calculateLocalInertia(1.0f, inertia);
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    for (int i = 0; i < kResting; ++i)
    {
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &boxShape, inertia);
        const Vector3f position = RestingPosition(i);
        info.m_startWorldTransform.setOrigin(btVector3(position.x, position.y, position.z));
        info.m_friction = 0.6f;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
    }
    int touching = 0;
    btScalar impulses = 0;
    for (auto _ : state)
    {
        world.stepSimulation(kContactStep, 0, kContactStep);
        touching = 0;
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i)
        {
            const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
            if (manifold->getNumContacts() == 0)
                continue;
            ++touching;
            for (int p = 0; p < manifold->getNumContacts(); ++p)
                impulses += manifold->getContactPoint(p).getAppliedImpulse();
        }
        benchmark::DoNotOptimize(impulses);
    }
    state.counters["pairs"] = double(touching);
    for (auto& body : bodies)
        world.removeRigidBody(body.get());
    world.removeCollisionObject(&floor);
}
BENCHMARK(BM_BulletContactManifolds)->Iterations(kContactSteps);
} // namespace

int main(int argc, char** argv)
{
    return RunPhysicsBenchmarks(argc, argv, {{"BM_EngineContactReports/iterations:300", "BM_BulletContactManifolds/iterations:300"}});
}
