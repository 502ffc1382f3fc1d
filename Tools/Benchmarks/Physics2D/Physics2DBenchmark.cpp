// 2D physics throughput, each figure beside its competitor from the same run:
//   one step of 500 boxes stacked in 10 columns on a ground box, through the engine's
//   components and Simulate, vs the same scene copied into a bare world of the library;
//   1,000 moved Transforms pushed into their bodies by SyncTransformChanges, vs setting
//   the 1,000 bodies' transforms directly;
//   the union of 1,000 overlapping box outlines through UnitePaths (with the conversions
//   and the cleaning), vs one union run of the polygon clipper on prepared paths;
//   1,000 ray casts through the engine's query (filter, one hit per collider, sorting), vs
//   1,000 bare ray casts of the library world keeping the nearest fixture;
//   the contact records' update of 10,000 staying trigger pairs in job ranges, vs the
//   serial update of the same records;
//   one step of a chain of 200 hinge joints among 500 boxes in a buoyancy effector's
//   fluid, vs the same scene in a bare world with the same buoyancy forces applied by a
//   plain loop over its bodies;
//   one step of 100 kinematic movers crossing rows of trigger zones, whose pairs the side
//   channel makes, vs the same movers dynamic, whose pairs the library's step makes.
// After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include <box2d/box2d.h>
#include <polyclipping/clipper.hpp>

#include "Modules/Physics2D/Box2D/Box2DAdapter.h"
#include "Modules/Physics2D/Public/ForceEffectors2D.h"
#include "Modules/Physics2D/Public/Joint2D.h"
#include "Modules/Physics2D/Public/Physics2DRegistration.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsContacts2D.h"
#include "Modules/Physics2D/Public/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/PhysicsQuery2D.h"
#include "Modules/Physics2D/Public/PolygonPaths2D.h"
#include "Modules/Physics2D/Public/PrimitiveColliders2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectTestSupport.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Geometry/Polygon2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/Benchmarks/ObjectModel/BenchmarkObjectModel.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
constexpr int kStackedBoxes = 500;
constexpr int kColumns = 10;
constexpr int kMovedBodies = 1000;
constexpr int kUnitedBoxes = 1000;
constexpr int kRaycasts = 1000;
constexpr int kTriggerPairs = 10000;
constexpr int kChainJoints = 200;
constexpr int kFloatingBoxes = 500;
constexpr float kStep = 1.0f / 60.0f;

// A body of the engine: a Rigidbody2D (dynamic unless told) with a unit box collider.
GameObject* MakeEngineBox(const Vector3f& position, int32_t bodyType, const Vector2f& size)
{
    GameObject* gameObject = MakeGameObjectWithTransform(position);
    Rigidbody2D* body = NewObject<Rigidbody2D>();
    gameObject->AppendComponent(body);
    body->ResetToDefaults();
    body->m_BodyType = bodyType;
    BoxCollider2D* box = NewObject<BoxCollider2D>();
    gameObject->AppendComponent(box);
    box->ResetToDefaults();
    box->m_Size = size;
    gameObject->Activate();
    return gameObject;
}

// The mean height of the dynamic bodies: both sides of a pair end where the other does.
double MeanDynamicHeight(const b2World& world)
{
    double sum = 0;
    int count = 0;
    for (const b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext())
        if (body->GetType() == b2_dynamicBody)
        {
            sum += body->GetPosition().y;
            ++count;
        }
    return count > 0 ? sum / count : 0;
}

int CountAwakeBodies(const b2World& world)
{
    int awake = 0;
    for (const b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext())
        awake += body->IsAwake() ? 1 : 0;
    return awake;
}

using BodyMap = std::unordered_map<const b2Body*, b2Body*>;

