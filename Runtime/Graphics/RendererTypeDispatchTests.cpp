/*
 * Tests the renderer type dispatch from registration through full, per-type and single-renderer
 * updates to the world matrices and scene bounds they leave behind. Logging callbacks stand in for
 * a real renderer type: a begin makes job data tagged with its type, the update stores new
 * transform info for each delivered renderer, and the end deletes the data. They are plain
 * function pointers, so they reach the running test's log through a global that the fixture sets
 * before a test and clears after it. Types must be registered before renderers are made, since a
 * renderer of an unregistered type has no change system to be watched by.
 */
#include "Runtime/Graphics/RendererTypeDispatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Graphics/RenderScene/TestRendererScene.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Transform/TransformPose.h"
#include "Runtime/Transform/TransformTestSupport.h"

namespace
{
// A renderer whose type is chosen when it is made.
class DispatchTestRenderer : public Renderer
{
public:
    // The base takes its type from the static, so s_NextType must be set before the component is
    // added. The box has centre 0 and extent 1, so after a move to x the world bounds have centre
    // x and extent 1.
    DispatchTestRenderer(MemLabelId label, int creationMode) : Renderer(s_NextType, label, creationMode) { m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)); }
    static inline TypeRecord s_Type;
    static inline uint32_t s_NextType = kRendererSprite;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
};

// What the callbacks saw: the order of begin, update and end by type, and per type the
// transforms delivered.
struct DispatchLog
{
    // Guards events only; the counters are atomic and need no lock.
    std::mutex mutex;
    std::vector<std::string> events;
    // Counts transforms, not calls, and sums over the whole test. A test that loops over cases
    // therefore compares with a count taken beforehand.
    std::atomic<int> updated[kRendererTypeCount] = {};

    // Drops an event equal to the one just before it, so that a type split into several batches
    // still logs one update line. Equal events with another between them are both kept.
    void Add(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (events.empty() || events.back() != event)
            events.push_back(event);
    }
};
// Not owned: it points at the fixture's log, and the callbacks use it without a null check, so
// they may run only between SetUp and TearDown.
DispatchLog* s_DispatchLog = nullptr;

// Job data that remembers its type, behind the shared fields.
struct LoggedJobData
{
    // Must stay the first member: the callbacks get a pointer to this header and cast it back to
    // the whole record, which works only while both share one address.
    RendererJobData header;
    uint32_t type;
};

// The begin callback is not told its type, so each type gets its own instance with the number
// compiled in. The record comes from new and not from the label's memory, which is why it pairs
// with LoggedEnd and not with the default end.
template<uint32_t Type>
RendererJobData* LoggedBegin(RendererScene* context, MemLabelId)
{
    s_DispatchLog->Add("begin " + std::to_string(Type));
    LoggedJobData* data = new LoggedJobData();
    // Leaves the system bit at 0. LoggedUpdate expects a matching bit in each change mask, so the
    // real bit has to be filled in between begin and update.
    InitRendererJobData(data->header, context);
    data->type = Type;
    return &data->header;
}

// Logs the same begin event as a full update, so the log alone does not tell the two apart.
template<uint32_t Type>
RendererJobData* LoggedBeginSingle(RendererScene* context, Renderer&, MemLabelId label)
{
    return LoggedBegin<Type>(context, label);
}

// Reads the type for the log before the record is deleted; the job data is invalid afterwards.
void LoggedEnd(RendererJobData* jobData, MemLabelId)
{
    LoggedJobData* data = reinterpret_cast<LoggedJobData*>(jobData);
    s_DispatchLog->Add("end " + std::to_string(data->type));
    delete data;
}

// Moves each renderer's bounds by its transform's matrix, as a real type would.
void LoggedUpdate(RendererJobData* jobData, uint32_t, const TransformAccess* accesses, const uint64_t* masks, uint32_t count)
{
    LoggedJobData* data = reinterpret_cast<LoggedJobData*>(jobData);
    s_DispatchLog->Add("update " + std::to_string(data->type));
    // Batches of one type may run at once on several threads, so the count is added atomically.
    s_DispatchLog->updated[data->type].fetch_add(static_cast<int>(count));
    for (uint32_t i = 0; i < count; ++i)
    {
        // A transform may carry change bits of other systems too; what matters is that this type's
        // own bit is among them.
        EXPECT_NE(0u, masks[i] & data->header.systemBit);
        Transform* transform = accesses[i].hierarchy->transforms[accesses[i].index];
        Renderer* renderer = transform->GetGameObject()->QueryComponent<Renderer>();
        // The matrix is computed from the hierarchy's storage at the transform's index, so a moved
        // parent counts as well. Passing the header's bounds lets the renderer write its scene
        // bounds in the same step.
        renderer->StoreTransformInfo(TransformPose::CalculateLocalToWorld(*accesses[i].hierarchy, static_cast<int32_t>(accesses[i].index)), 0,
                                     data->header.frameIndex, data->header.bounds);
    }
}

