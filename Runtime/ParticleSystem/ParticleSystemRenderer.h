#pragma once
// ParticleSystemRenderer: the renderer (type 7) that draws the particles and trails of the
// particle system on its game object. It keeps the drawing settings, the list of vertex
// streams its geometry carries, up to four meshes for mesh particles (the usable ones
// cached packed from slot 0, a strip mesh with a triangle-list copy of its indices) and the
// mask interaction that binds one of three shared stencil states.
//
// Stored form (class version 6), after the renderer fields: m_RenderMode, m_SortMode
// (UInt16 each), eight floats (m_MinParticleSize, m_MaxParticleSize,
// m_CameraVelocityScale, m_VelocityScale, m_LengthScale, m_SortingFudge,
// m_NormalDirection, m_ShadowBias), m_RenderAlignment, m_Pivot, m_Flip, four bools
// (m_UseCustomVertexStreams, m_EnableGPUInstancing, m_ApplyActiveColorSpace,
// m_AllowRoll), align, m_VertexStreams (a vector of UInt8 ids), align, m_Mesh .. m_Mesh3,
// m_MaskInteraction.

#include <atomic>
#include <cstdint>

#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/ParticleRenderData.h"
#include "Runtime/ParticleSystem/ParticleVertexStreams.h"
#include "Runtime/Utilities/dynamic_array.h"

class ComputeBuffer;
class Mesh;
class ParticleSystem;
struct DeviceStencilState;

class ParticleSystemRenderer : public Renderer
{
public:
    typedef Renderer Super;
    static constexpr int kVersion = 6;
    static constexpr int kMeshSlots = 4;
    // Stream ids are 0..44; the list ends with 45.
    static constexpr uint8_t kVertexStreamEnd = 45;
    static constexpr int kMaxVertexStreams = 45;

    enum RenderMode : int32_t
    {
        kRenderBillboard = 0,
        kRenderStretch = 1,
        kRenderHorizontalBillboard = 2,
        kRenderVerticalBillboard = 3,
        kRenderMesh = 4,
        kRenderNone = 5,
    };
    enum RenderAlignment : int32_t
    {
        kAlignView = 0,
        kAlignWorld = 1,
        kAlignLocal = 2,
        kAlignFacing = 3,
        kAlignVelocity = 4,
    };

    ParticleSystemRenderer(MemLabelId label, int creationMode);
    ~ParticleSystemRenderer() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    static void InitializeClass();
    static void CleanupClass();

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void Reset() override;
    void ResetToDefaults() override;
    // Sizes: the minimum 0 unless above 0, the maximum at least the minimum; the normal
    // direction and each flip component in [0, 1].
    void CheckConsistency() override;
    // At least two materials (the second draws the trails), the cached meshes rebuilt and
    // the mask property written.
    void OnLoaded(int loadMode) override;
    void CleanupBeforeDestroy() override;
    // The particle system hears of the renderer's visibility, to cull or resume itself.
    void BecameVisible() override;
    void BecameInvisible() override;
    // Tells the system whether it is rendered (allowed on an active game object); an
    // allowed renderer asks for its bounds again.
    void SetRenderingAllowed(bool allowed) override;
    bool SetMaterialID(int32_t instanceID, uint32_t index) override;

    // The settings of the field table.
    void SetDefaults();

    // Rebuilds the usable meshes from the four references: a mesh without readable data
    // is dropped with a warning, one with other than one sub-mesh is skipped with an error.
    void UpdateCachedMeshes();
    // "_MaskInteractionEnabled" in the renderer's own properties: 1 when masked, else 0.
    void UpdateMaskInteractionProperty();
    // The meshes among the four references that exist.
    int GetMeshCount() const;
    // A deleted mesh leaves every cached slot it held.
    void OnMeshDeleted(const Mesh* mesh);

    Mesh* GetCachedMesh(int slot) const { return m_CachedMeshes[slot]; }
    // The triangle list of a cached strip mesh, empty otherwise.
    const dynamic_array<uint32_t>& GetCachedMeshIndices(int slot) const { return m_CachedIndices[slot]; }
    const Vector3f& GetMeshBoundsMin() const { return m_MeshBoundsMin; }
    const Vector3f& GetMeshBoundsMax() const { return m_MeshBoundsMax; }
    int32_t GetMeshID(int slot) const { return m_Meshes[slot].GetInstanceID(); }
    void SetMeshID(int slot, int32_t instanceID) { m_Meshes[slot].SetInstanceID(instanceID); }

    // The stream ids up to the terminator.
    int GetVertexStreamCount() const;
    const uint8_t* GetVertexStreams() const { return m_VertexStreams; }
    // At most 45 ids are kept.
    void SetVertexStreams(const uint8_t* ids, int count);
    uint32_t GetStreamLayoutHash() const { return m_StreamLayoutHash; }
    void SetStreamLayoutHash(uint32_t hash) { m_StreamLayoutHash = hash; }
    // Rebuilds the effective stream list, stride, channels and hash when the hash is 0
    // (or when forced); returns the hash.
    uint32_t UpdateVertexStreamLayout(bool force = false);
    const ParticleVertexLayout& GetVertexLayout() const { return m_Layout; }
    uint32_t GetTrailFormat() const { return m_TrailFormat; }
    void SetTrailFormat(uint32_t format) { m_TrailFormat = format; }