// Bodies and fixtures are listed newest first: the copy creates them oldest first. The
// map, when given, tells each source body's copy.
void CopyWorld(const b2World& source, b2World& copy, BodyMap* copies = nullptr)
{
    copy.SetGravity(source.GetGravity());
    std::vector<const b2Body*> bodies;
    for (const b2Body* body = source.GetBodyList(); body != nullptr; body = body->GetNext())
        bodies.push_back(body);
    for (auto body = bodies.rbegin(); body != bodies.rend(); ++body)
    {
        const b2Body& from = **body;
        b2BodyDef definition;
        definition.type = from.GetType();
        definition.position = from.GetPosition();
        definition.angle = from.GetAngle();
        definition.linearVelocity = from.GetLinearVelocity();
        definition.angularVelocity = from.GetAngularVelocity();
        definition.linearDamping = from.GetLinearDamping();
        definition.angularDamping = from.GetAngularDamping();
        definition.allowSleep = from.IsSleepingAllowed();
        definition.awake = from.IsAwake();
        definition.fixedRotation = from.IsFixedRotation();
        definition.bullet = from.IsBullet();
        definition.enabled = from.IsEnabled();
        definition.gravityScale = from.GetGravityScale();
        b2Body* to = copy.CreateBody(&definition);
        if (copies != nullptr)
            (*copies)[&from] = to;
        std::vector<const b2Fixture*> fixtures;
        for (const b2Fixture* fixture = from.GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
            fixtures.push_back(fixture);
        for (auto fixture = fixtures.rbegin(); fixture != fixtures.rend(); ++fixture)
        {
            b2FixtureDef fixtureDefinition;
            fixtureDefinition.shape = (*fixture)->GetShape();
            fixtureDefinition.friction = (*fixture)->GetFriction();
            fixtureDefinition.restitution = (*fixture)->GetRestitution();
            fixtureDefinition.restitutionThreshold = (*fixture)->GetRestitutionThreshold();
            fixtureDefinition.density = (*fixture)->GetDensity();
            fixtureDefinition.isSensor = (*fixture)->IsSensor();
            fixtureDefinition.filter = (*fixture)->GetFilterData();
            to->CreateFixture(&fixtureDefinition);
        }
        b2MassData mass;
        from.GetMassData(&mass);
        to->SetMassData(&mass);
    }
}

Vector3f StackPosition(int index)
{
    return Vector3f(float(index % kColumns) * 2.0f, 0.5f + float(index / kColumns) * 1.0f, 0);
}

// The stack of the engine: a static ground box and the boxes, each a Rigidbody2D with a box
// collider.
std::vector<GameObject*> MakeEngineStack()
{
    std::vector<GameObject*> objects;
    objects.push_back(MakeEngineBox(Vector3f(10, -0.5f, 0), kRigidbodyStatic, Vector2f(40, 1)));
    for (int i = 0; i < kStackedBoxes; ++i)
        objects.push_back(MakeEngineBox(StackPosition(i), kRigidbodyDynamic, Vector2f(1, 1)));
    return objects;
}

PhysicsScene2DData& DefaultScene()
{
    PhysicsManager2D& manager = *PhysicsManager2D::Get();
    return *manager.GetPhysicsScene(manager.GetDefaultPhysicsSceneHandle());
}

// Steps from the same start each time, so a round is one scene built and stepped 300 times;
// the two sides alternate for seven rounds so that both see the same load, and the
// reporter takes each side's median.
void RegisterSteppedRounds(std::initializer_list<NamedBenchmark> sides)
{
    RegisterAlternatingRounds(sides, 7, [](benchmark::internal::Benchmark* run) { run->Iterations(300); });
}

void BM_EngineStackedBoxes(benchmark::State& state)
{
    const std::vector<GameObject*> objects = MakeEngineStack();
    PhysicsScene2DData& scene = DefaultScene();
    for (auto _ : state)
        benchmark::DoNotOptimize(PhysicsManager2D::Get()->Simulate(scene, kStep));
    state.counters["bodies"] = double(scene.GetWorld()->GetBodyCount());
    state.counters["awake"] = double(CountAwakeBodies(*scene.GetWorld()));
    for (GameObject* gameObject : objects)
        DestroyGameObjectWithComponents(gameObject);
}

// The same stack in a bare world of the library: the engine's world copied body by body
// and fixture by fixture, in creation order, with the engine's mass data, so that both
// runs step the same scene.
void BM_LibraryStackedBoxes(benchmark::State& state)
{
    b2World world(b2Vec2(0, 0));
    {
        const std::vector<GameObject*> objects = MakeEngineStack();
        CopyWorld(*DefaultScene().GetWorld(), world);
        for (GameObject* gameObject : objects)
            DestroyGameObjectWithComponents(gameObject);
    }
    for (auto _ : state)
        world.Step(kStep, 8, 3);
    state.counters["bodies"] = double(world.GetBodyCount());
    state.counters["awake"] = double(CountAwakeBodies(world));
}
const bool s_StackRowsRegistered =
    (RegisterSteppedRounds({{"BM_EngineStackedBoxes", &BM_EngineStackedBoxes}, {"BM_LibraryStackedBoxes", &BM_LibraryStackedBoxes}}), true);

void BM_EngineSyncMovedTransforms(benchmark::State& state)
{
    std::vector<GameObject*> objects;
    std::vector<Transform*> transforms;
    for (int i = 0; i < kMovedBodies; ++i)
    {
        objects.push_back(MakeEngineBox(Vector3f(float(i % 40) * 3.0f, float(i / 40) * 3.0f, 0), kRigidbodyKinematic, Vector2f(1, 1)));
        transforms.push_back(objects.back()->QueryComponent<Transform>());
    }
    PhysicsManager2D& manager = *PhysicsManager2D::Get();
    manager.SyncTransformChanges();
    float shift = 0;
    for (auto _ : state)
    {
        shift = shift > 1.0f ? 0.0f : shift + 0.01f;
        for (int i = 0; i < kMovedBodies; ++i)
            transforms[i]->SetPosition(Vector3f(float(i % 40) * 3.0f + shift, float(i / 40) * 3.0f, 0));
        manager.SyncTransformChanges();
    }
    for (GameObject* gameObject : objects)
        DestroyGameObjectWithComponents(gameObject);
}

b2Body* MakeLibraryBox(b2World& world, const b2Vec2& position, b2BodyType type, float halfWidth, float halfHeight)
{
    b2BodyDef definition;
    definition.type = type;
    definition.position = position;
    b2Body* body = world.CreateBody(&definition);
    b2PolygonShape box;
    box.SetAsBox(halfWidth, halfHeight);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.density = 1.0f;
    body->CreateFixture(&fixture);
    return body;
}

// The anchor moves the same 1,000 Transforms through the same setter as ours (on
// GameObjects of their own without physics components) and sets its bodies from the same
// positions directly; what ours does beyond it is the sync itself.
void BM_LibrarySetMovedBodies(benchmark::State& state)
{
    b2World world(b2Vec2(0, -9.81f));
    std::vector<b2Body*> bodies;
    std::vector<GameObject*> objects;
    std::vector<Transform*> transforms;
    for (int i = 0; i < kMovedBodies; ++i)
    {
        const Vector3f position(float(i % 40) * 3.0f, float(i / 40) * 3.0f, 0);
        bodies.push_back(MakeLibraryBox(world, b2Vec2(position.x, position.y), b2_kinematicBody, 0.5f, 0.5f));
        objects.push_back(MakeGameObjectWithTransform(position));
        objects.back()->Activate();
        transforms.push_back(objects.back()->QueryComponent<Transform>());
    }
    float shift = 0;
    for (auto _ : state)
    {
        shift = shift > 1.0f ? 0.0f : shift + 0.01f;
        for (int i = 0; i < kMovedBodies; ++i)
        {
            const Vector3f position(float(i % 40) * 3.0f + shift, float(i / 40) * 3.0f, 0);
            transforms[i]->SetPosition(position);
            bodies[i]->SetTransform(b2Vec2(position.x, position.y), 0);
        }
    }
    for (GameObject* gameObject : objects)
        DestroyGameObjectWithComponents(gameObject);
}

// The sync pair is bound by memory more than the anchor is, so a spell of the shared host's
// load that catches one side's single run and not the other's moves its ratio by more than
// its margin; the two run in alternating rounds and see the same load, and the reporter
// takes each side's median.
const bool s_SyncRowsRegistered =
    (RegisterAlternatingRounds({{"BM_EngineSyncMovedTransforms", &BM_EngineSyncMovedTransforms}, {"BM_LibrarySetMovedBodies", &BM_LibrarySetMovedBodies}}), true);

// 1,000 unit boxes on a grid of pitch 0.9, so neighbours overlap.
Polygon2D UnitedBoxOutlines()
{
    Polygon2D boxes(kMemTempAlloc);
    boxes.SetPathCount(kUnitedBoxes);
    for (int i = 0; i < kUnitedBoxes; ++i)
    {
        const float x = float(i % 40) * 0.9f;
        const float y = float(i / 40) * 0.9f;
        const Vector2f corners[4] = {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}};
        boxes.SetPath(i, Polygon2D::Path(corners, corners + 4, kMemTempAlloc));
    }
    return boxes;
}

