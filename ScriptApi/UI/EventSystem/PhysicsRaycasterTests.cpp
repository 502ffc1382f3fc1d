// The physics raycasters over canned 3D hits: the ray through the event camera, the cast's
// buffer and its sorting, and the results made of the hits. This program links the 3D
// physics script classes but not the 2D ones, so the 2D form here finds nothing; its hits
// come from a real 2D scene in the raycaster scene tests.

#include "ScriptApi/UI/EventSystem/PhysicsRaycaster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/PhysicsModule/Physics.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"
#include "ScriptApi/UI/EventSystem/UIEventTestSupport.h"
#include "ScriptApi/UI/PhysicsQueryCache.h"

namespace
{
using namespace NuvroEngine::UI;
using NuvroEngine::GameObject;
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;
using ScriptRuntime::Object;
using ScriptRuntime::Ref;
using HitArray = ScriptRuntime::Array<NuvroEngine::RaycastHit>;

// Runs the raycaster against fake engine calls. A test queues records in the hit list, calls the
// raycaster, then checks the results together with what the fakes noted about each cast and its
// buffer. Camera and raycaster share one object, so the raycaster finds its camera there without a
// main camera.
class PhysicsRaycasterTest : public UIEventTestFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because everything below works through the host.
        UIEventTestFixture::SetUp();
        cameraObject = host->NewGameObject();
        camera = host->AddComponent<NuvroEngine::Camera>(cameraObject.Get());
        // The z of -10 comes back as the z of the ray's origin in the ray test.
        host->SetPosition(camera->transform().Get(), Vector3{0, 0, -10});
        raycaster = host->AddComponent<PhysicsRaycaster>(cameraObject.Get());
        results = ScriptRuntime::New<BaseRaycaster::ResultList>();
        pointer = ScriptRuntime::New<PointerEventData>(Ref<EventSystem>());
        pointer->set_position(Vector2{500, 500});
        host->pointerDisplay = 0;