    // This frame's submission, copied into the render node.
    ParticleRenderData& GetRenderData() { return m_RenderData; }
    const ParticleRenderData& GetRenderData() const { return m_RenderData; }
    // A node when the submission left something to draw, else -1.
    int32_t AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context) override;
    // The node's batching key from the layout hash, the trail format and the two sprite
    // textures.
    uint32_t GetBatchingKey() const;
    // The per-camera submission of the visible particle renderers (the renderer type's
    // callback): `camera` is a RendererCallbackCameraData.
    static void PrepareGeometryJobs(void** renderers, size_t count, void* camera);

    // Mesh particles are drawn with procedural instancing: allowed, the device instances,
    // and the first material's shader has a procedural-instancing pass in its active
    // subshader.
    bool UsesGPUInstancing() const;
    // Mesh particles turn about an axis of their own.
    bool RendersMeshes() const { return renderMode == kRenderMesh; }
    // The renderer's two requests for the noise arrays (set 0 or 1).
    bool RequestsNoiseSet(int set) const { return set == 0 ? m_UsesNoiseSum : m_UsesNoiseImpulse; }
    void SetNoiseRequests(bool sum, bool impulse)
    {
        m_UsesNoiseSum = sum;
        m_UsesNoiseImpulse = impulse;
    }

    // The particle system tells its renderer after every finished update that fresh
    // particles are there to draw, and when it leaves the updated systems that there are
    // none any more.
    // An update also moves the bounds the renderer is culled with.
    void OnSystemUpdated();
    // The instancing buffer for `particleCount` records of `stride` bytes: kept while it
    // holds that many of that stride, else made anew with the count rounded up to a
    // multiple of 32, so a growing system makes a new one only now and then.
    ComputeBuffer* EnsureInstanceBuffer(size_t particleCount, uint32_t stride);
    ComputeBuffer* GetInstanceBuffer() const { return m_InstanceBuffer; }
    void ReleaseInstanceBuffer();
    // Marks the renderer's transform for the bounds system when the renderer is in the
    // scene, so its boxes are made again before they are next read.
    virtual void RequestBoundsUpdate();
    // The bounds system's step for one moved renderer (update jobs, own renderer only):
    // the system's matrices follow the transform, then the local and world boxes, the
    // world matrix and the scene's bounds entry are stored.
    void UpdateTransformAndBounds(const Matrix4x4f& worldMatrix, int32_t transformType, int32_t frameIndex, AABB* sceneBounds);
    void OnSystemNoLongerUpdated() { m_HasUpdatedParticles = false; }
    bool HasUpdatedParticles() const { return m_HasUpdatedParticles; }

    // The three stencil states of mask interaction: 0 stencil off, 1 and 2 tested against
    // reference 1 (compare codes 4 and 5). Made when graphics start and when the device is
    // made again; null before.
    static void CreateMaskStencilStates();
    static void ReleaseMaskStencilStates();
    static const DeviceStencilState* GetMaskStencilState(int index);
    static constexpr int kMaskStencilReference = 1;
    // The state the draws of this renderer bind, null for none.
    const DeviceStencilState* GetDrawStencilState() const;

    int32_t renderMode = kRenderBillboard;
    int32_t sortMode = 0;
    float minParticleSize = 0.0f;
    float maxParticleSize = 0.5f;
    float cameraVelocityScale = 0.0f;
    // Stretched billboards: a particle's drawn length is velocityScale times its speed plus
    // lengthScale times its size.
    float velocityScale = 0.0f;
    float lengthScale = 2.0f;
    float sortingFudge = 0.0f;
    float normalDirection = 1.0f;
    float shadowBias = 0.0f;
    int32_t renderAlignment = kAlignView;
    Vector3f pivot = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f flip = Vector3f(0.0f, 0.0f, 0.0f);
    bool useCustomVertexStreams = false;
    bool enableGPUInstancing = true;
    bool applyActiveColorSpace = true;
    bool allowRoll = true;
    int32_t maskInteraction = 0;

private:
    template<typename Fields>
    void TransferVertexStreams(Fields& fields);
    // Legacy bit mask of data older than the stream list.
    void ReadVertexStreamMask(int32_t mask);
    void ClearCachedSlot(int slot);

    bool m_UsesNoiseSum = false;
    bool m_UsesNoiseImpulse = false;
    uint32_t m_StreamLayoutHash = 0;
    bool m_LayoutInstanced = false;
    uint32_t m_TrailFormat = 0;
    uint8_t m_VertexStreams[kMaxVertexStreams + 1];
    Vector3f m_MeshBoundsMin;
    Vector3f m_MeshBoundsMax;
    Mesh* m_CachedMeshes[kMeshSlots] = {nullptr, nullptr, nullptr, nullptr};
    ListNode<Object> m_MeshUsers[kMeshSlots];
    // The mesh whose user list each node was linked into.
    const Mesh* m_LinkedMeshes[kMeshSlots] = {nullptr, nullptr, nullptr, nullptr};
    dynamic_array<uint32_t> m_CachedIndices[kMeshSlots];
    PPtr<Mesh> m_Meshes[kMeshSlots];
    bool m_HasUpdatedParticles = false;
    ComputeBuffer* m_InstanceBuffer = nullptr;
    ParticleVertexLayout m_Layout;
    ParticleRenderData m_RenderData;
};

void RegisterParticleSystemRendererClass();
// The renderer's local and world boxes from its system's particle bounds: a world-space
// system's box is the world box, the others' is the local box carried by the system's
// matrix (each axis stretched to the largest scale for view-aligned particles); without a
// system a zero box at the position.
void ComputeParticleRendererBoxes(const ParticleSystem* system, int32_t renderAlignment, const Vector3f& position, AABB& local, AABB& world);
// The renderer type's transform-change system (class initialisation and clean-up).
void RegisterParticleRendererBounds();
void UnregisterParticleRendererBounds();
