#pragma once
// The engine's renderer scene: every renderer that takes part in culling owns one node,
// and its scene handle is the node's index. The first GetStaticCount() nodes are the
// static renderers the occlusion data knows, in the data's object order; the rest are
// dynamic. Per node a visibility byte keeps bit 0 visible this frame, bit 1 visible last
// frame and bit 2 became-visible sent this frame. While the scene lock is raised
// (culling, rendering, visibility notices) additions and removals are recorded and
// applied by ApplyPendingChanges, so culling jobs never see the arrays move.
//
// Main thread only.

#include <cstdint>

#include "Runtime/Graphics/RenderScene/IntermediateRendererList.h"
#include "Runtime/Graphics/RenderScene/RendererScene.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Utilities/dynamic_array.h"

// What rebuilding the static part asks of the occlusion data of the loaded scenes and of
// the occlusion module. Without a source the scene has no static part.
class StaticOcclusionSource
{
public:
    virtual ~StaticOcclusionSource() = default;
    // The occlusion kit data of the active settings, or null; fills the static renderer
    // instance IDs of every loaded scene that shares it, each at its scene's offset.
    virtual void* GetOcclusionData(dynamic_array<int32_t>& staticRendererIDs) = 0;
    virtual int32_t GetObjectCount(void* occlusionData) = 0;
    virtual int32_t GetUserIndex(void* occlusionData, int32_t object) = 0;
    // The live renderer of an instance ID, or null.
    virtual SceneRenderer* FindRenderer(int32_t instanceID) = 0;
    virtual void* CreateQueryData(void* occlusionData) = 0;
    virtual void DestroyQueryData(void* queryData) = 0;
    virtual void SetPortalState(void* occlusionData, void* queryData, int32_t portalIndex, bool open) = 0;
};

class EngineRendererScene : public RendererScene
{
public:
    EngineRendererScene();
    ~EngineRendererScene() override;

    int32_t AddRenderer(SceneRenderer& renderer) override;
    SceneRenderer* RemoveRenderer(int32_t handle) override;
    void RemoveFromPendingAdd(SceneRenderer& renderer) override { CancelPendingAddition(renderer); }
    SceneNode& GetNode(int32_t handle) override { return m_Nodes[static_cast<size_t>(handle)]; }
    AABB& GetWorldBounds(int32_t handle) override { return m_Bounds[static_cast<size_t>(handle)]; }
    AABB* GetWorldBoundsArray() override { return m_Bounds.data(); }
    int32_t GetNodeCount() const override { return static_cast<int32_t>(m_Nodes.size()); }

    // A node for the renderer (null: an empty static placeholder), a bounds entry for the
    // caller to write and visibility 0; the new index.
    int32_t AddNode(SceneRenderer* renderer, uint32_t layer);
    void CancelPendingAddition(SceneRenderer& renderer);

    // Raises (true) or lowers both the scene lock and the intermediate list's lock.
    void PreventAddRemove(bool prevent);
    bool IsLocked() const { return m_SceneLock != 0; }

    const SceneNode* GetNodes() const { return m_Nodes.data(); }
    const AABB* GetBounds() const { return m_Bounds.data(); }
    const SceneNode* GetDynamicPartNodes() const { return m_Nodes.data() + m_StaticCount; }
    const AABB* GetDynamicBounds() const { return m_Bounds.data() + m_StaticCount; }
    int32_t GetStaticCount() const { return m_StaticCount; }
    int32_t GetDynamicPartCount() const { return GetNodeCount() - m_StaticCount; }
    uint8_t GetVisibility(int32_t handle) const { return m_Visibility[static_cast<size_t>(handle)]; }
    size_t GetPendingAdditionCount() const { return m_PendingAdditions.size(); }
    size_t GetPendingRemovalCount() const { return m_PendingRemovals.size(); }

    IntermediateRendererList& GetIntermediateRenderers() { return m_Intermediate; }
    void ClearIntermediateRenderers() { m_Intermediate.Clear(0); }

    void SetStaticOcclusionSource(StaticOcclusionSource* source) { m_OcclusionSource = source; }
    void* GetOcclusionData() const { return m_OcclusionData; }
    void* GetOcclusionQueryData() const { return m_OcclusionQueryData; }
    // Hands a portal's state to the occlusion module; nothing without occlusion data.
    void SetOcclusionPortalState(int32_t portalIndex, bool open);
    void ClearStaticScene();
    // Clears the static part and rebuilds it before the next culling.
    void InvalidateStaticScene();
    void RebuildStaticScene();
    void PrepareForCulling();
    void ApplyPendingChanges();

    // A camera's visible nodes: list 0 static node indices, list 1 dynamic ones counted
    // from the static count. Newly visible nodes hear BecameVisible once per frame.
    void OnCullingCompleted(const int32_t* staticVisible, size_t staticCount, const int32_t* dynamicVisible, size_t dynamicCount);
    // Once per frame: nodes visible last frame and not in this one hear BecameInvisible;
    // then this frame becomes the last one and the pending changes are applied.
    void NotifyInvisible();

private:
    struct PendingAddition
    {
        SceneRenderer* renderer;
        bool add;
    };

    void SwapNodes(size_t a, size_t b);
    void RemoveDynamicNode(size_t index);

    IntermediateRendererList m_Intermediate;
    dynamic_array<PendingAddition> m_PendingAdditions;
    dynamic_array<int32_t> m_PendingRemovals;
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
    dynamic_array<uint8_t> m_Visibility;
    void* m_OcclusionQueryData = nullptr;
    void* m_OcclusionData = nullptr;
    StaticOcclusionSource* m_OcclusionSource = nullptr;
    int32_t m_StaticCount = 0;
    bool m_RebuildRequested = false;
    int32_t m_SceneLock = 0;
};

// Creates the engine's scene on first call and installs it as GetRendererScene();
// DestroyEngineRendererScene uninstalls and frees it.
EngineRendererScene& GetEngineRendererScene();
// The scene when it exists, else null.
EngineRendererScene* FindEngineRendererScene();
void DestroyEngineRendererScene();