        // Ids not handed out by AddHit resolve to null.
        host->fakes.Add<Ref<Object>(int32_t)>("NuvroEngine.Object::FindObjectFromInstanceID(System.Int32)", [this](int32_t id) {
                auto found = colliders.find(id);
                return found != colliders.end() ? Ref<Object>(found->second.Get()) : Ref<Object>();
            })
            .Static();
        // The scene's value does not matter here, as both cast fakes ignore that argument.
        host->fakes.Add<void(int32_t*)>("NuvroEngine.Physics::get_defaultPhysicsScene_Injected(NuvroEngine.PhysicsScene&)", [](int32_t* scene) { *scene = 1; })
            .Static();
        // The cast of all hits: each call builds a new array exactly as long as the queued hits,
        // in queued order, so any sorting seen in the results is the raycaster's work.
        host->fakes
            .Add<Object*(const int32_t*, const ::Ray*, float, int32_t, int32_t)>(
                "NuvroEngine.Physics::Internal_RaycastAll_Injected(NuvroEngine.PhysicsScene&,NuvroEngine.Ray&,System.Single,System.Int32,"
                "NuvroEngine.QueryTriggerInteraction)",
                [this](const int32_t*, const ::Ray* ray, float distance, int32_t mask, int32_t) {
                    Record(ray, distance, mask, -1);
                    Ref<HitArray> made = ScriptRuntime::NewArray<NuvroEngine::RaycastHit>(static_cast<int32_t>(hits.size()));
                    for (size_t i = 0; i < hits.size(); ++i)
                        (*made.Get())[static_cast<int32_t>(i)] = hits[i];
                    return static_cast<Object*>(made.DetachFloating());
                })
            .Static();
        // The cast into a given buffer: it writes no more than the buffer holds and leaves the
        // remaining entries alone, so leftovers of an earlier cast stay visible to a raycaster
        // that reads too far.
        host->fakes
            .Add<int32_t(const int32_t*, const ::Ray*, Object*, float, int32_t, int32_t)>(
                "NuvroEngine.PhysicsScene::Internal_RaycastNonAlloc_Injected(NuvroEngine.PhysicsScene&,NuvroEngine.Ray&,NuvroEngine.RaycastHit[],"
                "System.Single,System.Int32,NuvroEngine.QueryTriggerInteraction)",
                [this](const int32_t*, const ::Ray* ray, Object* buffer, float distance, int32_t mask, int32_t) {
                    auto* array = static_cast<HitArray*>(buffer);
                    Record(ray, distance, mask, array->Length());
                    // The address is kept so a test can tell a reused buffer from a new one.
                    buffers.push_back(buffer);
                    const int32_t count = std::min(array->Length(), static_cast<int32_t>(hits.size()));
                    for (int32_t i = 0; i < count; ++i)
                        (*array)[i] = hits[static_cast<size_t>(i)];
                    return count;
                })
            .Static();
    }
    void TearDown() override
    {
        // The query cache is reached through a shared instance, so it is reset between tests. The
        // script references are then dropped before the base fixture tears down.
        PhysicsQueryCache::ResetForTests();
        colliders.clear();
        buffers.clear();
        raycaster = nullptr;
        camera = nullptr;
        cameraObject = nullptr;
        results = nullptr;
        pointer = nullptr;
        UIEventTestFixture::TearDown();
    }

    // A hit on a new object's collider at that distance.
    Ref<GameObject> AddHit(float distance)
    {
        Ref<GameObject> hitObject = host->NewGameObject();
        Ref<NuvroEngine::Component> collider(host->AddComponent<NuvroEngine::BoxCollider>(hitObject.Get()).Get());
        // Ids count up from 100 with the collider map, so the first two are 100 and 101. Tests
        // shorten the hit list but not the map, so an id is not given out twice within a test.
        const int32_t id = static_cast<int32_t>(colliders.size()) + 100;
        colliders[id] = collider;
        NuvroEngine::RaycastHit hit{};
        hit.m_Distance = distance;
        // The point's z repeats the distance, which lets a test see that point and distance came
        // from the same record.
        hit.m_Point = Vector3{1, 2, distance};
        hit.m_Normal = Vector3{0, 0, -1};
        hit.m_Collider = id;
        hits.push_back(hit);
        return hitObject;
    }
    void Record(const ::Ray* ray, float distance, int32_t mask, int32_t bufferLength)
    {
        // Reads the engine's ray as the script's ray, which relies on the two having the same
        // layout.
        casts.push_back(Cast{*reinterpret_cast<const NuvroEngine::Ray*>(ray), distance, mask, bufferLength});
    }
    // Keeps the list's order, so comparing the distances also checks the sorting.
    std::vector<float> ResultDistances() const
    {
        std::vector<float> distances;
        for (int32_t i = 0; i < results->Count(); ++i)
            distances.push_back((*results.Get())[i].distance);
        return distances;
    }

    // The arguments of one cast as the fake received them, copied because the ray's pointer is
    // only lent for the call.
    struct Cast
    {
        NuvroEngine::Ray ray;
        float distance;
        int32_t mask;
        int32_t bufferLength;  // -1 for a cast of all hits
    };
    Ref<GameObject> cameraObject;
    Ref<NuvroEngine::Camera> camera;
    Ref<PhysicsRaycaster> raycaster;
    Ref<BaseRaycaster::ResultList> results;
    Ref<PointerEventData> pointer;
    // Holds the colliders behind the ids, which the lookup fake searches.
    std::map<int32_t, Ref<NuvroEngine::Component>> colliders;
    // What the next cast will report; tests may edit it between casts.
    std::vector<NuvroEngine::RaycastHit> hits;
    std::vector<Cast> casts;
    // Compared by address only, never read through.
    std::vector<const Object*> buffers;
};

TEST_F(PhysicsRaycasterTest, WithoutAnyCameraNothingIsCastAndTheDefaultsStand)
{
    // This object has no camera and no main camera is set yet, so both lookups come up empty.
    Ref<PhysicsRaycaster> lone = host->AddComponent<PhysicsRaycaster>(host->NewGameObject().Get());
    EXPECT_EQ(-1, lone->eventMask().mask);
    EXPECT_EQ(0, lone->maxRayIntersections());
    EXPECT_EQ(nullptr, lone->eventCamera());
    EXPECT_EQ(16777215, lone->depth());
    EXPECT_EQ(-1, lone->finalEventMask());
    // A hit is waiting, so the empty list below shows that the raycaster stopped before casting.
    AddHit(1);
    lone->Raycast(pointer, results);
    EXPECT_EQ(0, results->Count());
    EXPECT_TRUE(casts.empty());

    // The main camera stands in for a missing camera of the object.
    host->mainCamera = Ref<Object>(camera.Get());
    // Truncation goes towards zero: -2.75 gives -2, where rounding down would give -3.
    host->cameraDepths[camera.Get()] = -2.75f;
    host->cameraStates[camera.Get()].cullingMask = 0x0F0F;
    lone->set_eventMask(NuvroEngine::LayerMask{0x00FF});
    EXPECT_EQ(camera.Get(), lone->eventCamera().Get());
    EXPECT_EQ(-2, lone->depth()) << "truncated";
    // 0x0F0F and 0x00FF share only the low four bits.
    EXPECT_EQ(0x000F, lone->finalEventMask());
}

