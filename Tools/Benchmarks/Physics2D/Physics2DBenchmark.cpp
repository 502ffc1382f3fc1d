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
//   serial update of the same records.
// After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include <box2d/box2d.h>
#include <polyclipping/clipper.hpp>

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
#include "Tools/Benchmarks/Common/BenchmarkObjectModel.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
constexpr int kStackedBoxes = 500;
constexpr int kColumns = 10;
constexpr int kMovedBodies = 1000;
constexpr int kUnitedBoxes = 1000;
constexpr int kRaycasts = 1000;
constexpr int kTriggerPairs = 10000;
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

int CountAwakeBodies(const b2World& world)
{
    int awake = 0;
    for (const b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext())
        awake += body->IsAwake() ? 1 : 0;
    return awake;
}

// Bodies and fixtures are listed newest first: the copy creates them oldest first.
void CopyWorld(const b2World& source, b2World& copy)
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
BENCHMARK(BM_EngineStackedBoxes)->Iterations(300);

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
BENCHMARK(BM_LibraryStackedBoxes)->Iterations(300);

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
BENCHMARK(BM_EngineSyncMovedTransforms);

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

void BM_LibrarySetMovedBodies(benchmark::State& state)
{
    b2World world(b2Vec2(0, -9.81f));
    std::vector<b2Body*> bodies;
    for (int i = 0; i < kMovedBodies; ++i)
        bodies.push_back(MakeLibraryBox(world, b2Vec2(float(i % 40) * 3.0f, float(i / 40) * 3.0f), b2_kinematicBody, 0.5f, 0.5f));
    float shift = 0;
    for (auto _ : state)
    {
        shift = shift > 1.0f ? 0.0f : shift + 0.01f;
        for (int i = 0; i < kMovedBodies; ++i)
            bodies[i]->SetTransform(b2Vec2(float(i % 40) * 3.0f + shift, float(i / 40) * 3.0f), 0);
    }
}
BENCHMARK(BM_LibrarySetMovedBodies);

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

bool SilentPrint(LogType, const char*, va_list)
{
    return true;
}
} // namespace

int main(int argc, char** argv)
{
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
    });
    SetConsolePrintHook(previousHook);
    ShutdownJobSystem();
    CleanupJobSystem();
    return status;
}