template<uint32_t Type>
void RegisterLogged()
{
    GetRendererTypeDispatch().RegisterType(Type, 0, &LoggedUpdate, &LoggedBegin<Type>, &LoggedBeginSingle<Type>, &LoggedEnd);
}

class RendererTypeDispatchTest : public GameObjectTest, public ::testing::WithParamInterface<int>
{
protected:
    void RegisterMoreTestClasses() override
    {
        RegisterRendererClass();
        RegisterObjectClass({&DispatchTestRenderer::s_Type, Renderer::GetTypeStatic(), "DispatchTestRenderer", "", "Core", 100165,
                             sizeof(DispatchTestRenderer), &ProduceObjectOfType<DispatchTestRenderer>});
    }
    // The worker count has to be set before the job system starts. The log is in place before the
    // base set-up, so a callback can log from then on.
    void SetUp() override
    {
        SetJobWorkerCountOverride(GetParam());
        InitJobSystem();
        s_DispatchLog = &m_Log;
        GameObjectTest::SetUp();
        SetRendererScene(&m_Scene);
    }
    // The base clean-up runs first, while the types, the scene and the log still exist for
    // whatever it triggers. The job system goes after the types are unregistered, and -1 takes
    // back the worker count override last.
    void TearDown() override
    {
        GameObjectTest::TearDown();
        GetRendererTypeDispatch().UnregisterAll();
        SetRendererScene(nullptr);
        s_DispatchLog = nullptr;
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
    }
    // Sets the type before the component is constructed and moves the object only once it is
    // active. The position is local, so with a parent x is relative to it.
    DispatchTestRenderer* MakeRenderer(uint32_t type, float x = 0, Transform* parent = nullptr)
    {
        DispatchTestRenderer::s_NextType = type;
        GameObject* gameObject = MakeGameObject("Renderer", parent);
        DispatchTestRenderer* renderer = Add<DispatchTestRenderer>(gameObject);
        gameObject->Activate();
        Move(*renderer, x);
        return renderer;
    }
    static Transform& TransformOf(Renderer& renderer) { return *renderer.GetGameObject()->QueryComponent<Transform>(); }
    static void Move(Renderer& renderer, float x) { TransformOf(renderer).SetLocalPosition(Vector3f(x, 0, 0)); }
    int Updated(uint32_t type) const { return m_Log.updated[type].load(); }

    // As members these are constructed before SetUp and destroyed after TearDown, so the change
    // dispatch is there for each registration and unregistration in a test.
    ScopedTransformDispatches m_Dispatches;
    TestRendererScene m_Scene;
    DispatchLog m_Log;
};

// Runs each test twice, with the worker count overridden to 0 and to 2, so that results must not
// depend on jobs having threads of their own.
INSTANTIATE_TEST_SUITE_P(Workers, RendererTypeDispatchTest, ::testing::Values(0, 2));
} // namespace

TEST_P(RendererTypeDispatchTest, EachTypeRegistersOneChangeSystemUnderItsName)
{
    // Indexed by type number: entry 3 is the sprite renderer and entry 6 the line renderer, the
    // numbers the logged events show.
    const char* const names[kRendererTypeCount] = {
        "Unknown",       "MeshRenderer", "SkinnedMeshRenderer", "SpriteRenderer",      "TilemapRenderer", "TrailRenderer",        "LineRenderer",
        "ParticleSystemRenderer", "BillboardRenderer", "SpriteMask", "SpriteShapeRenderer", "VFXRenderer", "IntermediateRenderer",
        "QuadTreeBatchedNodeRenderer"};
    RendererTypeDispatch& dispatch = GetRendererTypeDispatch();
    TransformChangeDispatch& changes = m_Dispatches.Changes();
    for (uint32_t type = 0; type < kRendererTypeCount; ++type)
        dispatch.RegisterType(type, 0, &LoggedUpdate, &DefaultRendererJobBegin, &DefaultRendererJobBeginSingle, &DefaultRendererJobEnd);
    uint64_t systems = 0;
    for (uint32_t type = 0; type < kRendererTypeCount; ++type)
    {
        const RendererTypeDispatch::Entry& entry = dispatch.GetEntry(type);
        // Stops the test at once, because shifting by a handle of -1 below would be undefined.
        ASSERT_NE(-1, entry.system) << type;
        EXPECT_STREQ(names[type], changes.GetSystemName(entry.system));
        // With no extra bits the interest mask is the one bit of the system: handle 5 would give
        // 32.
        EXPECT_EQ(uint64_t(1) << entry.system, entry.interestMask);
        systems |= entry.interestMask;
    }
    // Every renderer system listens to user changes, so a renderer's own change reaches all.
    EXPECT_EQ(systems, dispatch.GetTransformChangeMask() & systems);
    // Called here so the freed systems can be checked; TearDown calls it again on entries already
    // cleared.
    dispatch.UnregisterAll();
    EXPECT_EQ(0u, changes.GetAllocatedSystems() & systems);
    EXPECT_EQ(0u, dispatch.GetTransformChangeMask() & systems);
}

