/*
 * Flattens the bones of registered skinned mesh renderers into compact prepared hierarchies, and
 * computes render matrices, bounds and skin matrices from them. The begin step marks the renderers
 * due this frame and prepares the dirty ones; the update step then handles renderers whose
 * transform changed, deferring those without prepared data. The end step runs FinishUpdate, which
 * computes the deferred ones on the calling thread and sweeps up pending renderers that no batch
 * reached. A renderer's index addresses the same entry in a group of parallel arrays.
 * Hierarchy-change callbacks throw prepared data away and set the dirty flag, and the renderer
 * takes the slower path until it is prepared again.
 */
#include "Runtime/Graphics/Mesh/SkinnedMeshRendererManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/RendererTypeDispatch.h"
#include "Runtime/Interfaces/SkinnedMeshAnimation.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/VertexTransformKernels.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformPose.h"

namespace
{
// Set by Create before it registers callbacks and cleared by Destroy after it unregisters them, so
// the callbacks fetch it through the getter and test it for null.
SkinnedMeshRendererManager* s_SkinnedMeshRendererManager = nullptr;

constexpr const char* kRendererSystemName = "SkinnedMeshRendererManager::kHierarchySystemInvalidationRenderer";
constexpr const char* kRootSystemName = "SkinnedMeshRendererManager::kHierarchySystemInvalidationRoot";

// Leads from a changed transform back to its renderer. The result is null for an empty slot, a
// transform without game object or a game object without this component.
SkinnedMeshRenderer* SkinnedRendererOf(const Transform* transform)
{
    const GameObject* gameObject = transform != nullptr ? transform->GetGameObject() : nullptr;
    return gameObject != nullptr ? gameObject->QueryComponent<SkinnedMeshRenderer>() : nullptr;
}

// The transform of the game object a prepared hierarchy is keyed by; null once it is gone.
Transform* KeyTransformOf(int32_t key)
{
    // Key 0 is what BuildTransformPath stores when it found no common ancestor with a game object,
    // so it resolves to nothing.
    Object* object = key != 0 ? Object::IDToPointer(key) : nullptr;
    GameObject* gameObject = object != nullptr && object->Is<GameObject>() ? static_cast<GameObject*>(object) : nullptr;
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}

// A null transform counts as outside the hierarchy. BuildAnimatorPath relies on this to reject an
// animator whose transform was not found.
bool InSameHierarchy(const Transform* a, const TransformHierarchy* hierarchy)
{
    return a != nullptr && a->GetHierarchyUnsynced() == hierarchy;
}

// The slot must be a real storage index. Node 0 of a prepared hierarchy carries -1 instead, which
// is why ComputePreparedNodeMatrices starts at node 1.
Matrix4x4f LocalTRSMatrix(const TransformHierarchy& hierarchy, int32_t slot)
{
    const TransformTRS& trs = hierarchy.localTRS[slot];
    Matrix4x4f m;
    m.SetTRS(Vector3f(trs.position[0], trs.position[1], trs.position[2]),
             Quaternionf(trs.rotation[0], trs.rotation[1], trs.rotation[2], trs.rotation[3]), Vector3f(trs.scale[0], trs.scale[1], trs.scale[2]));
    return m;
}

// The world rotation of a slot: the local rotations composed from the top of the storage down.
Quaternionf WorldRotationOf(const TransformHierarchy& hierarchy, int32_t slot)
{
    Quaternionf rotation(0, 0, 0, 1);
    // Every ancestor is multiplied on the left: for a slot C under B under A, the result is A * B
    // * C.
    for (int32_t s = slot; s != -1; s = hierarchy.parentIndex[s])
    {
        const float* q = hierarchy.localTRS[s].rotation;
        rotation = Quaternionf(q[0], q[1], q[2], q[3]) * rotation;
    }
    return TransformPose::NormalizeSafe(rotation);
}

// Everything a renderer update of type 2 keeps between its begin, jobs and end.
struct SkinnedRendererJobData
{
    // Must stay the first member: the dispatch is handed the header's address, and the update and
    // end steps cast that address back to this struct.
    RendererJobData header;
    // Hands out slots in `deferred`. It counts on past the capacity, so EndSkinnedRendererJob
    // clamps it before use.
    std::atomic<uint32_t> deferredCount{0};
    uint32_t capacity = 0;
    dynamic_array<SkinnedMeshRenderer*> deferred{kMemTempJobAlloc};
    // One bit set over renderer indices per possible batch of changed transforms; empty
    // when nothing was pending.
    std::vector<std::vector<uint32_t>> batchSets;
};

// `room` is the number of renderers the update step may defer. The returned data is deleted by
// EndSkinnedRendererJob.
RendererJobData* BeginSkinnedJob(SkinnedMeshRendererManager& manager, RendererScene* context, uint32_t room, bool withBatchSets)
{
    SkinnedRendererJobData* data = new SkinnedRendererJobData();
    InitRendererJobData(data->header, context);
    data->capacity = room;
    data->deferred.resize_uninitialized(room);
    // Indices take one bit each, rounded up to whole words, and one further word flags the set as
    // used. With 70 indices that is (70 + 31) / 32 + 1 = 4 words: three of bits and the flag.
    if (withBatchSets)
        data->batchSets.assign(SkinnedMeshRendererManager::kMaxBatches, std::vector<uint32_t>((manager.GetIndexCount() + 31) / 32 + 1, 0u));
    return &data->header;
}

RendererJobData* BeginSkinnedRendererJob(RendererScene* context, MemLabelId)
{
    SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager();
    if (manager == nullptr)
        return nullptr;
    // The engine's frame reaches the type's update through culling, which need not run the
    // frame callbacks: the pre-step also runs here, once per renderer frame.
    manager->PreStep(GetRendererTypeDispatch().GetFrameIndex());
    // Comes before the room is computed: preparing clears dirty flags, so CountDirty then counts
    // just the renderers that could not be prepared.
    manager->PrepareDirtyRenderers();
    // One slot per index, plus one per renderer still dirty. Batch sets are made only when
    // something is pending, since FinishUpdate uses them to find the pending renderers that no
    // batch updated.
    return BeginSkinnedJob(*manager, context, manager->CountDirty() + manager->GetIndexCount(), manager->CountPending() != 0);
}

// Updates one renderer outside the full pass. Without batch sets FinishUpdate stops after the
// deferred renderer, so the pending flags stay as they are for the next full update.
RendererJobData* BeginSkinnedRendererJobSingle(RendererScene* context, Renderer& renderer, MemLabelId)
{
    SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager();
    if (manager == nullptr)
        return nullptr;
    const int32_t index = static_cast<SkinnedMeshRenderer&>(renderer).GetManagerIndex();
    if (index != -1 && manager->IsDirty(index))
        manager->PrepareRenderer(index);
    return BeginSkinnedJob(*manager, context, 1, false);
}

// Handles one batch of changed transforms. It reads the manager's tables without changing them and
// records its work in the job data, which FinishUpdate evaluates later.
void UpdateSkinnedRenderers(RendererJobData* jobData, uint32_t batchIndex, const TransformAccess* accesses, const uint64_t*, uint32_t count)
{
    SkinnedRendererJobData& data = *reinterpret_cast<SkinnedRendererJobData*>(jobData);
    SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager();
    if (manager == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        SkinnedMeshRenderer* renderer = SkinnedRendererOf(accesses[i].hierarchy->transforms[accesses[i].index]);
        if (renderer == nullptr)
            continue;
        const int32_t index = renderer->GetManagerIndex();
        const PreparedSkinHierarchy* prepared = index != -1 ? manager->GetPrepared(index) : nullptr;
        // Without an index, or without up-to-date prepared data, the renderer cannot be computed
        // here and is left to FinishUpdate.
        if (index == -1 || manager->IsDirty(index) || prepared == nullptr)
        {
            // Relaxed order is enough for the counter itself, since the addition only has to give
            // each deferring caller a slot number of its own.
            const uint32_t slot = data.deferredCount.fetch_add(1, std::memory_order_relaxed);
            AssertMsg(slot < data.capacity, "More deferred skinned renderers than room for them");
            if (slot < data.capacity)
                data.deferred[slot] = renderer;
            continue;
        }
        ComputePreparedTransformInfo(*renderer, *prepared, data.header.frameIndex, data.header.bounds);
        if (!data.batchSets.empty())
        {
            std::vector<uint32_t>& set = data.batchSets[batchIndex % SkinnedMeshRendererManager::kMaxBatches];
            // Index 70 sets bit 6 of word 2. FinishUpdate reads the bit back with the same
            // division and remainder.
            set[size_t(index) / 32] |= 1u << (uint32_t(index) % 32);
            set.back() = 1; // used
        }
    }
}

// Ends the update and owns the job data from here on. The data is deleted even when the manager is
// gone, in which case the deferred renderers are not updated.
void EndSkinnedRendererJob(RendererJobData* jobData, MemLabelId)
{
    SkinnedRendererJobData* data = reinterpret_cast<SkinnedRendererJobData*>(jobData);
    if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager())
    {
        const uint32_t deferred = std::min(data->deferredCount.load(std::memory_order_relaxed), data->capacity);
        manager->FinishUpdate(data->deferred.data(), deferred, data->batchSets, data->header.frameIndex, data->header.bounds);
    }
    delete data;
}