void BM_EngineUniteBoxes(benchmark::State& state)
{
    const Polygon2D boxes = UnitedBoxOutlines();
    const Matrix4x4f identity{Matrix4x4f::IdentityTag{}};
    for (auto _ : state)
        benchmark::DoNotOptimize(UnitePaths(ToIntegerPaths(boxes, identity, Vector2f(0, 0))));
}
BENCHMARK(BM_EngineUniteBoxes);

void BM_ClipperUniteBoxes(benchmark::State& state)
{
    const Polygon2D boxes = UnitedBoxOutlines();
    ClipperLib::Paths paths;
    for (size_t p = 0; p < boxes.GetPathCount(); ++p)
    {
        ClipperLib::Path path;
        for (const Vector2f& point : boxes.GetPath(p))
            path.push_back(ClipperLib::IntPoint(ClipperLib::cInt(point.x * 10000000.0f), ClipperLib::cInt(point.y * 10000000.0f)));
        paths.push_back(path);
    }
    for (auto _ : state)
    {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(paths, ClipperLib::ptSubject, true);
        ClipperLib::Paths solution;
        clipper.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        benchmark::DoNotOptimize(solution.data());
    }
}
BENCHMARK(BM_ClipperUniteBoxes);

// A row of 100 static boxes the rays cross, one ray per row offset.
std::vector<GameObject*> MakeRaycastWall()
{
    std::vector<GameObject*> objects;
    for (int i = 0; i < 100; ++i)
        objects.push_back(MakeEngineBox(Vector3f(float(i) * 2.0f, 0, 0), kRigidbodyStatic, Vector2f(1, 4)));
    return objects;
}

