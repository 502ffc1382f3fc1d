// 3D physics throughput, beside its competitor from the same run: one step of 500 unit
// boxes stacked in 10 columns on a static floor box, each a Rigidbody with interpolation
// and a BoxCollider, through Simulate (transform sync, previous-pose capture, the kit's
// step as a task with its completion, write-back by depth) and the interpolation pass
// that follows it, vs the same scene built in a bare Bullet world stepped with
// stepSimulation. After the usual table, a summary prints the pair's times and ratio.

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
constexpr int kStackedBoxes = 500;
constexpr int kColumns = 10;
constexpr float kStep = 1.0f / 60.0f;
constexpr int kSteps = 300;
const Vector3f kFloorPosition(10, -0.5f, 0);
const Vector3f kFloorSize(40, 1, 40);

Vector3f StackPosition(int index)
{
    return Vector3f(float(index % kColumns) * 2.0f, 0.5f + float(index / kColumns) * 1.0f, 0);
}

// The floor: a box collider without a body, so on a static actor of its own.
GameObject* MakeEngineFloor()
{
    GameObject* gameObject = MakeGameObjectWithTransform(kFloorPosition);
    BoxCollider* box = NewObject<BoxCollider>();
    gameObject->AppendComponent(box);
    box->ResetToDefaults();
    gameObject->Activate();
    box->SetSize(kFloorSize);
    return gameObject;
}

GameObject* MakeEngineBox(const Vector3f& position)
{
    GameObject* gameObject = MakeGameObjectWithTransform(position);
    Rigidbody* body = NewObject<Rigidbody>();
    gameObject->AppendComponent(body);
    body->ResetToDefaults();
    BoxCollider* box = NewObject<BoxCollider>();
    gameObject->AppendComponent(box);
    box->ResetToDefaults();
    gameObject->Activate();
    body->SetInterpolation(Rigidbody::kInterpolate);
    return gameObject;
}

int CountAwakeEngineBodies(const std::vector<GameObject*>& objects)
{
    int awake = 0;
    for (GameObject* gameObject : objects)
        if (Rigidbody* body = gameObject->QueryComponent<Rigidbody>())
            awake += body->IsSleeping() ? 0 : 1;
    return awake;
}

// The mean height of the boxes after the run: both sides of the pair end where the other does.
double MeanEngineBoxHeight(const std::vector<GameObject*>& objects)
{
    double sum = 0;
    for (size_t i = 1; i < objects.size(); ++i)
        sum += objects[i]->QueryComponent<Transform>()->GetPosition().y;
    return objects.size() > 1 ? sum / double(objects.size() - 1) : 0;
}

void BM_EngineStackedBoxes(benchmark::State& state)
{
    std::vector<GameObject*> objects;
    objects.push_back(MakeEngineFloor());
    for (int i = 0; i < kStackedBoxes; ++i)
        objects.push_back(MakeEngineBox(StackPosition(i)));
    const int32_t handle = GetDefaultPhysicsSceneHandle();
    for (auto _ : state)
    {
        Simulate(handle, kStep);
        PhysicsUpdate();
    }
    state.counters["bodies"] = double(kStackedBoxes);
    state.counters["awake"] = double(CountAwakeEngineBodies(objects));
    state.counters["height"] = MeanEngineBoxHeight(objects);
    for (GameObject* gameObject : objects)
        DestroyGameObjectWithComponents(gameObject);
}

// The same scene in a bare Bullet world: the floor a static box, each box a body of mass 1
// with its inertia from the shape, friction 0.6, no restitution, seven solver iterations
// (the world runs a body's position and velocity counts together, the manager's defaults 6
// and 1), one fixed step per iteration. Each box hands its pose out through a
// default motion state, which the world writes for every active body after the step, as
// ours writes the boxes' Transforms.
void BM_BulletStackedBoxes(benchmark::State& state)
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0, -9.81f, 0));
    world.getSolverInfo().m_numIterations = 7;

    btBoxShape floorShape(btVector3(kFloorSize.x * 0.5f, kFloorSize.y * 0.5f, kFloorSize.z * 0.5f));
    btBoxShape boxShape(btVector3(0.5f, 0.5f, 0.5f));
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btDefaultMotionState>> motionStates;
    {
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &floorShape);
        info.m_startWorldTransform.setOrigin(btVector3(kFloorPosition.x, kFloorPosition.y, kFloorPosition.z));
        info.m_friction = 0.6f;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
    }
    btVector3 inertia(0, 0, 0);
    boxShape.calculateLocalInertia(1.0f, inertia);
    for (int i = 0; i < kStackedBoxes; ++i)
    {
        const Vector3f position = StackPosition(i);
        btTransform start;
        start.setIdentity();
        start.setOrigin(btVector3(position.x, position.y, position.z));
        motionStates.push_back(std::make_unique<btDefaultMotionState>(start));
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, motionStates.back().get(), &boxShape, inertia);
        info.m_friction = 0.6f;
        info.m_restitution = 0.0f;
        info.m_angularDamping = 0.05f;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
    }
    for (auto _ : state)
        world.stepSimulation(kStep, 0, kStep);
    int awake = 0;
    double height = 0;
    for (size_t i = 1; i < bodies.size(); ++i)
    {
        awake += bodies[i]->isActive() ? 1 : 0;
        height += bodies[i]->getWorldTransform().getOrigin().y();
    }
    state.counters["bodies"] = double(kStackedBoxes);
    state.counters["awake"] = double(awake);
    state.counters["height"] = height / double(kStackedBoxes);
    for (auto& body : bodies)
        world.removeRigidBody(body.get());
}
// Each run builds the scene and steps it 300 times from the same start; the two sides
// alternate for seven rounds so that a slow spell of the host meets both instead of setting
// their ratio, and the reporter takes each side's median.
const bool s_StackRowsRegistered =
    (RegisterAlternatingRounds({{"BM_EngineStackedBoxes", &BM_EngineStackedBoxes}, {"BM_BulletStackedBoxes", &BM_BulletStackedBoxes}}, 7,
                               [](benchmark::internal::Benchmark* run) { run->Iterations(kSteps); }),
     true);
} // namespace

int main(int argc, char** argv)
{
    return RunPhysicsBenchmarks(argc, argv, {{"BM_EngineStackedBoxes/iterations:300", "BM_BulletStackedBoxes/iterations:300"}});
}