// BeginSkinnedRendererJob calls PreStep as well; the second call with the same frame index does
// nothing.
void SkinnedRendererPreStep(RendererScene*, int32_t frameIndex)
{
    if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager())
        manager->PreStep(frameIndex);
}

// A leftover renderer with its prepared hierarchy; sorted by the hierarchy's storage.
struct SkinnedLeftover
{
    // The hierarchy's address as a number. Its order has no meaning beyond placing renderers of
    // one hierarchy next to each other after sorting.
    uintptr_t key;
    SkinnedMeshRenderer* renderer;
    const PreparedSkinHierarchy* prepared;
};

// One batch of leftover renderers, whose hierarchies no other batch reads, run by one job.
struct SkinnedBatchJob
{
    // Points into the leftover array of FinishUpdate, which therefore has to outlive the job.
    const SkinnedLeftover* leftovers;
    uint32_t count;
    int32_t frameIndex;
    AABB* bounds;
};

void RunSkinnedBatchJob(void* userData)
{
    const SkinnedBatchJob& job = *static_cast<const SkinnedBatchJob*>(userData);
    for (uint32_t i = 0; i < job.count; ++i)
        ComputePreparedTransformInfo(*job.leftovers[i].renderer, *job.leftovers[i].prepared, job.frameIndex, job.bounds);
}
} // namespace

SkinnedMeshRendererManager* GetSkinnedMeshRendererManager()
{
    return s_SkinnedMeshRendererManager;
}

SkinnedMeshRendererManager::SkinnedMeshRendererManager()
{
    // -1 marks an empty bucket, because 0 is a valid renderer index.
    std::fill(std::begin(m_Buckets), std::end(m_Buckets), -1);
}

SkinnedMeshRendererManager::~SkinnedMeshRendererManager()
{
    // A prepared hierarchy is one block with its arrays inside, so a single free releases it
    // completely.
    for (PreparedSkinHierarchy*& prepared : m_Prepared)
    {
        if (prepared != nullptr)
            FreeLabeled(prepared, kMemDefault);
        prepared = nullptr;
    }
    // The renderers outlive the manager. Resetting their index lets them register with a later
    // one, since Register returns early for a renderer that still has an index.
    for (SkinnedMeshRenderer* renderer : m_Renderers)
        if (renderer != nullptr)
            renderer->SetManagerIndex(-1);
}

// A second call changes nothing. The instance is stored before the callbacks are registered
// because they look it up through the getter.
void SkinnedMeshRendererManager::Create()
{
    if (s_SkinnedMeshRendererManager != nullptr)
        return;
    s_SkinnedMeshRendererManager = new SkinnedMeshRendererManager();
    RendererTypeDispatch& dispatch = GetRendererTypeDispatch();
    dispatch.RegisterType(kRendererSkinnedMesh, 0, &UpdateSkinnedRenderers, &BeginSkinnedRendererJob, &BeginSkinnedRendererJobSingle,
                          &EndSkinnedRendererJob);
    dispatch.SetFrameCallback(kRendererSkinnedMesh, &SkinnedRendererPreStep);
    if (TransformHierarchyChangeDispatch* hierarchies = GetTransformHierarchyChangeDispatch())
    {
        // The renderer system follows the renderers' own transforms, and the root system follows
        // the key transforms. The latter also reacts to parent, child and destruction changes,
        // since these can alter the chain of ancestors that a prepared hierarchy has recorded.
        s_SkinnedMeshRendererManager->m_RendererSystem = hierarchies->RegisterSystem(kRendererSystemName, kHierarchyChangeStorage, &OnRendererHierarchyChanged);
        s_SkinnedMeshRendererManager->m_RootSystem = hierarchies->RegisterSystem(
            kRootSystemName, kHierarchyChangeStorage | kHierarchyChangeChildren | kHierarchyChangeParent | kHierarchyChangeDestroyed,
            &OnRootHierarchyChanged);
    }
}

// Callbacks are unregistered first, then the pointer is cleared and the manager deleted, so that
// no registered callback is left pointing at a manager being destroyed.
void SkinnedMeshRendererManager::Destroy()
{
    SkinnedMeshRendererManager* manager = s_SkinnedMeshRendererManager;
    if (manager == nullptr)
        return;
    RendererTypeDispatch& dispatch = GetRendererTypeDispatch();
    dispatch.SetFrameCallback(kRendererSkinnedMesh, nullptr);
    dispatch.UnregisterType(kRendererSkinnedMesh);
    if (TransformHierarchyChangeDispatch* hierarchies = GetTransformHierarchyChangeDispatch())
    {
        if (manager->m_RendererSystem != -1)
            hierarchies->UnregisterSystem(manager->m_RendererSystem);
        if (manager->m_RootSystem != -1)
            hierarchies->UnregisterSystem(manager->m_RootSystem);
    }
    s_SkinnedMeshRendererManager = nullptr;
    delete manager;
}

// Takes the most recently freed index, else appends one entry to every parallel array. The arrays
// have to grow together, as an index is used in them without a size check.
int32_t SkinnedMeshRendererManager::AllocateIndex()
{
    if (!m_FreeIndices.empty())
    {
        const int32_t index = m_FreeIndices.back();
        m_FreeIndices.pop_back();
        return index;
    }
    m_Renderers.push_back(nullptr);
    m_Prepared.push_back(nullptr);
    m_NextInBucket.push_back(-1);
    for (std::vector<uint8_t>* bits : {&m_Dirty, &m_Visible, &m_UpdateWhenOffscreen, &m_NeedsUpdate, &m_PendingUpdate})
        bits->push_back(0);
    return int32_t(m_Renderers.size() - 1);
}

