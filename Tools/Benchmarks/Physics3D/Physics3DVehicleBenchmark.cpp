// Vehicle throughput, beside its competitor from the same run: one car of 1,000 kg (a flat
// box) on four wheel colliders resting on a floor box, stepped 1,000 times by Simulate (the
// wheels' suspension rays, the tire and spring forces and the body's step); theirs: a bare
// loop of the same four suspension rays against the same floor through a bare Bullet
// world's rayTest. After the usual table, a summary prints the pair's times and ratio.

#include <benchmark/benchmark.h>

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
#include "Runtime/Vehicles/VehiclesManager.h"
#include "Runtime/Vehicles/WheelCollider.h"
#include "Tools/Benchmarks/ObjectModel/BenchmarkObjectModel.h"
#include "Tools/Benchmarks/Common/PairReporter.h"
#include "Tools/Benchmarks/Physics3D/PhysicsBenchmarkMain.h"

namespace
{
constexpr int kVehicleSteps = 1000;
constexpr float kVehicleStep = 0.02f;
const Vector3f kWheelPoints[4] = {{-1.0f, 0.0f, 1.5f}, {-1.0f, 0.0f, -1.5f}, {1.0f, 0.0f, 1.5f}, {1.0f, 0.0f, -1.5f}};

void BM_EngineVehicleSteps(benchmark::State& state)
{
    GameObject* floor = MakeGameObjectWithTransform(Vector3f(0, -1, 0));
    BoxCollider* floorBox = NewObject<BoxCollider>();
    floor->AppendComponent(floorBox);
    floorBox->ResetToDefaults();
    floorBox->SetSize(Vector3f(40, 2, 40));
    floor->Activate();

    GameObject* car = MakeGameObjectWithTransform(Vector3f(0, 0.65f, 0));
    Rigidbody* body = NewObject<Rigidbody>();
    car->AppendComponent(body);
    body->ResetToDefaults();
    BoxCollider* box = NewObject<BoxCollider>();
    car->AppendComponent(box);
    box->ResetToDefaults();
    box->SetSize(Vector3f(2.0f, 0.2f, 4.0f));
    car->Activate();
    body->SetMass(1000.0f);
    GameObject* wheels[4];
    for (int i = 0; i < 4; ++i)
    {
        wheels[i] = MakeGameObjectWithTransform(Vector3f(0, 0.65f, 0) + kWheelPoints[i]);
        wheels[i]->QueryComponent<Transform>()->SetParent(car->QueryComponent<Transform>());
        WheelCollider* wheel = NewObject<WheelCollider>();
        wheels[i]->AppendComponent(wheel);
        wheel->ResetToDefaults();
        wheels[i]->Activate();
    }
    const int32_t handle = GetDefaultPhysicsSceneHandle();
    for (auto _ : state)
        Simulate(handle, kVehicleStep);
    int grounded = 0;
    for (const PhysicsKit::WheelQueryResult& result : body->m_WheelQueryResults)
        grounded += result.isInAir ? 0 : 1;
    state.counters["grounded"] = double(grounded);
    for (GameObject* wheel : wheels)
        DestroyGameObjectWithComponents(wheel);
    DestroyGameObjectWithComponents(car);
    DestroyGameObjectWithComponents(floor);
}
BENCHMARK(BM_EngineVehicleSteps)->Iterations(kVehicleSteps);

// The four suspension rays alone: from a radius above each wheel's fully compressed
// position down through its travel (0.3) and a radius below it (0.5 each), against the
// same floor in a bare Bullet world.
void BM_BulletSuspensionRays(benchmark::State& state)
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    btBoxShape floorShape(btVector3(20, 1, 20));
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &floorShape);
    info.m_startWorldTransform.setOrigin(btVector3(0, -1, 0));
    btRigidBody floor(info);
    world.addRigidBody(&floor);
    world.updateAabbs();
    int hits = 0;
    for (auto _ : state)
    {
        for (const Vector3f& point : kWheelPoints)
        {
            const btVector3 from(point.x, 0.65f + 0.5f, point.z);
            const btVector3 to(point.x, 0.65f - 0.3f - 0.5f, point.z);
            btCollisionWorld::ClosestRayResultCallback callback(from, to);
            world.rayTest(from, to, callback);
            hits += callback.hasHit() ? 1 : 0;
        }
    }
    state.counters["hits"] = double(hits) / double(kVehicleSteps);
    world.removeRigidBody(&floor);
}
BENCHMARK(BM_BulletSuspensionRays)->Iterations(kVehicleSteps);

void RegisterVehicleBenchmarkClasses()
{
    RegisterPhysicsClasses();
    RegisterVehiclesClasses();
}
} // namespace

int main(int argc, char** argv)
{
    PhysicsBenchmarkModules modules;
    modules.registerClasses = &RegisterVehicleBenchmarkClasses;
    modules.start = &InitializeVehiclesModule;
    modules.stop = &CleanupVehiclesModule;
    return RunPhysicsBenchmarks(argc, argv, {{"BM_EngineVehicleSteps/iterations:1000", "BM_BulletSuspensionRays/iterations:1000"}}, modules);
}
