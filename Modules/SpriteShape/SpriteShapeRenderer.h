#pragma once
// SpriteShapeRenderer: draws one mesh made of several sub-meshes. Sub-mesh i is textured
// by the shape texture (sprite index 0) or by sprite k's texture (sprite index k >= 1,
// m_Sprites[k - 1]); all are tinted by one colour and may be drawn inside or outside
// sprite masks. The geometry is a shared, counted record: a producer takes the writable
// geometry, fills it (normally in a job whose fence it leaves in the renderer), and marks
// it pending; the next node preparation completes it on the main thread, uploads it and
// takes its bounds, which the renderer applies at the next "OnWillRenderObject". Render
// nodes hold their own reference, so a geometry being drawn is never changed in place.
//
// Stored form (after the renderer fields): "m_Color" ColorRGBA, "m_MaskInteraction" int,
// "m_ShapeTexture" PPtr<Texture2D>, "m_Sprites" vector of PPtr<Sprite>, align,
// "m_LocalAABB" AABB.

#include <atomic>
#include <cstdint>

#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/dynamic_array.h"

class MeshBuffers;
struct DeviceStencilState;
class Texture2D;
struct SharedMeshData;

struct SpriteShapeTextureRecord
{
    int32_t textureID = 0;
    float texelWidth = 0;  // 1 / texture width
    float texelHeight = 0; // 1 / texture height
    int32_t spriteIndex = 0; // 0: the shape texture, k: m_Sprites[k - 1]
};

class SpriteShapeGeometry
{
public:
    static SpriteShapeGeometry* Create(MemLabelId label);
    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The last release lets the GPU buffers, the mesh and the record go.
    void Release();
    int GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    MemLabelId label;
    dynamic_array<int32_t> spriteIndices;
    MeshBuffers* buffers = nullptr;
    SharedMeshData* mesh = nullptr;
    dynamic_array<SpriteShapeTextureRecord> textures;
    AABB bounds;

private:
    explicit SpriteShapeGeometry(MemLabelId memoryLabel);
    ~SpriteShapeGeometry();
    std::atomic<int32_t> m_RefCount{1};
};

class SpriteShapeRenderer : public Renderer
{
public:
    typedef Renderer Super;
    SpriteShapeRenderer(MemLabelId label, int creationMode);
    ~SpriteShapeRenderer() override;
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    NUVRO_DECLARE_FIELD_TRANSFERS;

    void OnLoaded(int loadMode) override;
    void CleanupBeforeDestroy() override;
    void Reset() override;
    int32_t AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context) override;

    // The geometry with one more reference, which the caller releases; a geometry others
    // still hold is replaced by a copy of it first.
    SpriteShapeGeometry* GetWritableGeometry();
    const SpriteShapeGeometry& GetGeometry() const { return *m_Geometry; }
    // A producer filled the writable geometry (its job's fence, when there is one).
    void MarkGeometryPending(const JobFence& fence);
    // With queryOnly: whether no geometry is pending. Otherwise completes a pending one.
    bool EnsureGeometry(bool queryOnly);
    void RebuildTextureRecords();
    void OnWillRenderObject();

    // With a new device: the mask interaction states, and every live shape reloaded so
    // that its geometry is uploaded again. Before the device goes: every shape's GPU
    // buffers released and the states forgotten.
    static void OnGraphicsInitialized();
    static void OnGraphicsReleased();
    static void CreateMaskInteractionStates();
    static const DeviceStencilState* GetMaskInteractionState(int32_t interaction);

    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    int32_t GetMaskInteraction() const { return m_MaskInteraction; }
    void SetMaskInteraction(int32_t interaction) { m_MaskInteraction = interaction; }
    void SetShapeTexture(int32_t instanceID) { m_ShapeTexture.SetInstanceID(instanceID); }
    dynamic_array<PPtr<Object>>& GetSprites() { return m_Sprites; }
    const AABB& GetShapeLocalAABB() const { return m_ShapeLocalAABB; }
    void SetShapeLocalAABB(const AABB& bounds) { m_ShapeLocalAABB = bounds; }
    bool AreBoundsDirty() const { return m_BoundsDirty; }
    bool IsGeometryPending() const { return m_GeometryPending; }

private:
    void CompleteGeometryJob();
    void ApplyShapeBounds();

    AABB m_ShapeLocalAABB;
    ColorRGBAf m_Color = ColorRGBAf(1, 1, 1, 1);
    PPtr<Object> m_ShapeTexture;
    dynamic_array<PPtr<Object>> m_Sprites;
    int32_t m_MaskInteraction = 0;
    JobFence m_GeometryFence;
    SpriteShapeGeometry* m_Geometry;
    bool m_BoundsDirty = true;
    bool m_GeometryPending = false;
};

// What a shape node holds: its geometry (one reference), the colour, the sub-mesh count,
// the mask interaction, then one entry per sub-mesh.
struct SpriteShapeNodeEntry
{
    float texelSize[4]; // 1 / width, 1 / height, width, height
    int32_t textureID;
};
struct SpriteShapeNodeData
{
    SpriteShapeGeometry* geometry;
    ColorRGBAf color;
    uint64_t subMeshCount;
    int32_t maskInteraction;
    SpriteShapeNodeEntry* Entries() { return reinterpret_cast<SpriteShapeNodeEntry*>(this + 1); }
    const SpriteShapeNodeEntry* Entries() const { return reinterpret_cast<const SpriteShapeNodeEntry*>(this + 1); }
};

void DrawSpriteShapeNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int subMesh);
void CleanupSpriteShapeNode(RenderNodeQueue& queue, uint32_t nodeIndex);
void RegisterSpriteShapeRendererClass();