// Clears the entry but frees no prepared hierarchy and unlinks nothing from the buckets.
// RemovePrepared has to run before it, as Unregister does.
void SkinnedMeshRendererManager::FreeIndex(int32_t index)
{
    const size_t i = size_t(index);
    m_Renderers[i] = nullptr;
    m_Prepared[i] = nullptr;
    m_NextInBucket[i] = -1;
    for (std::vector<uint8_t>* bits : {&m_Dirty, &m_Visible, &m_UpdateWhenOffscreen, &m_NeedsUpdate, &m_PendingUpdate})
        (*bits)[i] = 0;
    m_FreeIndices.push_back(index);
}

// A renderer that already has an index is left alone. A new one starts dirty, so the next
// PrepareDirtyRenderers tries to build its hierarchy.
void SkinnedMeshRendererManager::Register(SkinnedMeshRenderer& renderer)
{
    if (renderer.GetManagerIndex() != -1)
        return;
    const int32_t index = AllocateIndex();
    m_Renderers[size_t(index)] = &renderer;
    m_Dirty[size_t(index)] = 1;
    renderer.SetManagerIndex(index);
    m_UpdateWhenOffscreen[size_t(index)] = renderer.GetUpdateWhenOffscreen() ? 1 : 0;
    m_Visible[size_t(index)] = renderer.IsVisible() ? 1 : 0;
    // Comes last because it reads the renderer pointer and both flags stored above.
    RecomputeNeedsUpdate(index);
}

void SkinnedMeshRendererManager::Unregister(SkinnedMeshRenderer& renderer)
{
    const int32_t index = renderer.GetManagerIndex();
    if (index == -1)
        return;
    // Must precede FreeIndex: it still needs the renderer pointer to withdraw the interest in its
    // transform, and the bucket link to leave the chain.
    RemovePrepared(index);
    FreeIndex(index);
    renderer.SetManagerIndex(-1);
}

// Call this when something copied into the prepared hierarchy has changed. The old copy is dropped
// at once, so nothing is computed from it before the next preparation.
void SkinnedMeshRendererManager::MarkDirty(SkinnedMeshRenderer& renderer)
{
    const int32_t index = renderer.GetManagerIndex();
    if (index == -1)
        return;
    m_Dirty[size_t(index)] = 1;
    RemovePrepared(index);
}

void SkinnedMeshRendererManager::OnRendererLoaded(SkinnedMeshRenderer& renderer)
{
    const int32_t index = renderer.GetManagerIndex();
    if (index == -1)
        return;
    MarkDirty(renderer);
    // Loading may have replaced the off-screen setting and the root bone. This call rereads the
    // first and recomputes the needs-update flag, which depends on both.
    SetUpdateWhenOffscreen(renderer);
}

void SkinnedMeshRendererManager::SetVisible(SkinnedMeshRenderer& renderer, bool visible)
{
    const int32_t index = renderer.GetManagerIndex();
    if (index == -1)
        return;
    m_Visible[size_t(index)] = visible ? 1 : 0;
    RecomputeNeedsUpdate(index);
}

void SkinnedMeshRendererManager::SetUpdateWhenOffscreen(SkinnedMeshRenderer& renderer)
{
    const int32_t index = renderer.GetManagerIndex();
    if (index == -1)
        return;
    m_UpdateWhenOffscreen[size_t(index)] = renderer.GetUpdateWhenOffscreen() ? 1 : 0;
    RecomputeNeedsUpdate(index);
}

// Patches the copy in the prepared hierarchy, which avoids a rebuild. A dirty or unprepared
// renderer needs no patch, because the next build copies the renderer's stored bounds.
void SkinnedMeshRendererManager::SetLocalAABB(SkinnedMeshRenderer& renderer, const AABB& bounds)
{
    const int32_t index = renderer.GetManagerIndex();
    if (index == -1 || m_Dirty[size_t(index)] != 0 || m_Prepared[size_t(index)] == nullptr)
        return;
    m_Prepared[size_t(index)]->localAABB = bounds;
}

// Decides whether the renderer is computed each frame even when its own transform did not change.
// An assigned root bone is reason enough, since it can move by itself; the instance ID is tested,
// so a root bone that is not loaded counts too.
void SkinnedMeshRendererManager::RecomputeNeedsUpdate(int32_t index)
{
    const SkinnedMeshRenderer* renderer = m_Renderers[size_t(index)];
    const bool rooted = renderer != nullptr && renderer->GetRootBone().GetInstanceID() != 0;
    // The condition is the whole chain of ORs: a renderer that is hidden and not updated off
    // screen, but has a root bone, still gets 1.
    m_NeedsUpdate[size_t(index)] = rooted || m_Visible[size_t(index)] != 0 || m_UpdateWhenOffscreen[size_t(index)] != 0 ? 1 : 0;
}

uint32_t SkinnedMeshRendererManager::CountPending() const
{
    // The flags hold just 0 or 1, as PreStep ORs values of that kind together, so counting exact
    // ones counts every pending renderer.
    return uint32_t(std::count(m_PendingUpdate.begin(), m_PendingUpdate.end(), uint8_t(1)));
}

uint32_t SkinnedMeshRendererManager::CountDirty() const
{
    uint32_t dirty = 0;
    for (size_t i = 0; i < m_Renderers.size(); ++i)
        dirty += m_Renderers[i] != nullptr && m_Dirty[i] != 0 ? 1 : 0;
    return dirty;
}

uint32_t SkinnedMeshRendererManager::BucketOf(int32_t key)
{
    // Robert Jenkins' 32-bit integer hash; the low bits pick the bucket.
    uint32_t a = uint32_t(key);
    a = (a + 0x7ed55d16) + (a << 12);
    a = (a ^ 0xc761c23c) ^ (a >> 19);
    a = (a + 0x165667b1) + (a << 5);
    a = (a + 0xd3a2646c) ^ (a << 9);
    a = (a + 0xfd7046c5) + (a << 3);
    a = (a ^ 0xb55a4f09) ^ (a >> 16);
    // The mask keeps the result below kBucketCount and reaches every bucket only while that count
    // is a power of two.
    return a & (kBucketCount - 1);
}