float RayOffset(int ray)
{
    return -1.5f + 3.0f * float(ray) / float(kRaycasts);
}

void BM_EngineRaycasts(benchmark::State& state)
{
    const std::vector<GameObject*> objects = MakeRaycastWall();
    const int32_t scene = PhysicsManager2D::Get()->GetDefaultPhysicsSceneHandle();
    ContactFilter2D filter;
    RaycastHit2D hit;
    for (auto _ : state)
        for (int ray = 0; ray < kRaycasts; ++ray)
            benchmark::DoNotOptimize(PhysicsQuery2D::RaycastNonAlloc_Binding(scene, Vector2f(-5, RayOffset(ray)), Vector2f(1, 0), 50, filter, &hit, 1));
    for (GameObject* gameObject : objects)
        DestroyGameObjectWithComponents(gameObject);
}
BENCHMARK(BM_EngineRaycasts);

// The nearest fixture along the ray, clipping the ray at each report.
class NearestRayHit : public b2RayCastCallback
{
public:
    float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float fraction) override
    {
        nearest = fixture;
        return fraction;
    }
    b2Fixture* nearest = nullptr;
};

void BM_LibraryRaycasts(benchmark::State& state)
{
    b2World world(b2Vec2(0, 0));
    {
        const std::vector<GameObject*> objects = MakeRaycastWall();
        CopyWorld(*DefaultScene().GetWorld(), world);
        for (GameObject* gameObject : objects)
            DestroyGameObjectWithComponents(gameObject);
    }
    for (auto _ : state)
        for (int ray = 0; ray < kRaycasts; ++ray)
        {
            NearestRayHit callback;
            world.RayCast(&callback, b2Vec2(-5, RayOffset(ray)), b2Vec2(45, RayOffset(ray)));
            benchmark::DoNotOptimize(callback.nearest);
        }
}
BENCHMARK(BM_LibraryRaycasts);

