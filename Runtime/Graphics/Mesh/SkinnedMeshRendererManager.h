#pragma once
// SkinnedMeshRendererManager: the engine-wide index of the skinned mesh renderers in the
// renderer scene. Per index it keeps whether the renderer is dirty, visible, updated
// off-screen, in need of per-frame work and pending this frame, and for every clean
// renderer a prepared hierarchy: the transforms on the paths from its bones up to the top
// of their transform hierarchy, parent first, as slots of that hierarchy, so that bone
// matrices are one matrix product per node without touching Transform objects. Two
// hierarchy-change systems keep the prepared hierarchies valid: one on each renderer's own
// transform (its storage changed) and one on the key transform (the common ancestor of the
// root bone and the bones; any structural change below it).
//
// Everything here runs on the main thread, apart from the bodies of the renderer update
// jobs, which write only their renderers' transform info and their own batch's bit set.

#include <cstdint>
#include <vector>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Utilities/dynamic_array.h"

class SkinnedMeshRenderer;
class Transform;
struct TransformHierarchy;

// The flat form of one clean renderer's bones, one block.
struct PreparedSkinHierarchy
{
    uint8_t animatorDriven;
    uint8_t renderInUnscaledRootSpace;
    uint8_t multiBone;
    uint8_t hasBones;
    uint8_t boneBoundsEnabled;
    int32_t key;
    TransformHierarchy* hierarchy;
    uint32_t rendererIndex;
    uint32_t rootIndex;
    uint32_t nodeCount;
    uint32_t boneCount;
    uint32_t boundsItemCount;
    int32_t* parentNode;      // per node; 0 for nodes whose parent is the hierarchy's top
    int32_t* hierarchyIndex;  // per node; node 0 is the world (-1)
    int32_t* boneNode;        // per bone; 0 for a missing bone
    int32_t* boundsItemNode;
    AABB* boundsItemBox;
    AABB localAABB;
};

class SkinnedMeshRendererManager
{
public:
    static constexpr int kBucketCount = 1024;
    static constexpr int kMaxBatches = 16;

    SkinnedMeshRendererManager();
    ~SkinnedMeshRendererManager();
    SkinnedMeshRendererManager(const SkinnedMeshRendererManager&) = delete;
    SkinnedMeshRendererManager& operator=(const SkinnedMeshRendererManager&) = delete;

    // Made by the renderer class's start-up, freed by its clean-up; null otherwise.
    static void Create();
    static void Destroy();

    void Register(SkinnedMeshRenderer& renderer);
    void Unregister(SkinnedMeshRenderer& renderer);
    void MarkDirty(SkinnedMeshRenderer& renderer);
    void OnRendererLoaded(SkinnedMeshRenderer& renderer);
    void SetVisible(SkinnedMeshRenderer& renderer, bool visible);
    void SetUpdateWhenOffscreen(SkinnedMeshRenderer& renderer);
    void SetLocalAABB(SkinnedMeshRenderer& renderer, const AABB& bounds);

    // World matrices of the first n bones (identity for a missing bone); false when no bone
    // is found or the renderer's bones do not cover n.
    bool GetBoneWorldMatrices(SkinnedMeshRenderer& renderer, Matrix4x4f* out, int n);
    // out[i] = root x (bone i world) x bindPoses[i] (no bind pose: identity) for n bones.
    bool CalculateSkinMatrices(SkinnedMeshRenderer& renderer, const Matrix4x4f& root, const Matrix4x4f* bindPoses, Matrix4x4f* out, int n);

    // The skinning pass over the visible and off-screen-updated renderers without cloth
    // (normalPass) or with one; the renderers taken, in index order, go to `taken`.
    void UpdateSkinnedMeshes(bool normalPass, dynamic_array<SkinnedMeshRenderer*>* taken = nullptr);
    // The visible and off-screen-updated renderers with a cloth, in index order.
    void CollectClothRenderers(dynamic_array<SkinnedMeshRenderer*>& renderers) const;
    float GetBlendWeightMin() const { return m_BlendWeightMin; }
    float GetBlendWeightMax() const { return m_BlendWeightMax; }

    // ---- renderer update of type 2 ----
    // PendingUpdate |= NeedsUpdate, once per renderer frame.
    void PreStep(int32_t frameIndex);
    // Rebuilds every dirty renderer it can.
    void PrepareDirtyRenderers();
    bool PrepareRenderer(int32_t index);