// Undoes InsertPrepared: leaves the bucket chain, withdraws the interest in the transforms and
// frees the block. It does not set the dirty flag, which is up to the caller.
void SkinnedMeshRendererManager::RemovePrepared(int32_t index)
{
    PreparedSkinHierarchy* prepared = m_Prepared[size_t(index)];
    if (prepared == nullptr)
        return;
    const uint32_t bucket = BucketOf(prepared->key);
    // `link` points at the integer that holds the current index, be it the bucket head or another
    // entry's next field. Unlinking is then the same single store in both cases.
    int32_t* link = &m_Buckets[bucket];
    while (*link != -1 && *link != index)
        link = &m_NextInBucket[size_t(*link)];
    if (*link == index)
        *link = m_NextInBucket[size_t(index)];
    m_NextInBucket[size_t(index)] = -1;
    // Several renderers can share one key transform, so its interest is withdrawn only with the
    // last of them. The scan runs after unlinking so that this entry does not find itself, and it
    // compares keys because different keys can fall into one bucket.
    bool keyShared = false;
    for (int32_t other = m_Buckets[bucket]; other != -1; other = m_NextInBucket[size_t(other)])
        keyShared = keyShared || (m_Prepared[size_t(other)] != nullptr && m_Prepared[size_t(other)]->key == prepared->key);
    TransformHierarchyChangeDispatch* hierarchies = GetTransformHierarchyChangeDispatch();
    if (hierarchies != nullptr && !keyShared && m_RootSystem != -1)
        if (Transform* keyTransform = KeyTransformOf(prepared->key))
            if (keyTransform->GetHierarchyUnsynced() != nullptr)
                    hierarchies->SetSystemInterested(*keyTransform->GetHierarchyUnsynced(), keyTransform->GetTransformAccessUnsynced().index, m_RootSystem,
                                                     false);
    // A renderer's own transform is not shared through the key, so this interest ends without
    // looking at the other entries.
    if (hierarchies != nullptr && m_RendererSystem != -1)
        if (const Transform* own = m_Renderers[size_t(index)] != nullptr ? m_Renderers[size_t(index)]->GetRendererTransform() : nullptr)
            if (own->GetHierarchyUnsynced() != nullptr)
                hierarchies->SetSystemInterested(*own->GetHierarchyUnsynced(), own->GetTransformAccessUnsynced().index, m_RendererSystem, false);
    FreeLabeled(prepared, kMemDefault);
    m_Prepared[size_t(index)] = nullptr;
}

// The index must not be in a bucket chain yet; PrepareRenderer calls RemovePrepared first for that
// reason. The manager takes ownership of the block.
void SkinnedMeshRendererManager::InsertPrepared(int32_t index, PreparedSkinHierarchy* prepared)
{
    m_Prepared[size_t(index)] = prepared;
    const uint32_t bucket = BucketOf(prepared->key);
    bool keyKnown = false;
    // Runs before the entry is linked, so `keyKnown` speaks of other renderers. Interest in the
    // key transform is registered just for the first one.
    for (int32_t other = m_Buckets[bucket]; other != -1; other = m_NextInBucket[size_t(other)])
        keyKnown = keyKnown || (m_Prepared[size_t(other)] != nullptr && m_Prepared[size_t(other)]->key == prepared->key);
    TransformHierarchyChangeDispatch* hierarchies = GetTransformHierarchyChangeDispatch();
    if (hierarchies != nullptr && !keyKnown && m_RootSystem != -1)
        if (Transform* keyTransform = KeyTransformOf(prepared->key))
            if (keyTransform->GetHierarchyUnsynced() != nullptr)
                    hierarchies->SetSystemInterested(*keyTransform->GetHierarchyUnsynced(), keyTransform->GetTransformAccessUnsynced().index, m_RootSystem, true);
    if (hierarchies != nullptr && m_RendererSystem != -1)
        if (const Transform* own = m_Renderers[size_t(index)]->GetRendererTransform())
            if (own->GetHierarchyUnsynced() != nullptr)
                hierarchies->SetSystemInterested(*own->GetHierarchyUnsynced(), own->GetTransformAccessUnsynced().index, m_RendererSystem, true);
    // Adds the entry at the front. With bucket head 5 and new index 9, the next of 9 becomes 5 and
    // then the head becomes 9; in the opposite order the old chain would be lost.
    m_NextInBucket[size_t(index)] = m_Buckets[bucket];
    m_Buckets[bucket] = index;
}

// Drops every prepared hierarchy with this key in one walk over the bucket. The interest in the
// key transform itself is left for OnRootHierarchyChanged to withdraw.
void SkinnedMeshRendererManager::InvalidateRoot(int32_t key)
{
    const uint32_t bucket = BucketOf(key);
    int32_t* link = &m_Buckets[bucket];
    while (*link != -1)
    {
        const int32_t index = *link;
        PreparedSkinHierarchy* prepared = m_Prepared[size_t(index)];
        if (prepared == nullptr || prepared->key != key)
        {
            // The link moves on only past entries that stay. In a chain 4, 7, 2 where 7 matches,
            // the link rests on the next field of 4, which then receives 2.
            link = &m_NextInBucket[size_t(index)];
            continue;
        }
        *link = m_NextInBucket[size_t(index)];
        m_NextInBucket[size_t(index)] = -1;
        // Without the flag the renderer would have no prepared hierarchy and PrepareDirtyRenderers
        // would not build a new one.
        m_Dirty[size_t(index)] = 1;
        TransformHierarchyChangeDispatch* hierarchies = GetTransformHierarchyChangeDispatch();
        if (hierarchies != nullptr && m_RendererSystem != -1)
            if (const Transform* own = m_Renderers[size_t(index)]->GetRendererTransform())
                if (own->GetHierarchyUnsynced() != nullptr)
                    hierarchies->SetSystemInterested(*own->GetHierarchyUnsynced(), own->GetTransformAccessUnsynced().index, m_RendererSystem, false);
        FreeLabeled(prepared, kMemDefault);
        m_Prepared[size_t(index)] = nullptr;
    }
}

// The key is the game object's instance ID, the same value that the build functions store. A
// changed slot without a game object cannot be a key and is skipped.
void SkinnedMeshRendererManager::OnRootHierarchyChanged(const TransformAccess* accesses, uint32_t count)
{
    SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager();
    TransformHierarchyChangeDispatch* hierarchies = GetTransformHierarchyChangeDispatch();
    if (manager == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* changed = accesses[i].hierarchy->transforms[accesses[i].index];
        const GameObject* gameObject = changed != nullptr ? changed->GetGameObject() : nullptr;
        if (gameObject == nullptr)
            continue;
        manager->InvalidateRoot(gameObject->GetInstanceID());
        // After the invalidation no prepared hierarchy has this key. The next InsertPrepared finds
        // the key unknown and registers the interest again.
        if (hierarchies != nullptr)
            hierarchies->SetSystemInterested(*accesses[i].hierarchy, accesses[i].index, manager->m_RootSystem, false);
    }
}

// The renderer's transform has moved to other storage or another slot, which makes the recorded
// hierarchy pointer and indices stale. MarkDirty also withdraws the interest until the next
// preparation.
void SkinnedMeshRendererManager::OnRendererHierarchyChanged(const TransformAccess* accesses, uint32_t count)
{
    SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager();
    if (manager == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i)
        if (SkinnedMeshRenderer* renderer = SkinnedRendererOf(accesses[i].hierarchy->transforms[accesses[i].index]))
            manager->MarkDirty(*renderer);
}

// A renderer that cannot be prepared stays dirty, so it is tried again on the next call and is
// updated through the main-thread path until then.
void SkinnedMeshRendererManager::PrepareDirtyRenderers()
{
    for (size_t i = 0; i < m_Renderers.size(); ++i)
        if (m_Renderers[i] != nullptr && m_Dirty[i] != 0)
            PrepareRenderer(int32_t(i));
}