TEST_P(RendererTypeDispatchTest, AFullUpdateRunsAllBeginsThenAllUpdatesThenAllEndsAndSkipsUnregisteredTypes)
{
    RegisterLogged<kRendererSprite>();
    RegisterLogged<kRendererLine>();
    MakeRenderer(kRendererSprite, 1);
    MakeRenderer(kRendererLine, 2);
    MakeRenderer(kRendererTrail, 3); // its type never registered
    // Removes anything logged while the renderers were made, so the comparison covers the one full
    // update alone.
    m_Log.events.clear();

    GetRendererTypeDispatch().UpdateAll(&m_Scene);
    // Both begins come before the first update and both ends after the last. Type 5 appears
    // nowhere, though its renderer moved too.
    const std::vector<std::string> expected = {"begin 3", "begin 6", "update 3", "update 6", "end 3", "end 6"};
    EXPECT_EQ(expected, m_Log.events);
    EXPECT_EQ(1, Updated(kRendererSprite));
    EXPECT_EQ(1, Updated(kRendererLine));
    EXPECT_EQ(0, Updated(kRendererTrail));

    // Nothing moved since: begins and ends run, no update.
    m_Log.events.clear();
    GetRendererTypeDispatch().UpdateAll(&m_Scene);
    EXPECT_EQ((std::vector<std::string>{"begin 3", "begin 6", "end 3", "end 6"}), m_Log.events);
    EXPECT_EQ(1, Updated(kRendererSprite));
}

// With at most 32 transforms a batch, 300 renderers need at least 10 batches, so this covers the
// split into batches as well as the result.
TEST_P(RendererTypeDispatchTest, ManyMovedRenderersAreEachUpdatedOnceAndTheirSceneBoundsWritten)
{
    RegisterLogged<kRendererSprite>();
    std::vector<DispatchTestRenderer*> renderers;
    for (int i = 0; i < 300; ++i)
        renderers.push_back(MakeRenderer(kRendererSprite, float(i)));
    GetRendererTypeDispatch().UpdateAll(&m_Scene);
    EXPECT_EQ(300, Updated(kRendererSprite));
    for (int i = 0; i < 300; ++i)
    {
        const AABB& bounds = m_Scene.GetWorldBounds(renderers[i]->GetSceneHandle());
        EXPECT_FLOAT_EQ(float(i), bounds.m_Center.x) << i;
        EXPECT_FLOAT_EQ(1.0f, bounds.m_Extent.y) << i;
    }
    // Moving a third of them again delivers just those.
    for (int i = 0; i < 300; i += 3)
        Move(*renderers[i], float(i) + 0.5f);
    GetRendererTypeDispatch().UpdateType(&m_Scene, kRendererSprite);
    // The indices 0, 3, 6 up to 297 make 100 moves, so the running count goes from 300 to 400. An
    // update of the unmoved ones would push it higher.
    EXPECT_EQ(400, Updated(kRendererSprite));
    EXPECT_FLOAT_EQ(3.5f, m_Scene.GetWorldBounds(renderers[3]->GetSceneHandle()).m_Center.x);
}