TEST_F(PhysicsRaycasterTest, TheRayRunsThroughThePointerToTheFarClipPlaneOnTheCamerasDisplayOnly)
{
    const float infinity = std::numeric_limits<float>::infinity();
    // The clip planes span 999.7 here. The slanted ray divides that by its z of 0.8, giving
    // 1249.625, and the ray along x has a z of 0, so its distance is infinite. In the rows that
    // expect no cast, the last two values are not checked.
    const struct
    {
        const char* name;
        Vector3 direction;
        int32_t pointerDisplay;
        int32_t targetDisplay;
        Vector2 position;
        bool cast;
        float distance;
        int32_t displayIndex;
    } cases[] = {
        {"along z", {0, 0, 1}, 0, 0, {500, 500}, true, 999.7f, 0},
        {"along x", {1, 0, 0}, 0, 0, {500, 500}, true, infinity, 0},
        {"slanted", {0, 0.6f, 0.8f}, 0, 0, {500, 500}, true, 999.7f / 0.8f, 0},
        {"on the camera's second display", {0, 0, 1}, 1, 1, {500, 500}, true, 999.7f, 1},
        {"on another display", {0, 0, 1}, 1, 0, {500, 500}, false, 0, 0},
        {"outside the pixel rectangle", {0, 0, 1}, 0, 0, {1200, 500}, false, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        host->cameraStates[camera.Get()].rayDirection = c.direction;
        host->cameraStates[camera.Get()].targetDisplay = c.targetDisplay;
        host->pointerDisplay = c.pointerDisplay;
        pointer->set_position(c.position);
        NuvroEngine::Ray ray{};
        // A value no row expects, so a match shows that ComputeRay wrote the index.
        int32_t displayIndex = -5;
        float distance = 0;
        ASSERT_EQ(c.cast, raycaster->ComputeRay(pointer, &ray, &displayIndex, &distance));
        if (!c.cast)
            continue;
        EXPECT_FLOAT_EQ(c.distance, distance);
        EXPECT_EQ(c.displayIndex, displayIndex);
        EXPECT_EQ((Vector3{500, 500, -10}), ray.origin());
    }
}

TEST_F(PhysicsRaycasterTest, ACastOfAllHitsGivesThemNearerFirstAfterTheListsEarlierResults)
{
    // A blank result already in the list takes index 0, so the hits have to be numbered from 1.
    results->Add(RaycastResult{});
    const Ref<GameObject> five = AddHit(5);
    const Ref<GameObject> one = AddHit(1);
    const Ref<GameObject> three = AddHit(3);
    // The masks 0x30 and 0x10 overlap in 0x10, the value the cast should receive.
    host->cameraStates[camera.Get()].cullingMask = 0x30;
    raycaster->set_eventMask(NuvroEngine::LayerMask{0x10});
    raycaster->Raycast(pointer, results);

    ASSERT_EQ(1u, casts.size());
    EXPECT_EQ(-1, casts[0].bufferLength);
    EXPECT_EQ(0x10, casts[0].mask);
    EXPECT_FLOAT_EQ(999.7f, casts[0].distance);
    ASSERT_EQ(4, results->Count());
    const GameObject* expected[] = {one.Get(), three.Get(), five.Get()};
    // Starts at 1 to skip the blank result; the hits queued as 5, 1, 3 are expected as 1, 3, 5.
    for (int32_t i = 1; i < 4; ++i)
    {
        const RaycastResult& result = (*results.Get())[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i - 1], result.m_GameObject.Get());
        EXPECT_EQ(raycaster.Get(), static_cast<PhysicsRaycaster*>(result.module.Get()));
        EXPECT_EQ(static_cast<float>(i), result.index);
        EXPECT_EQ((Vector3{1, 2, result.distance}), result.worldPosition);
        EXPECT_EQ((Vector3{0, 0, -1}), result.worldNormal);
        EXPECT_EQ((Vector2{500, 500}), result.screenPosition);
        EXPECT_EQ(0, result.depth);
        EXPECT_EQ(0, result.sortingLayer);
        EXPECT_EQ(0, result.sortingOrder);
    }
    // The blank's distance of 0 stays in front because only the hit buffer is sorted, not the
    // caller's list.
    EXPECT_EQ((std::vector<float>{0, 1, 3, 5}), ResultDistances());
}