bool SkinnedMeshRendererManager::PrepareRenderer(int32_t index)
{
    SkinnedMeshRenderer* renderer = m_Renderers[size_t(index)];
    // While the renderer's bounds are dirty, the stored box cannot be copied, so preparation
    // waits.
    if (renderer == nullptr || renderer->IsAABBDirty())
        return false;
    PreparedSkinHierarchy* prepared = renderer->IsDrivenByAnimator() ? BuildAnimatorPath(*renderer) : BuildTransformPath(*renderer);
    if (prepared == nullptr)
        return false;
    // Happens after the build has succeeded. The old entry has to leave its bucket under its old
    // key before the new one, perhaps with another key, goes in.
    RemovePrepared(index);
    InsertPrepared(index, prepared);
    m_Dirty[size_t(index)] = 0;
    return true;
}

// Flattens the ancestors of the bones into a parent-first node list, so matrices can later be
// computed in one forward pass without touching Transform objects. Returns null when the renderer,
// its root and its loaded bones do not share one hierarchy, or when the bone boxes do not fit the
// bones.
PreparedSkinHierarchy* SkinnedMeshRendererManager::BuildTransformPath(SkinnedMeshRenderer& renderer)
{
    Transform* own = renderer.GetRendererTransform();
    Transform* root = renderer.GetActualRootBone();
    if (own == nullptr || root == nullptr)
        return nullptr;
    TransformHierarchy* hierarchy = own->GetTransformAccess().hierarchy;
    if (hierarchy == nullptr || !InSameHierarchy(root, hierarchy))
        return nullptr;

    const dynamic_array<PPtr<Transform>>& bones = renderer.GetBones();
    const uint32_t boneCount = uint32_t(bones.size());
    dynamic_array<int32_t> boneSlots(boneCount, kMemTempAlloc);
    // Starts at the root bone and climbs until it contains every bone seen so far. The result is
    // the common ancestor whose game object becomes the key that hierarchy changes are matched
    // against.
    Transform* ancestor = root;
    for (uint32_t b = 0; b < boneCount; ++b)
    {
        Transform* bone = bones[b].Get();
        if (bone == nullptr)
        {
            // A missing bone keeps its position in the list, so bone indices still match the bind
            // poses.
            boneSlots[b] = -1;
            continue;
        }
        if (!InSameHierarchy(bone, hierarchy))
            return nullptr;
        boneSlots[b] = int32_t(bone->GetTransformAccessUnsynced().index);
        // If the climb passes the topmost transform, the ancestor becomes null and stays null for
        // the remaining bones; the key is then 0.
        while (ancestor != nullptr && bone != ancestor && !bone->IsChildOf(ancestor))
            ancestor = ancestor->GetParent();
    }

    // Nodes parent first: node 0 is the world, then per bone the transforms from the top
    // of the storage down to it that no earlier bone brought in.
    dynamic_array<int32_t> nodeOfSlot(hierarchy->capacity, kMemTempAlloc);
    // Maps a storage slot to its node, with -1 for slots not yet brought in.
    std::fill(nodeOfSlot.begin(), nodeOfSlot.end(), -1);
    dynamic_array<int32_t> nodes(kMemTempAlloc);
    dynamic_array<int32_t> path(kMemTempAlloc);
    nodes.push_back(-1);
    bool hasBones = false;
    for (uint32_t b = 0; b < boneCount; ++b)
    {
        if (boneSlots[b] == -1)
            continue;
        hasBones = true;
        path.clear();
        // Climbs until a slot that already has a node. If slot 2 lies under 1 under 0, a bone at 2
        // collects 2, 1, 0; a second bone at slot 3 under 1 collects just 3.
        for (int32_t s = boneSlots[b]; s != -1 && nodeOfSlot[size_t(s)] == -1; s = hierarchy->parentIndex[s])
            path.push_back(s);
        // Walks the path backwards so that parents get smaller node numbers than their children.
        // In the example above, slots 0, 1, 2 become nodes 1, 2, 3, and slot 3 becomes node 4 with
        // parent node 2.
        for (size_t k = path.size(); k-- > 0;)
        {
            nodeOfSlot[size_t(path[k])] = int32_t(nodes.size());
            nodes.push_back(path[k]);
        }
    }

    Mesh* mesh = renderer.GetCachedMesh();
    const bool skinnedMesh = mesh == nullptr || mesh->IsSkinned();
    // Per-bone boxes cost more to carry along than the stored box, so they are gathered just for
    // skinned renderers that update off screen.
    const bool boneBounds = renderer.GetUpdateWhenOffscreen() && skinnedMesh;
    dynamic_array<int32_t> itemNodes(kMemTempAlloc);
    dynamic_array<AABB> itemBoxes(kMemTempAlloc);
    if (boneBounds && mesh != nullptr)
    {
        // The vertices' largest bone index must lie inside the bone list; with 20 bones, 19 is
        // accepted and 20 is not.
        const int32_t maxBone = mesh->GetMaxBoneIndex();
        if (maxBone < 0 || uint32_t(maxBone) >= boneCount)
            return nullptr;
        const dynamic_array<MinMaxAABB>& boxes = mesh->GetBoneBounds();
        if (boxes.size() != boneCount)
            return nullptr;
        for (uint32_t b = 0; b < boneCount; ++b)
        {
            if (!boxes[b].IsValid())
                continue;
            // The box of a missing bone hangs on node 0 and so does not move with anything.
            itemNodes.push_back(boneSlots[b] == -1 ? 0 : nodeOfSlot[size_t(boneSlots[b])]);
            itemBoxes.push_back(boxes[b].ToAABB());
        }
    }

    const uint32_t nodeCount = uint32_t(nodes.size());
    const uint32_t items = uint32_t(itemNodes.size());
    // Allocated after the last early return, so a failed build leaves nothing to free.
    PreparedSkinHierarchy* prepared = AllocatePreparedHierarchy(nodeCount, boneCount, items);
    for (uint32_t k = 0; k < nodeCount; ++k)
    {
        prepared->hierarchyIndex[k] = nodes[k];
        // A slot at the top of the storage has parent -1 and is attached to node 0. For other
        // slots the parent's node is known, because the path above brought the parents in first.
        const int32_t parentSlot = k == 0 ? -1 : hierarchy->parentIndex[nodes[k]];
        prepared->parentNode[k] = parentSlot == -1 ? 0 : nodeOfSlot[size_t(parentSlot)];
    }
    for (uint32_t b = 0; b < boneCount; ++b)
        prepared->boneNode[b] = boneSlots[b] == -1 ? 0 : nodeOfSlot[size_t(boneSlots[b])];
    for (uint32_t i = 0; i < items; ++i)
    {
        prepared->boundsItemNode[i] = itemNodes[i];
        prepared->boundsItemBox[i] = itemBoxes[i];
    }
    prepared->animatorDriven = 0;
    // Is 0 just for an unskinned mesh without cloth, which may then be drawn with the root's scale
    // still in its matrix.
    prepared->renderInUnscaledRootSpace = skinnedMesh || renderer.GetCloth() != nullptr ? 1 : 0;
    prepared->multiBone = renderer.GetBonesPerVertex() != 1 ? 1 : 0;
    prepared->hasBones = hasBones ? 1 : 0;
    prepared->boneBoundsEnabled = boneBounds ? 1 : 0;
    const GameObject* keyObject = ancestor != nullptr ? ancestor->GetGameObject() : nullptr;
    prepared->key = keyObject != nullptr ? keyObject->GetInstanceID() : 0;
    prepared->hierarchy = hierarchy;
    prepared->rendererIndex = own->GetTransformAccessUnsynced().index;
    prepared->rootIndex = root->GetTransformAccessUnsynced().index;
    // A copy, which SetLocalAABB keeps current between builds.
    prepared->localAABB = renderer.GetStoredAABB();
    return prepared;
}