TEST_P(RendererTypeDispatchTest, ReadingTheBoundsOfAMovedRendererUpdatesItOnceAFrame)
{
    RegisterLogged<kRendererSprite>();
    DispatchTestRenderer* renderer = MakeRenderer(kRendererSprite, 4);
    // The read itself triggers the update; no full update has run yet in this test.
    EXPECT_FLOAT_EQ(4.0f, renderer->GetWorldAABB().m_Center.x);
    EXPECT_EQ(1, Updated(kRendererSprite));
    EXPECT_FLOAT_EQ(4.0f, renderer->GetWorldAABB().m_Center.x);
    EXPECT_FLOAT_EQ(4.0f, renderer->GetWorldMatrix().GetPosition().x);
    // The second bounds read and the matrix read both use what the first read stored, so the count
    // stays at 1.
    EXPECT_EQ(1, Updated(kRendererSprite));
    // The renderer's bits were taken: a full update finds nothing for it.
    GetRendererTypeDispatch().UpdateAll(&m_Scene);
    EXPECT_EQ(1, Updated(kRendererSprite));

    // A renderer of a type that never registered is left alone.
    DispatchTestRenderer* other = MakeRenderer(kRendererTilemap, 9);
    // The transform is at 9 but no callback exists to carry that over, so the bounds keep their
    // centre at 0.
    EXPECT_FLOAT_EQ(0.0f, other->GetWorldAABB().m_Center.x);
    EXPECT_EQ(0, Updated(kRendererTilemap));
}

