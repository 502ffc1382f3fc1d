#pragma once
// MeshRenderer: draws the mesh its game object's MeshFilter assigns, optionally with a
// second mesh whose vertex streams are bound after the main mesh's (per-instance baked
// data). It keeps pointers to both meshes while they are loaded, linked into their users
// lists so their changes reach it, and its local bounds equal to the mesh's, or to the
// union of its sub-meshes when it draws part of a static batch.

#include <cstdint>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderer.h"

struct RenderNodeQueue;

class MeshRenderer : public Renderer
{
public:
    typedef Renderer Super;

    MeshRenderer(MemLabelId label, int creationMode);
    ~MeshRenderer() override;

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    // The renderer fields, then "m_AdditionalVertexStreams".
    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CleanupBeforeDestroy() override;
    void OnLoaded(int loadMode) override;

    // The filter's mesh; not stored by the renderer.
    void SetMesh(int32_t meshInstanceID);
    int32_t GetMeshID() const { return m_FilterMesh.GetInstanceID(); }
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    Mesh* GetCachedAdditionalVertexStreams() const { return m_CachedAdditionalVertexStreams; }
    // Loaded on demand.
    Mesh* GetAdditionalVertexStreams() const { return m_AdditionalVertexStreams.Get(); }
    void SetAdditionalVertexStreams(const Mesh* mesh);
    // Resolves both references again, relinks the users nodes, then the bounds.
    void UpdateCachedMesh();
    void UpdateLocalBounds();
    // The cached mesh's instance ID when the renderer draws part of a static batch, else 0.
    int32_t GetStaticBatchMeshID() const;

    // One render node for this renderer; -1 (nothing queued) without a mesh. A mesh with
    // pending changes builds its buffers first. The node borrows the mesh's bodies for
    // the frame it is drawn in.
    int AddAsRenderNode(RenderNodeQueue& queue);
    // The camera's node: transform info, data block, one material entry per slot, probes
    // and the mesh with its draw callback (DrawMeshRenderNode). -1 without a mesh or
    // without scratch memory; buffers of a changed mesh are rebuilt on the main thread.
    int32_t AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context) override;

    // Bulk fill of a camera's nodes from a run of scene nodes of mesh renderers: the
    // main-thread form rebuilds the buffers of changed meshes; the job form hands nodes
    // whose meshes changed or whose materials are not ready back to the main thread.
    static void FillRenderNodesOnMainThread(struct RenderNodeJobContext& context);
    static void FillRenderNodesInJob(struct RenderNodeJobContext& context);

    // The count of mesh renderers in the scene; update jobs size their deferred lists by it.
    static int32_t GetRegisteredCount();
    void RegisterProbeAnchor() override;
    void UnregisterProbeAnchor() override;

    // Set while the renderer draws a tree swaying in a wind state of its own.
    void SetTreeWindActive(bool active) { m_TreeWindActive = active; }
    bool IsTreeWindActive() const { return m_TreeWindActive; }

    // Mesh message handlers.
    void OnMeshModified() { UpdateLocalBounds(); }
    void OnMeshDeleted(const Mesh* mesh);

private:
    static MeshRenderer* FillableMeshRenderer(const struct SceneNode* node);
    int32_t FillMeshRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context, bool bulk);

    Mesh* m_CachedMesh = nullptr;
    Mesh* m_CachedAdditionalVertexStreams = nullptr;
    MeshUserNode m_MeshNode;
    MeshUserNode m_AdditionalStreamsNode;
    PPtr<Mesh> m_FilterMesh;
    PPtr<Mesh> m_AdditionalVertexStreams;
    uint8_t m_NodeFlagsBase = 0;
    bool m_TreeWindActive = false;
};

// Registers the class and its mesh message handlers (run from the class's start-up).
void RegisterMeshRendererClass();