// Builds the counterpart for renderers whose bones exist only in the animator's skeleton. There
// are no storage slots to record, so the nodes are mere places for the matrices that the
// animator's job writes.
PreparedSkinHierarchy* SkinnedMeshRendererManager::BuildAnimatorPath(SkinnedMeshRenderer& renderer)
{
    // Binds on first use. Without a binding the renderer stays dirty and the next preparation
    // tries again.
    if (!renderer.IsBoundToAnimator() && !renderer.BindToAnimator())
        return nullptr;
    ISkinnedMeshAnimation* animation = GetSkinnedMeshAnimation();
    GameObject* animatorObject = animation != nullptr ? animation->GetAnimatorGameObject(renderer.GetAnimator()) : nullptr;
    Transform* animatorTransform = animatorObject != nullptr ? animatorObject->QueryComponent<Transform>() : nullptr;
    Transform* own = renderer.GetRendererTransform();
    Transform* root = renderer.GetActualRootBone();
    Mesh* mesh = renderer.GetCachedMesh();
    if (renderer.GetSkeletonIndices().empty() || own == nullptr || root == nullptr || mesh == nullptr)
        return nullptr;
    TransformHierarchy* hierarchy = own->GetTransformAccess().hierarchy;
    if (hierarchy == nullptr || !InSameHierarchy(root, hierarchy) || !InSameHierarchy(animatorTransform, hierarchy))
        return nullptr;

    // Node 0 is the identity; the animator's job writes the bone world matrices from node 1.
    const uint32_t boneCount = uint32_t(renderer.GetBindPoseCount());
    const bool boneBounds = renderer.GetUpdateWhenOffscreen() && mesh->IsSkinned();
    dynamic_array<int32_t> itemNodes(kMemTempAlloc);
    dynamic_array<AABB> itemBoxes(kMemTempAlloc);
    if (boneBounds)
    {
        const int32_t maxBone = mesh->GetMaxBoneIndex();
        if (maxBone < 0 || uint32_t(maxBone) >= boneCount)
            return nullptr;
        const dynamic_array<MinMaxAABB>& boxes = mesh->GetBoneBounds();
        if (boxes.size() != boneCount)
            return nullptr;
        for (uint32_t b = 0; b < boneCount; ++b)
            if (boxes[b].IsValid())
            {
                // Shifted by one because node 0 is the identity: bone 0 writes node 1.
                itemNodes.push_back(int32_t(b) + 1);
                itemBoxes.push_back(boxes[b].ToAABB());
            }
    }
    // Nodes serve just the bounds here, as skin matrices come straight from the animator. Without
    // bone bounds the list is empty, so `boneNode` must not be used to index it.
    const uint32_t nodeCount = boneBounds ? boneCount + 1 : 0;
    const uint32_t items = uint32_t(itemNodes.size());
    PreparedSkinHierarchy* prepared = AllocatePreparedHierarchy(nodeCount, boneCount, items);
    for (uint32_t k = 0; k < nodeCount; ++k)
    {
        prepared->parentNode[k] = 0;
        prepared->hierarchyIndex[k] = -1;
    }
    for (uint32_t b = 0; b < boneCount; ++b)
        prepared->boneNode[b] = int32_t(b) + 1;
    for (uint32_t i = 0; i < items; ++i)
    {
        prepared->boundsItemNode[i] = itemNodes[i];
        prepared->boundsItemBox[i] = itemBoxes[i];
    }
    prepared->animatorDriven = 1;
    prepared->renderInUnscaledRootSpace = 1;
    prepared->multiBone = renderer.GetBonesPerVertex() != 1 ? 1 : 0;
    prepared->hasBones = 1;
    prepared->boneBoundsEnabled = boneBounds ? 1 : 0;
    // The object is not null here: without it the animator transform is null, and the hierarchy
    // test above has already returned.
    prepared->key = animatorObject->GetInstanceID();
    prepared->hierarchy = hierarchy;
    prepared->rendererIndex = own->GetTransformAccessUnsynced().index;
    prepared->rootIndex = root->GetTransformAccessUnsynced().index;
    prepared->localAABB = renderer.GetStoredAABB();
    return prepared;
}

// Puts the struct and its arrays into one block, so one free releases them. The caller has to fill
// the arrays.
PreparedSkinHierarchy* SkinnedMeshRendererManager::AllocatePreparedHierarchy(uint32_t nodeCount, uint32_t boneCount, uint32_t items)
{
    // Rounds the struct size up to a multiple of 16, so 100 would become 112.
    const size_t header = (sizeof(PreparedSkinHierarchy) + 15) & ~size_t(15);
    const size_t bytes = header + sizeof(AABB) * items + sizeof(int32_t) * (2 * size_t(nodeCount) + boneCount + items);
    uint8_t* block = static_cast<uint8_t*>(NUVRO_MALLOC_ALIGNED(kMemDefault, bytes, 16));
    PreparedSkinHierarchy* prepared = new (block) PreparedSkinHierarchy();
    uint8_t* cursor = block + header;
    prepared->boundsItemBox = reinterpret_cast<AABB*>(cursor);
    cursor += sizeof(AABB) * items;
    // The integer arrays follow each other without gaps. With 3 nodes, 2 bones and 1 item they
    // start at integers 0, 3, 6 and 8 and take 9 in all, matching the size computed above.
    prepared->parentNode = reinterpret_cast<int32_t*>(cursor);
    prepared->hierarchyIndex = prepared->parentNode + nodeCount;
    prepared->boneNode = prepared->hierarchyIndex + nodeCount;
    prepared->boundsItemNode = prepared->boneNode + boneCount;
    prepared->nodeCount = nodeCount;
    prepared->boneCount = boneCount;
    prepared->boundsItemCount = items;
    return prepared;
}

void SkinnedMeshRendererManager::PreStep(int32_t frameIndex)
{
    if (frameIndex == m_PreStepFrame)
        return;
    m_PreStepFrame = frameIndex;
    // ORs the flags in, so a renderer still pending from an earlier frame stays pending until
    // FinishUpdate handles it.
    for (size_t i = 0; i < m_PendingUpdate.size(); ++i)
        m_PendingUpdate[i] |= m_NeedsUpdate[i];
}