// 10,000 dynamic trigger boxes, each overlapping a static box of its own, stepped once so
// that every pair has a staying record; the update then queues and delivers a stay
// message per pair.
std::vector<GameObject*> MakeTriggerPairs()
{
    std::vector<GameObject*> objects;
    for (int i = 0; i < kTriggerPairs; ++i)
    {
        const Vector3f position(float(i % 100) * 3.0f, float(i / 100) * 3.0f, 0);
        GameObject* mover = MakeEngineBox(position, kRigidbodyDynamic, Vector2f(1, 1));
        BoxCollider2D* box = mover->QueryComponent<BoxCollider2D>();
        box->m_IsTrigger = true;
        box->RecreateShapes(nullptr);
        mover->QueryComponent<Rigidbody2D>()->SetGravityScale(0);
        objects.push_back(mover);
        objects.push_back(MakeEngineBox(position + Vector3f(0.5f, 0, 0), kRigidbodyStatic, Vector2f(1, 1)));
    }
    PhysicsManager2D::Get()->Simulate(DefaultScene(), kStep);
    return objects;
}

void UpdateTriggerRecords(benchmark::State& state, bool ranges)
{
    const std::vector<GameObject*> objects = MakeTriggerPairs();
    Physics2DSettings& settings = *GetPhysics2DSettings();
    settings.m_JobOptions.useMultithreading = ranges;
    PhysicsContacts2D& contacts = *DefaultScene().contacts;
    for (auto _ : state)
        contacts.UpdateRecords(nullptr, true);
    state.counters["records"] = double(contacts.GetRecordCount());
    settings.m_JobOptions.useMultithreading = false;
    for (GameObject* gameObject : objects)
        DestroyGameObjectWithComponents(gameObject);
}

void BM_UpdateRecordsInRanges(benchmark::State& state)
{
    UpdateTriggerRecords(state, true);
}
BENCHMARK(BM_UpdateRecordsInRanges)->Iterations(50);

void BM_UpdateRecordsSerial(benchmark::State& state)
{
    UpdateTriggerRecords(state, false);
}
BENCHMARK(BM_UpdateRecordsSerial)->Iterations(50);

// The chain: box i + 1 holds a hinge to box i at their shared edge; the rest float apart.
// All start under the surface (y = 0) of a 240 x 40 fluid whose zone is centred on it.
Vector3f FloatingBoxPosition(int index)
{
    if (index <= kChainJoints)
        return Vector3f(-110.0f + float(index) * 1.0f, -2.0f, 0);
    const int loose = index - kChainJoints - 1;
    return Vector3f(-110.0f + float(loose % 100) * 2.2f, -6.0f - float(loose / 100) * 2.0f, 0);
}