// A renderer's interest is set on its node by the renderer, not tied to its type: it
// survives the tree's storage being cleared and built again, as a merge at load does.
TEST_P(RendererTypeDispatchTest, ARendererWhoseTreeIsBuiltAgainIsStillUpdatedWhenItMoves)
{
    // Both ways of moving end at world x 5: the renderer's own position set to 5, or the root
    // moved to 4 with the child still at local 1.
    RegisterLogged<kRendererSprite>();
    struct Case
    {
        const char* name;
        bool onChild;
        bool rootMoved;
    };
    const Case cases[] = {
        {"a renderer on a root, moved", false, false},
        {"a renderer on a child, moved", true, false},
        {"a renderer on a child, its root moved", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject* rootObject = c.onChild ? MakeGameObject("Root") : nullptr;
        if (rootObject != nullptr)
            rootObject->Activate();
        Transform* parent = rootObject != nullptr ? rootObject->QueryComponent<Transform>() : nullptr;
        DispatchTestRenderer* renderer = MakeRenderer(kRendererSprite, 1, parent);
        Transform& own = TransformOf(*renderer);
        Transform* root = parent != nullptr ? parent : &own;
        GetRendererTypeDispatch().UpdateAll(&m_Scene);
        // The counter carries over from the earlier cases, so each case checks its growth by one.
        const int updated = Updated(kRendererSprite);

        // The interest bits live in the hierarchy's storage, so clearing it drops them; the
        // rebuilt node has to get them again from the renderer.
        root->ClearHierarchy();
        root->RebuildHierarchy();
        (c.rootMoved ? *root : own).SetLocalPosition(Vector3f(c.rootMoved ? 4.0f : 5.0f, 0, 0));
        // The frame's update reaches only watched renderers, and writes the scene's bounds;
        // a watched renderer's reads then find nothing left to do.
        GetRendererTypeDispatch().UpdateAll(&m_Scene);
        EXPECT_EQ(updated + 1, Updated(kRendererSprite));
        EXPECT_FLOAT_EQ(5.0f, m_Scene.GetWorldBounds(renderer->GetSceneHandle()).m_Center.x);
        EXPECT_FLOAT_EQ(5.0f, renderer->GetWorldMatrix().GetPosition().x);
        // Checked after the matrix read: had the renderer still been dirty, that read would have
        // raised the count once more.
        EXPECT_EQ(updated + 1, Updated(kRendererSprite));
    }
}

// A renderer disabled while its tree has no storage is not watched on the node the next
// storage gives its transform, and a move then reaches no update of it.
TEST_P(RendererTypeDispatchTest, ARendererDisabledWhileItsTreeHasNoStorageIsNotWatchedOnceTheTreeIsBuilt)
{
    // The order matters: the renderer is disabled between the clear and the rebuild, when there is
    // no node whose interest bit could be cleared.
    RegisterLogged<kRendererSprite>();
    struct Case
    {
        const char* name;
        bool onChild;
    };
    const Case cases[] = {
        {"a renderer on a root", false},
        {"a renderer on a child", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject* rootObject = c.onChild ? MakeGameObject("Root") : nullptr;
        if (rootObject != nullptr)
            rootObject->Activate();
        Transform* parent = rootObject != nullptr ? rootObject->QueryComponent<Transform>() : nullptr;
        DispatchTestRenderer* renderer = MakeRenderer(kRendererSprite, 1, parent);
        Transform& own = TransformOf(*renderer);
        Transform* root = parent != nullptr ? parent : &own;
        GetRendererTypeDispatch().UpdateAll(&m_Scene);
        const int updated = Updated(kRendererSprite);

        root->ClearHierarchy();
        renderer->SetEnabled(false);
        root->RebuildHierarchy();
        // Taken after the rebuild, since access obtained earlier would refer to the storage that
        // was cleared.
        const TransformAccess access = own.GetTransformAccess();
        // Checks the bits directly, so a leftover interest shows here even before the move below.
        EXPECT_EQ(0u, access.hierarchy->interested[access.index] & GetRendererTypeDispatch().GetTransformChangeMask());
        own.SetLocalPosition(Vector3f(5, 0, 0));
        GetRendererTypeDispatch().UpdateAll(&m_Scene);
        EXPECT_EQ(updated, Updated(kRendererSprite));
    }
}

// Covers both directions: a watched transform is delivered without having moved, and an unwatched
// one is not delivered even when marked and moved.
TEST_P(RendererTypeDispatchTest, MarkChangedReachesOnlySystemsTheTransformIsInterestingTo)
{
    RegisterLogged<kRendererSprite>();
    DispatchTestRenderer* renderer = MakeRenderer(kRendererSprite, 1);
    GetRendererTypeDispatch().UpdateAll(&m_Scene);
    ASSERT_EQ(1, Updated(kRendererSprite));

    // A local bounds change of a renderer in the scene is delivered at the next update.
    renderer->MarkTransformDirty();
    GetRendererTypeDispatch().UpdateAll(&m_Scene);
    EXPECT_EQ(2, Updated(kRendererSprite));

    // Out of the scene its transform is no longer watched: no bits, no delivery.
    renderer->SetEnabled(false);
    const TransformAccess access = TransformOf(*renderer).GetTransformAccess();
    GetRendererTypeDispatch().MarkChanged(*renderer);
    // The changed bits are masked with the renderer systems' bits, as other systems may have bits
    // of their own on the same node.
    EXPECT_EQ(0u, access.hierarchy->changed[access.index] & GetRendererTypeDispatch().GetTransformChangeMask());
    Move(*renderer, 5);
    GetRendererTypeDispatch().UpdateAll(&m_Scene);
    EXPECT_EQ(2, Updated(kRendererSprite));
}

// Calls the default callbacks directly, without a registered type. The end gets the same label as
// the begin, because the memory is freed under the label it came from.
TEST_P(RendererTypeDispatchTest, DefaultJobDataStartsWithTheScenesBoundsAndUnsetFrameAndBit)
{
    RendererJobData* data = DefaultRendererJobBegin(&m_Scene, kMemTempAlloc);
    EXPECT_EQ(m_Scene.GetWorldBoundsArray(), data->bounds);
    EXPECT_EQ(-1, data->frameIndex);
    EXPECT_EQ(0u, data->systemBit);
    DefaultRendererJobEnd(data, kMemTempAlloc);
}

// Follows x through two frames: the first update at 2 gives previous 2; a move to 3 in the same
// frame leaves previous at 2; after AdvanceFrame a move to 4 gives previous 3 and current 4.
TEST_P(RendererTypeDispatchTest, TheFirstUpdateInTheSceneStartsThePreviousMatrixAtTheNewOne)
{
    RegisterLogged<kRendererSprite>();
    // Read at the start and compared relatively, because the dispatch is process-wide and earlier
    // tests may have advanced its frame index.
    const int32_t frame = GetRendererTypeDispatch().GetFrameIndex();
    DispatchTestRenderer* renderer = MakeRenderer(kRendererSprite, 2);
    GetRendererTypeDispatch().UpdateAll(&m_Scene);
    EXPECT_FLOAT_EQ(2.0f, renderer->GetPreviousWorldMatrix().GetPosition().x);
    EXPECT_EQ(frame, renderer->GetTransformInfoFrame());
    // In the same frame the previous matrix stays; in the next it takes the last one.
    Move(*renderer, 3);
    GetRendererTypeDispatch().UpdateAll(&m_Scene);
    EXPECT_FLOAT_EQ(2.0f, renderer->GetPreviousWorldMatrix().GetPosition().x);
    GetRendererTypeDispatch().AdvanceFrame();
    Move(*renderer, 4);
    GetRendererTypeDispatch().UpdateAll(&m_Scene);
    EXPECT_FLOAT_EQ(3.0f, renderer->GetPreviousWorldMatrix().GetPosition().x);
    EXPECT_FLOAT_EQ(4.0f, renderer->GetWorldMatrix().GetPosition().x);
    EXPECT_EQ(frame + 1, renderer->GetTransformInfoFrame());
}