TEST_F(PhysicsRaycasterTest, AReusedBufferSortsOnlyTheHitsOfThisCast)
{
    // Eight entries for four hits, so the buffer is not full even on the first cast.
    raycaster->set_maxRayIntersections(8);
    for (float distance : {0.5f, 0.25f, 0.75f, 0.1f})
        AddHit(distance);
    raycaster->Raycast(pointer, results);
    ASSERT_EQ(4, results->Count());
    results->Clear();

    // The next cast reports 2 hits into the same buffer, which still holds the nearer ones.
    hits = {hits[2], hits[0]};
    // The first cast left 0.1, 0.25, 0.5, 0.75 in the buffer, and this one overwrites the first
    // two entries with 0.75 and 0.5. Sorting all four would bring 0.5 to the front twice; sorting
    // the two new ones gives 0.5, 0.75.
    raycaster->Raycast(pointer, results);
    ASSERT_EQ(2u, buffers.size());
    EXPECT_EQ(buffers[0], buffers[1]) << "one buffer for casts of one size";
    EXPECT_EQ((std::vector<float>{0.5f, 0.75f}), ResultDistances());
}

TEST_F(PhysicsRaycasterTest, ABufferSizeSetAgainAfterACastOfAllMakesAFullBufferAgain)
{
    for (float distance : {4.0f, 3.0f, 2.0f, 1.0f})
        AddHit(distance);
    raycaster->set_maxRayIntersections(4);
    raycaster->Raycast(pointer, results);
    raycaster->set_maxRayIntersections(0);
    // The cast of all returns a one-entry array, which replaces the four-entry buffer.
    hits.resize(1);
    raycaster->Raycast(pointer, results);
    // The size is 4 again, as at the first cast. Had the recorded size stayed 4 through the cast
    // of all, the one-entry array would pass for the right buffer and three of the four hits would
    // be lost.
    raycaster->set_maxRayIntersections(4);
    for (float distance : {3.0f, 2.0f, 1.0f})
        AddHit(distance);
    results->Clear();
    raycaster->Raycast(pointer, results);

    ASSERT_EQ(3u, casts.size());
    // The middle -1 confirms that the second cast took the allocating path.
    EXPECT_EQ((std::vector<int32_t>{4, -1, 4}), (std::vector<int32_t>{casts[0].bufferLength, casts[1].bufferLength, casts[2].bufferLength}));
    EXPECT_EQ((std::vector<float>{1, 2, 3, 4}), ResultDistances()) << "no hit lost to the short array of the cast of all";
}

TEST_F(PhysicsRaycasterTest, NaNDistancesKeepTheSortInRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Two NaNs among three numbers exercise NaN against NaN as well as NaN against a number on
    // either side.
    for (float distance : {3.0f, nan, 1.0f, nan, 2.0f})
        AddHit(distance);
    raycaster->Raycast(pointer, results);
    const std::vector<float> distances = ResultDistances();
    ASSERT_EQ(5u, distances.size());
    // NaN compares unequal to itself, so the first two are tested by isnan and only the rest by
    // value.
    EXPECT_TRUE(std::isnan(distances[0]) && std::isnan(distances[1])) << "NaN sorts first";
    EXPECT_EQ((std::vector<float>{1, 2, 3}), (std::vector<float>(distances.begin() + 2, distances.end())));
}

TEST_F(PhysicsRaycasterTest, The2DFormWithoutA2DModuleFindsNothingAndSaysNothing)
{
    Ref<Physics2DRaycaster> flat = host->AddComponent<Physics2DRaycaster>(cameraObject.Get());
    AddHit(1);
    // Size 0 takes the path for all hits and size 4 the buffered one; each has its own check for
    // an absent query method.
    for (int32_t size : {0, 4})
    {
        flat->set_maxRayIntersections(size);
        flat->Raycast(pointer, results);
    }
    EXPECT_EQ(0, results->Count());
    // No recorded cast means the 2D form did not fall back on the 3D queries, although a 3D hit
    // was queued.
    EXPECT_TRUE(casts.empty());
    EXPECT_TRUE(host->log.empty());
}
} // namespace