std::vector<GameObject*> MakeEngineFluidScene()
{
    // Every round builds its scene in a new world, as the first round does: a world that
    // held an earlier round's scene hands out its broad-phase proxies in another order, and
    // the library's pair search walks the contacts of the body with the higher proxy (here
    // the fluid's 500 when the zone comes last), which the anchor's fresh copy never does.
    PhysicsManager2D::Get()->RecreateEmptyWorlds();
    std::vector<GameObject*> objects;
    GameObject* zone = MakeGameObjectWithTransform(Vector3f(0, 0, 0));
    BuoyancyEffector2D* effector = NewObject<BuoyancyEffector2D>();
    zone->AppendComponent(effector);
    effector->ResetToDefaults();
    BoxCollider2D* fluid = NewObject<BoxCollider2D>();
    zone->AppendComponent(fluid);
    fluid->ResetToDefaults();
    fluid->m_Size = Vector2f(240, 40);
    fluid->m_IsTrigger = true;
    fluid->SetUsedByEffector(true);
    zone->Activate();
    objects.push_back(zone);

    for (int i = 0; i < kFloatingBoxes; ++i)
        objects.push_back(MakeEngineBox(FloatingBoxPosition(i), kRigidbodyDynamic, Vector2f(0.9f, 0.9f)));
    for (int i = 1; i <= kChainJoints; ++i)
    {
        HingeJoint2D* hinge = NewObject<HingeJoint2D>();
        objects[i + 1]->AppendComponent(hinge);
        hinge->ResetToDefaults();
        hinge->Reset();
        hinge->m_Anchor = Vector2f(-0.5f, 0);
        hinge->m_ConnectedRigidBody = objects[i]->QueryComponent<Rigidbody2D>();
        hinge->CheckConsistency();
        hinge->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    }
    // One step finds the fluid's visitors, so both sides start from the same contacts.
    PhysicsManager2D::Get()->Simulate(DefaultScene(), kStep);
    return objects;
}

void BM_EngineHingeChainInFluid(benchmark::State& state)
{
    const std::vector<GameObject*> objects = MakeEngineFluidScene();
    PhysicsScene2DData& scene = DefaultScene();
    for (auto _ : state)
        benchmark::DoNotOptimize(PhysicsManager2D::Get()->Simulate(scene, kStep));
    state.counters["joints"] = double(scene.GetWorld()->GetJointCount());
    state.counters["height"] = MeanDynamicHeight(*scene.GetWorld());
    state.counters["awake"] = double(CountAwakeBodies(*scene.GetWorld()));
    for (GameObject* gameObject : objects)
        DestroyGameObjectWithComponents(gameObject);
}

// The fluid's forces on every dynamic, non-sensor box whose bounds reach into the zone: the
// effector's own formula (buoyancy of the submerged part, drag capped at mass and inertia
// over the step, the sleep-tolerance cut) without its contact records and components.
void ApplyFluidForces(b2World& world, const b2AABB& zone, float surface, float density, float linearDragFactor, float angularDragFactor, b2Vec2 gravity)
{
    const Physics2DSolverTuning& tuning = GetPhysics2DSolverTuning();
    const float linearTolerance = tuning.linearSleepTolerance * tuning.linearSleepTolerance;
    const float angularTolerance = tuning.angularSleepTolerance * tuning.angularSleepTolerance;
    for (b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext())
    {
        if (body->GetType() != b2_dynamicBody)
            continue;
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        {
            if (fixture->IsSensor() || fixture->GetShape()->GetType() != b2Shape::e_polygon || !b2TestOverlap(fixture->GetAABB(0), zone))
                continue;
            const b2PolygonShape& polygon = *static_cast<const b2PolygonShape*>(fixture->GetShape());
            b2MassData mass;
            polygon.ComputeMass(&mass, 1.0f);
            Vector2f vertices[b2_maxPolygonVertices];
            for (int i = 0; i < polygon.m_count; ++i)
                vertices[i] = Vector2f(polygon.m_vertices[i].x, polygon.m_vertices[i].y);
            float area = 0;
            Vector2f centroidValue;
            if (!SubmergedPolygon2D(vertices, polygon.m_count, body->GetTransform(), surface, mass.mass, Vector2f(mass.center.x, mass.center.y), area, centroidValue) ||
                area < 1e-5f)
                continue;
            const b2Vec2 centroid(centroidValue.x, centroidValue.y);
            const b2Vec2 buoyancy = -(density * area) * gravity;
            const b2Vec2 relative = body->GetLinearVelocity() + b2Cross(body->GetAngularVelocity(), centroid - body->GetWorldCenter());
            const float linearDrag = std::min(body->GetMass() / kStep, area * linearDragFactor);
            const b2Vec2 force = buoyancy - linearDrag * relative;
            if (force.LengthSquared() > linearTolerance)
                body->ApplyForce(force, centroid, true);
            const float angularDrag = body->GetAngularVelocity() * std::min(body->GetInertia() / kStep, area * angularDragFactor);
            if (angularDrag * angularDrag > angularTolerance)
                body->ApplyTorque(-angularDrag, true);
        }
    }
}

