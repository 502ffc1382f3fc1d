// Joint throughput, beside its competitor from the same run: 200 pendulums, each a unit
// box hanging 1 below its pivot on a hinge about Z to the world, started swinging, spaced
// apart so nothing touches. Ours: game objects with a Rigidbody, a BoxCollider and a
// HingeJoint, stepped by Simulate; theirs: the same bodies and btHingeConstraints in a bare
// Bullet world stepped with stepSimulation. After the usual table, a summary prints the
// pair's times and ratio.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectTestSupport.h"
#include "Runtime/Dynamics/HingeJoint.h"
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
constexpr int kPendulums = 200;
constexpr float kJointStep = 1.0f / 60.0f;
constexpr int kJointSteps = 300;
constexpr float kStartSpeed = 3.0f;

Vector3f PendulumPosition(int index)
{
    return Vector3f(float(index % 20) * 3.0f, 0.0f, float(index / 20) * 3.0f);
}

GameObject* MakeEnginePendulum(const Vector3f& position)
{
    GameObject* gameObject = MakeGameObjectWithTransform(position);
    Rigidbody* body = NewObject<Rigidbody>();
    gameObject->AppendComponent(body);
    body->ResetToDefaults();
    BoxCollider* box = NewObject<BoxCollider>();
    gameObject->AppendComponent(box);
    box->ResetToDefaults();
    HingeJoint* hinge = NewObject<HingeJoint>();
    gameObject->AppendComponent(hinge);
    hinge->ResetToDefaults();
    hinge->m_Anchor = Vector3f(0, 1, 0);
    hinge->m_Axis = Vector3f(0, 0, 1);
    gameObject->Activate();
    body->SetVelocity(Vector3f(kStartSpeed, 0, 0));
    return gameObject;
}

void BM_EngineHingePendulums(benchmark::State& state)
{
    std::vector<GameObject*> objects;
    for (int i = 0; i < kPendulums; ++i)
        objects.push_back(MakeEnginePendulum(PendulumPosition(i)));
    const int32_t handle = GetDefaultPhysicsSceneHandle();
    for (auto _ : state)
        Simulate(handle, kJointStep);
    int joined = 0;
    for (GameObject* gameObject : objects)
        joined += gameObject->QueryComponent<HingeJoint>()->IsKitJointIntact() ? 1 : 0;
    state.counters["joints"] = double(joined);
    for (GameObject* gameObject : objects)
        DestroyGameObjectWithComponents(gameObject);
}
BENCHMARK(BM_EngineHingePendulums)->Iterations(kJointSteps);

// The same pendulums in a bare Bullet world: boxes of mass 1 with their inertia from the
// shape, angular damping 0.05, six solver iterations (the manager's default), each on a
// btHingeConstraint to the world through the point 1 above it, about Z.
void BM_BulletHingePendulums(benchmark::State& state)
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0, -9.81f, 0));
    world.getSolverInfo().m_numIterations = 6;

    btBoxShape boxShape(btVector3(0.5f, 0.5f, 0.5f));
    btVector3 inertia(0, 0, 0);
    boxShape.calculateLocalInertia(1.0f, inertia);
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btHingeConstraint>> hinges;
    for (int i = 0; i < kPendulums; ++i)
    {
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &boxShape, inertia);
        const Vector3f position = PendulumPosition(i);
        info.m_startWorldTransform.setOrigin(btVector3(position.x, position.y, position.z));
        info.m_friction = 0.6f;
        info.m_angularDamping = 0.05f;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        bodies.back()->setLinearVelocity(btVector3(kStartSpeed, 0, 0));
        world.addRigidBody(bodies.back().get());
        hinges.push_back(std::make_unique<btHingeConstraint>(*bodies.back(), btVector3(0, 1, 0), btVector3(0, 0, 1)));
        world.addConstraint(hinges.back().get(), true);
    }
    for (auto _ : state)
        world.stepSimulation(kJointStep, 0, kJointStep);
    state.counters["joints"] = double(hinges.size());
    for (auto& hinge : hinges)
        world.removeConstraint(hinge.get());
    for (auto& body : bodies)
        world.removeRigidBody(body.get());
}
BENCHMARK(BM_BulletHingePendulums)->Iterations(kJointSteps);
} // namespace

int main(int argc, char** argv)
{
    return RunPhysicsBenchmarks(argc, argv, {{"BM_EngineHingePendulums/iterations:300", "BM_BulletHingePendulums/iterations:300"}});
}
