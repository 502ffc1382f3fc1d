// Scene queries, beside their competitor from the same run: 400 static unit boxes in a
// 20 x 20 grid, 1,000 rays straight down onto the grid (closest hit) and 1,000 sphere
// overlaps between the boxes. Ours: BoxColliders on game objects, asked through the physics
// manager's queries (the layer mask, triggers as the manager's setting, each hit turned into
// the engine's record); theirs: the same boxes in a bare Bullet world asked with rayTest and
// contactTest. After the usual table, a summary prints each pair's times and ratio.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectTestSupport.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsQuery.h"
#include "Runtime/Dynamics/PhysicsRegistration.h"
#include "Runtime/Dynamics/PhysicsScene.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/Benchmarks/ObjectModel/BenchmarkObjectModel.h"
#include "Tools/Benchmarks/Common/PairReporter.h"
#include "Tools/Benchmarks/Physics3D/PhysicsBenchmarkMain.h"

namespace
{
// Engine and Bullet benchmarks ask the same questions of the same layout, with box places and
// query points computed from an index alone. EngineGrid and BulletGrid build the boxes in their
// constructors, outside the timed loop, and take them out again in their destructors, so each
// benchmark owns its scene. One timed iteration is a full round of queries. Each round restarts
// its total, so the reported counter is the result of one round and can be compared across the
// pair.
constexpr int kGrid = 20;
constexpr int kQueries = 1000;
constexpr int kQueryRounds = 50;
// The point farthest from the boxes, midway between four of them, is about 0.707 from their
// nearest edges. A radius of 0.75 reaches all four there, so no query point inside the grid comes
// back empty.
constexpr float kOverlapRadius = 0.75f;

Vector3f BoxPosition(int index)
{
    return Vector3f(float(index % kGrid) * 2.0f, 0.0f, float(index / kGrid) * 2.0f);
}
// Query points spread over the grid, on and between the boxes.
Vector3f QueryPoint(int index)
{
    // The steps of 0.97 and 1.55 do not divide the box spacing of 2, so the points drift across
    // boxes and gaps. Index 1 (x = 0.97) falls between boxes, while index 2 (x = 1.94) is over the
    // box spanning 1.5 to 2.5. The 40 x 25 points end at (37.83, 37.2), within the grid.
    return Vector3f(float(index % 40) * 0.97f, 0.0f, float(index / 40) * 1.55f);
}

class EngineGrid
{
public:
    EngineGrid()
    {
        for (int i = 0; i < kGrid * kGrid; ++i)
        {
            GameObject* gameObject = MakeGameObjectWithTransform(BoxPosition(i));
            BoxCollider* box = NewObject<BoxCollider>();
            gameObject->AppendComponent(box);
            box->ResetToDefaults();
            gameObject->Activate();
            m_Objects.push_back(gameObject);
        }
        // No simulation step runs in these benchmarks, so the transforms are brought over to the
        // physics scene here, before the first query.
        SyncTransforms();
    }
    ~EngineGrid()
    {
        for (GameObject* gameObject : m_Objects)
            DestroyGameObjectWithComponents(gameObject);
    }

private:
    std::vector<GameObject*> m_Objects;
};

void BM_EngineRaycasts(benchmark::State& state)
{
    EngineGrid grid;
    const PhysicsQuery& queries = GetPhysicsManager().GetPhysicsQuery();
    const int32_t handle = GetDefaultPhysicsSceneHandle();
    int hits = 0;
    for (auto _ : state)
    {
        // Starting again each round keeps the counter at one round's hits rather than the sum of
        // all 50.
        hits = 0;
        for (int i = 0; i < kQueries; ++i)
        {
            PhysicsQueryHit hit;
            const Ray ray(QueryPoint(i) + Vector3f(0, 10, 0), Vector3f(0, -1, 0));
            // The mask -1 has every bit set, so no layer is filtered out. The reach of 100 from y
            // = 10 ends at y = -90, the same segment the Bullet ray covers.
            hits += queries.Raycast(handle, ray, 100.0f, hit, -1, 0) ? 1 : 0;
        }
    }
    state.counters["hits"] = double(hits);
}
BENCHMARK(BM_EngineRaycasts)->Iterations(kQueryRounds);

void BM_EngineSphereOverlaps(benchmark::State& state)
{
    EngineGrid grid;
    const PhysicsQuery& queries = GetPhysicsManager().GetPhysicsQuery();
    const int32_t handle = GetDefaultPhysicsSceneHandle();
    dynamic_array<Collider*> found(kMemTempAlloc);
    size_t total = 0;
    for (auto _ : state)
    {
        total = 0;
        for (int i = 0; i < kQueries; ++i)
        {
            // Emptied before each query so that the size added below counts that query alone. The
            // array lives outside the loop and is reused.
            found.clear();
            queries.OverlapSphere(handle, QueryPoint(i), kOverlapRadius, -1, 0, found);
            total += found.size();
        }
    }
    state.counters["found"] = double(total);
}
BENCHMARK(BM_EngineSphereOverlaps)->Iterations(kQueryRounds);

// The same boxes as static objects of a bare Bullet world.
class BulletGrid
{
public:
    BulletGrid() : m_Dispatcher(&m_Configuration), m_World(&m_Dispatcher, &m_Broadphase, &m_Configuration)
    {
        for (int i = 0; i < kGrid * kGrid; ++i)
        {
            const Vector3f position = BoxPosition(i);
            m_Objects.push_back(std::make_unique<btCollisionObject>());
            m_Objects.back()->setCollisionShape(&m_Box);
            m_Objects.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(position.x, position.y, position.z)));
            // Added without filter arguments, the boxes land in Bullet's default group, which the
            // default filters of the ray and contact callbacks accept.
            m_World.addCollisionObject(m_Objects.back().get());
        }
        m_World.updateAabbs();
    }
    ~BulletGrid()
    {
        // m_Objects is declared after m_World and so is destroyed before it. The world keeps only
        // raw pointers, so the boxes have to be removed while they still exist.
        for (auto& object : m_Objects)
            m_World.removeCollisionObject(object.get());
    }
    btCollisionWorld& World() { return m_World; }