// Updates what the batches could not: first the deferred renderers, then the pending ones that no
// batch reached. It returns after its own jobs are done.
void SkinnedMeshRendererManager::FinishUpdate(SkinnedMeshRenderer* const* deferred, uint32_t deferredCount,
                                              const std::vector<std::vector<uint32_t>>& batchSets, int32_t frameIndex, AABB* sceneBounds)
{
    uint32_t mainThread = 0;
    for (uint32_t i = 0; i < deferredCount; ++i)
    {
        deferred[i]->UpdateTransformInfoNow(frameIndex, sceneBounds);
        ++mainThread;
    }
    m_LastBatchCount = 0;
    // Without batch sets there was nothing pending when the job began, or it was a single-renderer
    // update, so no sweep follows.
    if (batchSets.empty())
    {
        m_LastMainThreadCount = mainThread;
        return;
    }

    // Renderers whose bones may have moved though their own transform did not: those pending
    // that no batch of changed transforms updated.
    const size_t words = batchSets.front().size() - 1;
    // The merged set leaves out the last word of each batch set, which is the used flag and not
    // renderer bits.
    std::vector<uint32_t> updated(words, 0u);
    for (const std::vector<uint32_t>& set : batchSets)
        if (set.back() != 0)
            for (size_t w = 0; w < words; ++w)
                updated[w] |= set[w];
    dynamic_array<SkinnedMeshRenderer*> onMainThread(kMemTempAlloc);
    dynamic_array<SkinnedLeftover> inJobs(kMemTempAlloc);
    for (size_t i = 0; i < m_PendingUpdate.size(); ++i)
    {
        if (m_PendingUpdate[i] == 0)
            continue;
        // Cleared before the check for finished renderers, so that one a batch has already updated
        // does not stay pending.
        m_PendingUpdate[i] = 0;
        const bool done = i / 32 < words && (updated[i / 32] >> (i % 32) & 1u) != 0;
        if (done || m_Renderers[i] == nullptr)
            continue;
        // Without prepared data the renderer has to go through UpdateTransformInfoNow, which is
        // run on this thread.
        if (m_Dirty[i] != 0 || m_Prepared[i] == nullptr)
            onMainThread.push_back(m_Renderers[i]);
        else
            inJobs.push_back(SkinnedLeftover{reinterpret_cast<uintptr_t>(m_Prepared[i]->hierarchy), m_Renderers[i], m_Prepared[i]});
    }
    std::sort(inJobs.begin(), inJobs.end(), [](const SkinnedLeftover& a, const SkinnedLeftover& b) { return a.key < b.key; });

    // Batches of about count / 16 renderers, each extended to the end of its hierarchy's
    // run so that no hierarchy is read by two jobs.
    SkinnedBatchJob batches[kMaxBatches];
    JobFence fences[kMaxBatches];
    const uint32_t count = uint32_t(inJobs.size());
    // Rounds up: 40 renderers in 16 batches give (40 + 15) / 16 = 3 per batch.
    const uint32_t nominal = (count + kMaxBatches - 1) / kMaxBatches;
    uint32_t first = 0;
    uint32_t batchCount = 0;
    dynamic_array<JobFence> dependencies(kMemTempAlloc);
    while (first < count && batchCount < uint32_t(kMaxBatches))
    {
        uint32_t end = std::min(count, first + nominal);
        // If the nominal end falls inside a run of equal keys, the batch takes the rest of that
        // run too. With three per batch and keys A A B B C, the first batch takes four.
        while (end < count && inJobs[end].key == inJobs[end - 1].key)
            ++end;
        // The last available batch takes whatever remains, so no leftover is dropped when the loop
        // ends at the batch limit.
        if (batchCount == uint32_t(kMaxBatches) - 1)
            end = count;
        // Animation jobs still writing a hierarchy finish before its batch reads it.
        dependencies.clear();
        for (uint32_t r = first; r < end; ++r)
        {
            // The renderers are sorted by hierarchy, so looking at the first of each run visits
            // each hierarchy once.
            if (r != first && inJobs[r].key == inJobs[r - 1].key)
                continue;
            TransformHierarchy* hierarchy = inJobs[r].prepared->hierarchy;
            if (!hierarchy->fence.IsEmpty())
            {
                dependencies.push_back(hierarchy->fence);
                hierarchy->fence.Clear();
            }
        }
        // The job receives a pointer into this fixed array, whose elements do not move while later
        // batches are added.
        batches[batchCount] = SkinnedBatchJob{inJobs.data() + first, end - first, frameIndex, sceneBounds};
        JobFence dependsOn;
        if (!dependencies.empty())
            CombineFences(dependsOn, nullptr, dependencies.data(), uint32_t(dependencies.size()));
        ScheduleJobDepends(fences[batchCount], &RunSkinnedBatchJob, &batches[batchCount], dependsOn);
        ++batchCount;
        first = end;
    }
    for (SkinnedMeshRenderer* renderer : onMainThread)
    {
        renderer->UpdateTransformInfoNow(frameIndex, sceneBounds);
        ++mainThread;
    }
    // Has to come before the return: the jobs read `batches` and `inJobs`, which live in this
    // call.
    SyncFences(fences, batchCount);
    m_LastBatchCount = batchCount;
    m_LastMainThreadCount = mainThread;
}

// Relies on each parent having a smaller node number than its children. `base` goes in front of
// every result: the identity gives world matrices, a root matrix gives matrices relative to that
// root. `nodes` needs room for nodeCount entries and at least one.
void ComputePreparedNodeMatrices(const PreparedSkinHierarchy& prepared, const Matrix4x4f& base, Matrix4x4f* nodes)
{
    nodes[0] = base;
    for (uint32_t k = 1; k < prepared.nodeCount; ++k)
    {
        const Matrix4x4f local = LocalTRSMatrix(*prepared.hierarchy, prepared.hierarchyIndex[k]);
        MultiplyMatrices4x4(nodes[prepared.parentNode[k]], local, nodes[k]);
    }
}

// Computes the render matrix and the local and world bounds of one renderer, then stores them. The
// batch jobs call it too, so it works from the prepared data rather than walking the bones'
// Transform objects.
void ComputePreparedTransformInfo(SkinnedMeshRenderer& renderer, const PreparedSkinHierarchy& prepared, int32_t frameIndex, AABB* sceneBounds)
{
    const TransformHierarchy& hierarchy = *prepared.hierarchy;
    const int32_t root = int32_t(prepared.rootIndex);
    const int32_t rootType = TransformHierarchy::GetAccumulatedTransformType(hierarchy, root);
    const Matrix4x4f localToWorld = TransformPose::CalculateLocalToWorld(hierarchy, root);
    Matrix4x4f render = localToWorld;
    int32_t transformType = rootType;
    Matrix4x4f boundsMatrix = Matrix4x4f::identity;
    // The root's full matrix is kept just when the renderer need not draw in unscaled root space
    // and the root's type has one of the two low bits set. Otherwise the matrix is rebuilt from
    // position and rotation with scale 1.
    if (!((rootType & 3) != 0 && prepared.renderInUnscaledRootSpace == 0))
    {
        render.SetTRS(localToWorld.GetPosition(), WorldRotationOf(hierarchy, root), Vector3f(1, 1, 1));
        transformType = rootType & 4;
        // The scale removed from the render matrix must go into the local box instead. For a root
        // scaled by 2, inverse(render) * localToWorld is a scale by 2, so an extent of 0.5 becomes
        // 1. For type 0 the identity stays in place.
        if (rootType != 0)
        {
            Matrix4x4f inverse;
            Matrix4x4f::InvertGeneral(render, inverse);
            MultiplyMatrices4x4(inverse, localToWorld, boundsMatrix);
        }
    }
    if (prepared.multiBone)
        transformType |= 2;

    AABB world;
    AABB local;
    if (prepared.boneBoundsEnabled)
    {
        dynamic_array<Matrix4x4f> nodes(prepared.nodeCount, kMemTempAlloc);
        if (prepared.animatorDriven)
        {
            // The animator's job, run here and waited for, writes the bone world matrices.
            nodes[0] = Matrix4x4f::identity;
            JobFence fence;
            // The animator writes nodes 1 and up, one per bone. The boxes are read right below, so
            // the fence is waited for here.
            if (prepared.nodeCount > 1 && renderer.ScheduleAnimatorMatrices(true, nodes.data() + 1, int(prepared.nodeCount - 1), fence) &&
                !fence.IsEmpty())
                fence.Wait();
        }
        else
            ComputePreparedNodeMatrices(prepared, Matrix4x4f::identity, nodes.data());
        MinMaxAABB box;
        for (uint32_t i = 0; i < prepared.boundsItemCount; ++i)
        {
            AABB moved;
            TransformAABB(prepared.boundsItemBox[i], nodes[size_t(prepared.boundsItemNode[i])], moved);
            // A moved box is given by centre and extent, so adding its two opposite corners is
            // enough to grow the union around it.
            box.Encapsulate(moved.m_Center - moved.m_Extent);
            box.Encapsulate(moved.m_Center + moved.m_Extent);
        }
        // With no valid bone box the union is still empty, and a zero-sized box at the origin
        // takes its place.
        world = box.IsValid() ? box.ToAABB() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        Matrix4x4f inverse;
        Matrix4x4f::InvertGeneral(render, inverse);
        // Bone boxes are united in world space, so the local box is derived by going back through
        // the render matrix. The stored box below goes the other way, from root space outwards.
        TransformAABB(world, inverse, local);
    }
    else
    {
        TransformAABB(prepared.localAABB, localToWorld, world);
        TransformAABB(prepared.localAABB, boundsMatrix, local);
    }
    renderer.StoreSkinnedTransformInfo(render, transformType, local, world, frameIndex, sceneBounds);
}