    // ---- state, for the update jobs and tests ----
    SkinnedMeshRenderer* GetRenderer(int32_t index) const { return m_Renderers[size_t(index)]; }
    uint32_t GetIndexCount() const { return uint32_t(m_Renderers.size()); }
    bool IsDirty(int32_t index) const { return m_Dirty[size_t(index)] != 0; }
    bool IsVisible(int32_t index) const { return m_Visible[size_t(index)] != 0; }
    bool NeedsUpdate(int32_t index) const { return m_NeedsUpdate[size_t(index)] != 0; }
    bool IsPending(int32_t index) const { return m_PendingUpdate[size_t(index)] != 0; }
    const PreparedSkinHierarchy* GetPrepared(int32_t index) const { return m_Prepared[size_t(index)]; }
    uint32_t CountPending() const;
    uint32_t CountDirty() const;
    // Counters of the last finished renderer update: batches scheduled for leftover
    // renderers, and renderers updated on the main thread.
    uint32_t GetLastBatchCount() const { return m_LastBatchCount; }
    uint32_t GetLastMainThreadCount() const { return m_LastMainThreadCount; }
    TransformHierarchyChangeSystemHandle GetRendererSystem() const { return m_RendererSystem; }
    TransformHierarchyChangeSystemHandle GetRootSystem() const { return m_RootSystem; }

    // The renderers of the index that have bone-less work to finish after the jobs.
    void FinishUpdate(SkinnedMeshRenderer* const* deferred, uint32_t deferredCount, const std::vector<std::vector<uint32_t>>& batchSets,
                      int32_t frameIndex, AABB* sceneBounds);
    void ClearPending(int32_t index) { m_PendingUpdate[size_t(index)] = 0; }

    static void OnRendererHierarchyChanged(const TransformAccess* accesses, uint32_t count);
    static void OnRootHierarchyChanged(const TransformAccess* accesses, uint32_t count);

private:
    void CollectRenderers(bool withCloth, dynamic_array<SkinnedMeshRenderer*>& renderers) const;
    int32_t AllocateIndex();
    void FreeIndex(int32_t index);
    void RecomputeNeedsUpdate(int32_t index);
    void RemovePrepared(int32_t index);
    void InsertPrepared(int32_t index, PreparedSkinHierarchy* prepared);
    PreparedSkinHierarchy* BuildTransformPath(SkinnedMeshRenderer& renderer);
    PreparedSkinHierarchy* BuildAnimatorPath(SkinnedMeshRenderer& renderer);
    static PreparedSkinHierarchy* AllocatePreparedHierarchy(uint32_t nodeCount, uint32_t boneCount, uint32_t items);
    void InvalidateRoot(int32_t key);
    static uint32_t BucketOf(int32_t key);

    std::vector<SkinnedMeshRenderer*> m_Renderers;
    std::vector<PreparedSkinHierarchy*> m_Prepared;
    std::vector<int32_t> m_NextInBucket;
    std::vector<uint8_t> m_Dirty;
    std::vector<uint8_t> m_Visible;
    std::vector<uint8_t> m_UpdateWhenOffscreen;
    std::vector<uint8_t> m_NeedsUpdate;
    std::vector<uint8_t> m_PendingUpdate;
    std::vector<int32_t> m_FreeIndices;
    int32_t m_Buckets[kBucketCount];
    float m_BlendWeightMin = 0.0f;
    float m_BlendWeightMax = 1.0f;
    uint32_t m_LastBatchCount = 0;
    uint32_t m_LastMainThreadCount = 0;
    int32_t m_PreStepFrame = -1;
    TransformHierarchyChangeSystemHandle m_RendererSystem = -1;
    TransformHierarchyChangeSystemHandle m_RootSystem = -1;
};

// Null outside the renderer class's lifetime.
SkinnedMeshRendererManager* GetSkinnedMeshRendererManager();

// The transform info of one clean renderer from its prepared hierarchy (job side).
void ComputePreparedTransformInfo(SkinnedMeshRenderer& renderer, const PreparedSkinHierarchy& prepared, int32_t frameIndex, AABB* sceneBounds);
// Node matrices of a prepared hierarchy: M[0] = base, M[k] = M[parentNode[k]] x local TRS.
void ComputePreparedNodeMatrices(const PreparedSkinHierarchy& prepared, const Matrix4x4f& base, Matrix4x4f* nodes);