// The same scene in a bare world: bodies, fixtures and hinges copied from the engine's
// world after its first step, the fluid's forces applied by the loop above before each step.
void BM_LibraryHingeChainInFluid(benchmark::State& state)
{
    b2World world(b2Vec2(0, 0));
    float density = 0, linearDrag = 0, angularDrag = 0;
    {
        const std::vector<GameObject*> objects = MakeEngineFluidScene();
        const b2World& source = *DefaultScene().GetWorld();
        BodyMap copies;
        CopyWorld(source, world, &copies);
        // The library's body getters are not const: the source world is only read.
        std::vector<b2Joint*> joints;
        for (b2Joint* joint = const_cast<b2World&>(source).GetJointList(); joint != nullptr; joint = joint->GetNext())
            joints.push_back(joint);
        for (auto joint = joints.rbegin(); joint != joints.rend(); ++joint)
        {
            b2RevoluteJoint& from = *static_cast<b2RevoluteJoint*>(*joint);
            b2RevoluteJointDef definition;
            definition.bodyA = copies.at(from.GetBodyA());
            definition.bodyB = copies.at(from.GetBodyB());
            definition.localAnchorA = from.GetLocalAnchorA();
            definition.localAnchorB = from.GetLocalAnchorB();
            definition.referenceAngle = from.GetReferenceAngle();
            definition.collideConnected = from.GetCollideConnected();
            world.CreateJoint(&definition);
        }
        const BuoyancyEffector2D& effector = *objects[0]->QueryComponent<BuoyancyEffector2D>();
        density = effector.m_Density;
        linearDrag = effector.m_LinearDrag;
        angularDrag = effector.m_AngularDrag;
        for (GameObject* gameObject : objects)
            DestroyGameObjectWithComponents(gameObject);
    }
    b2AABB zone;
    zone.lowerBound = b2Vec2(-120, -20);
    zone.upperBound = b2Vec2(120, 20);
    const b2Vec2 gravity = world.GetGravity();
    for (auto _ : state)
    {
        ApplyFluidForces(world, zone, 0.0f, density, linearDrag, angularDrag, gravity);
        world.Step(kStep, 8, 3);
    }
    state.counters["joints"] = double(world.GetJointCount());
    state.counters["height"] = MeanDynamicHeight(world);
    state.counters["awake"] = double(CountAwakeBodies(world));
}

// 100 movers crossing rows of static trigger zones, 300 steps from the same start. Each
// mover is a box body moving at a constant velocity along its row, apart from the others,
// entering and leaving the zones of its row; the zones are colliders without a body.
// Ours: the movers are kinematic, so every pair with a zone comes from the side channel.
// The anchor: the same movers dynamic without gravity, so the library's own step makes the
// same sensor pairs; both keep the same records and send the same messages.
constexpr int kMoverRows = 10;
constexpr int kMoversPerRow = 10;
constexpr int kZonesPerRow = 30;