// Takes the matrices from the animator, from the prepared hierarchy or, when that is missing or
// dirty, from the Transform objects. Returns false for a count of zero or less, for fewer bones
// than asked for, or when no bone is loaded.
bool SkinnedMeshRendererManager::GetBoneWorldMatrices(SkinnedMeshRenderer& renderer, Matrix4x4f* out, int n)
{
    if (n <= 0)
        return false;
    if (renderer.IsDrivenByAnimator())
    {
        JobFence fence;
        if (!renderer.ScheduleAnimatorMatrices(true, out, n, fence))
            return false;
        if (!fence.IsEmpty())
            fence.Wait();
        return true;
    }
    const int32_t index = renderer.GetManagerIndex();
    const PreparedSkinHierarchy* prepared = index != -1 && m_Dirty[size_t(index)] == 0 ? m_Prepared[size_t(index)] : nullptr;
    if (prepared == nullptr)
    {
        const dynamic_array<PPtr<Transform>>& bones = renderer.GetBones();
        if (bones.size() < size_t(n))
            return false;
        bool any = false;
        for (int i = 0; i < n; ++i)
        {
            Transform* bone = bones[size_t(i)].Get();
            // A missing bone gets the identity, the same as node 0 gives it on the prepared path.
            out[i] = bone != nullptr ? bone->GetLocalToWorldMatrix() : Matrix4x4f::identity;
            any = any || bone != nullptr;
        }
        return any;
    }
    if (prepared->boneCount < uint32_t(n))
        return false;
    dynamic_array<Matrix4x4f> nodes(prepared->nodeCount, kMemTempAlloc);
    ComputePreparedNodeMatrices(*prepared, Matrix4x4f::identity, nodes.data());
    for (int i = 0; i < n; ++i)
        out[i] = nodes[size_t(prepared->boneNode[i])];
    return prepared->hasBones != 0;
}

// Computes root * bone * bind pose for each bone; null bind poses leave out the last factor. Both
// paths below give the same product.
bool SkinnedMeshRendererManager::CalculateSkinMatrices(SkinnedMeshRenderer& renderer, const Matrix4x4f& root, const Matrix4x4f* bindPoses, Matrix4x4f* out,
                                                       int n)
{
    if (n <= 0)
        return false;
    const int32_t index = renderer.GetManagerIndex();
    const PreparedSkinHierarchy* prepared = index != -1 && m_Dirty[size_t(index)] == 0 ? m_Prepared[size_t(index)] : nullptr;
    // Animator-driven data is excluded because its nodes have no storage slots to read local
    // transforms from.
    if (prepared != nullptr && prepared->animatorDriven == 0)
    {
        if (prepared->boneCount < uint32_t(n))
            return false;
        dynamic_array<Matrix4x4f> nodes(prepared->nodeCount, kMemTempAlloc);
        // Passing the root matrix as base puts it in front of every node, which saves one
        // multiplication per bone. A missing bone then gets the root matrix itself.
        ComputePreparedNodeMatrices(*prepared, root, nodes.data());
        for (int i = 0; i < n; ++i)
        {
            if (bindPoses != nullptr)
                MultiplyMatrices4x4(nodes[size_t(prepared->boneNode[i])], bindPoses[i], out[i]);
            else
                out[i] = nodes[size_t(prepared->boneNode[i])];
        }
        return prepared->hasBones != 0;
    }
    if (!GetBoneWorldMatrices(renderer, out, n))
        return false;
    for (int i = 0; i < n; ++i)
    {
        Matrix4x4f rooted;
        // Goes into a temporary because `out[i]` still holds the bone's world matrix, which is an
        // input of this product.
        MultiplyMatrices4x4(root, out[i], rooted);
        if (bindPoses != nullptr)
            MultiplyMatrices4x4(rooted, bindPoses[i], out[i]);
        else
            out[i] = rooted;
    }
    return true;
}

// Runs one pass over the renderers that need new vertices: the normal pass takes those without
// cloth, the other pass those with one. `taken` is written just when the list is not empty.
void SkinnedMeshRendererManager::UpdateSkinnedMeshes(bool normalPass, dynamic_array<SkinnedMeshRenderer*>* taken)
{
    const PlayerSettings* settings = GetPlayerSettings();
    const bool clamp = settings != nullptr && settings->m_LegacyClampBlendShapeWeights;
    // The weight range is refreshed on each pass, even when nothing is to be skinned. Without
    // clamping the infinite limits exclude no finite weight.
    m_BlendWeightMin = clamp ? 0.0f : -std::numeric_limits<float>::infinity();
    m_BlendWeightMax = clamp ? 1.0f : std::numeric_limits<float>::infinity();
    dynamic_array<SkinnedMeshRenderer*> list(kMemTempAlloc);
    CollectRenderers(!normalPass, list);
    if (list.empty())
        return;
    SkinnedMeshRenderer::UpdateSkinnedMeshes(normalPass, list.data(), uint32_t(list.size()));
    if (taken != nullptr)
        *taken = list;
}

void SkinnedMeshRendererManager::CollectClothRenderers(dynamic_array<SkinnedMeshRenderer*>& renderers) const
{
    CollectRenderers(true, renderers);
}

// Appends in index order and does not clear the list. A root bone alone does not qualify a
// renderer here, unlike in RecomputeNeedsUpdate: a hidden renderer may need fresh bounds but no
// fresh vertices.
void SkinnedMeshRendererManager::CollectRenderers(bool withCloth, dynamic_array<SkinnedMeshRenderer*>& renderers) const
{
    for (size_t i = 0; i < m_Renderers.size(); ++i)
    {
        SkinnedMeshRenderer* renderer = m_Renderers[i];
        if (renderer == nullptr || (m_Visible[i] == 0 && m_UpdateWhenOffscreen[i] == 0))
            continue;
        if ((renderer->GetCloth() != nullptr) == withCloth)
            renderers.push_back(renderer);
    }
}