private:
    btDefaultCollisionConfiguration m_Configuration;
    btCollisionDispatcher m_Dispatcher;
    btDbvtBroadphase m_Broadphase;
    // Members are built in declaration order, and the world is given the addresses of the three
    // above it, so it must stay below them.
    btCollisionWorld m_World;
    btBoxShape m_Box{btVector3(0.5f, 0.5f, 0.5f)};
    std::vector<std::unique_ptr<btCollisionObject>> m_Objects;
};

void BM_BulletRaycasts(benchmark::State& state)
{
    BulletGrid grid;
    int hits = 0;
    for (auto _ : state)
    {
        hits = 0;
        for (int i = 0; i < kQueries; ++i)
        {
            const Vector3f point = QueryPoint(i);
            const btVector3 from(point.x, 10.0f, point.z), to(point.x, -90.0f, point.z);
            // A new callback for each ray is needed, because it keeps the closest hit found so far
            // and would carry it into the next test.
            btCollisionWorld::ClosestRayResultCallback result(from, to);
            grid.World().rayTest(from, to, result);
            hits += result.hasHit() ? 1 : 0;
        }
    }
    state.counters["hits"] = double(hits);
}
BENCHMARK(BM_BulletRaycasts)->Iterations(kQueryRounds);

// Collects the distinct objects that a contactTest touches, so that the size of the list matches
// what the engine's overlap query counts. The pointers are borrowed from the grid.
struct TouchedObjects final : btCollisionWorld::ContactResultCallback
{
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper* other, int, int) override
    {
        // Bullet reports contact points, not objects, and may report points that are close but
        // still apart, which have a positive distance. Comparing with the last entry is enough to
        // drop repeats because contactTest handles one object at a time, so an object's points
        // arrive in a row. For a sphere at x = 0.97, z = 0, boxes 0 and 1 (0.47 and 0.53 away) are
        // each kept once.
        if (point.getDistance() <= 0.0f && (objects.empty() || objects.back() != other->getCollisionObject()))
            objects.push_back(other->getCollisionObject());
        return 0.0f;
    }
    std::vector<const btCollisionObject*> objects;
};

void BM_BulletSphereOverlaps(benchmark::State& state)
{
    BulletGrid grid;
    btSphereShape sphere(kOverlapRadius);
    // The query object is never added to the world. contactTest takes it directly, so moving it
    // between queries needs no broadphase update by the caller.
    btCollisionObject query;
    query.setCollisionShape(&sphere);
    size_t total = 0;
    for (auto _ : state)
    {
        total = 0;
        for (int i = 0; i < kQueries; ++i)
        {
            const Vector3f point = QueryPoint(i);
            query.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(point.x, point.y, point.z)));
            TouchedObjects result;
            grid.World().contactTest(&query, result);
            total += result.objects.size();
        }
    }
    state.counters["found"] = double(total);
}
BENCHMARK(BM_BulletSphereOverlaps)->Iterations(kQueryRounds);
} // namespace

int main(int argc, char** argv)
{
    // Each name carries the suffix that Iterations(kQueryRounds) gives it, so these strings have
    // to change along with kQueryRounds.
    return RunPhysicsBenchmarks(argc, argv,
                                {{"BM_EngineRaycasts/iterations:50", "BM_BulletRaycasts/iterations:50"},
                                 {"BM_EngineSphereOverlaps/iterations:50", "BM_BulletSphereOverlaps/iterations:50"}});
}