std::vector<GameObject*> MakeMoverScene(int32_t moverType)
{
    PhysicsManager2D::Get()->RecreateEmptyWorlds();
    std::vector<GameObject*> objects;
    for (int row = 0; row < kMoverRows; ++row)
        for (int z = 0; z < kZonesPerRow; ++z)
        {
            GameObject* zone = MakeGameObjectWithTransform(Vector3f(float(z) * 2.0f, float(row) * 4.0f, 0));
            BoxCollider2D* box = NewObject<BoxCollider2D>();
            zone->AppendComponent(box);
            box->ResetToDefaults();
            box->m_Size = Vector2f(1.5f, 1.5f);
            box->m_IsTrigger = true;
            zone->Activate();
            objects.push_back(zone);
        }
    for (int row = 0; row < kMoverRows; ++row)
        for (int m = 0; m < kMoversPerRow; ++m)
        {
            GameObject* mover = MakeEngineBox(Vector3f(float(m) * 4.0f - 1.0f, float(row) * 4.0f + 0.3f, 0), moverType, Vector2f(1, 1));
            Rigidbody2D* body = mover->QueryComponent<Rigidbody2D>();
            body->SetGravityScale(0);
            body->SetVelocity(Vector2f(2, 0));
            objects.push_back(mover);
        }
    return objects;
}

void StepMoverScene(benchmark::State& state, int32_t moverType)
{
    const std::vector<GameObject*> objects = MakeMoverScene(moverType);
    PhysicsScene2DData& scene = DefaultScene();
    int64_t records = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(PhysicsManager2D::Get()->Simulate(scene, kStep));
        records += int64_t(scene.contacts->GetRecordCount());
    }
    state.counters["records/step"] = double(records) / double(state.iterations());
    state.counters["x"] = double(objects.back()->QueryComponent<Transform>()->GetPosition().x);
    for (GameObject* gameObject : objects)
        DestroyGameObjectWithComponents(gameObject);
}

void BM_EngineKinematicMovers(benchmark::State& state)
{
    StepMoverScene(state, kRigidbodyKinematic);
}

void BM_EngineDynamicMovers(benchmark::State& state)
{
    StepMoverScene(state, kRigidbodyDynamic);
}

bool SilentPrint(LogType, const char*, va_list)
{
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    RegisterSteppedRounds({{"BM_EngineHingeChainInFluid", &BM_EngineHingeChainInFluid}, {"BM_LibraryHingeChainInFluid", &BM_LibraryHingeChainInFluid}});
    RegisterSteppedRounds({{"BM_EngineKinematicMovers", &BM_EngineKinematicMovers}, {"BM_EngineDynamicMovers", &BM_EngineDynamicMovers}});
    BenchmarkObjectModel objectModel(&RegisterPhysics2DClasses);
    objectModel.AddManager<Physics2DSettings>(kPhysics2DSettings);

    InitJobSystem();
    const ConsolePrintHook previousHook = GetConsolePrintHook();
    SetConsolePrintHook(SilentPrint);
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        std::printf("\nours beside the competitor (time per iteration; ratio = ours / theirs)\n");
        reporter.PrintPair("BM_EngineStackedBoxes/iterations:300", "BM_LibraryStackedBoxes/iterations:300");
        reporter.PrintPair("BM_EngineSyncMovedTransforms", "BM_LibrarySetMovedBodies");
        reporter.PrintPair("BM_EngineUniteBoxes", "BM_ClipperUniteBoxes");
        reporter.PrintPair("BM_EngineRaycasts", "BM_LibraryRaycasts");
        reporter.PrintPair("BM_UpdateRecordsInRanges/iterations:50", "BM_UpdateRecordsSerial/iterations:50");
        reporter.PrintPair("BM_EngineHingeChainInFluid/iterations:300", "BM_LibraryHingeChainInFluid/iterations:300");
        reporter.PrintPair("BM_EngineKinematicMovers/iterations:300", "BM_EngineDynamicMovers/iterations:300");
    });
    SetConsolePrintHook(previousHook);
    ShutdownJobSystem();
    CleanupJobSystem();
    return status;
}
