#pragma once
// The halo manager: one flat entry per halo (transform, colour, size, layer mask, owner
// kind) in insertion order, with handles unique among the live entries (the last entry's
// handle + 1, so a freed top handle is handed out again). A camera draws all of its halos
// in one triangle-strip draw after its opaque geometry: each halo is a 21-vertex fan whose
// centre is pushed a third of the size towards the viewer and whose rim is the square
// around the point; the globally bound halo falloff texture makes it round. Halos nearer
// than twice their size fade out, nearer than their size are not drawn. The vertices are
// written by geometry jobs, 64 halos per job.
//
// A halo's transform carries the interest bit of its owner kind's hierarchy system, so a
// transform replaced by another (a RectTransform put in its place) moves the entry onto
// the new transform; the replaced one is gone by then and is never read again.
//
// Main thread only; the jobs read copies of the entries.

#include <cstdint>

#include "Runtime/Graphics/Lighting/Presentation/LightPresentation.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Utilities/dynamic_array.h"

struct ShaderPassContext;

inline constexpr uint32_t kHaloVerticesPerHalo = 21;
inline constexpr uint32_t kHaloVertexSize = 24;
inline constexpr uint32_t kHalosPerBatch = 64;

struct HaloEntry
{
    Transform* transform = nullptr;
    Vector3f worldPosition = Vector3f(0, 0, 0);
    Vector3f viewPosition = Vector3f(0, 0, 0);
    ColorRGBA32 color{0, 0, 0, 255};
    float size = 1.0f;
    int32_t handle = 0;
    uint32_t layerMask = 1;
    int32_t ownerKind = kHaloOwnerHalo;
};

struct HaloVertex
{
    float position[3];
    ColorRGBA32 color;
    float uv[2];
};
static_assert(sizeof(HaloVertex) == kHaloVertexSize);

// What one geometry job writes: copies of up to 64 accepted entries.
struct HaloBatch
{
    HaloEntry halos[kHalosPerBatch];
    Vector3f cameraPosition = Vector3f(0, 0, 0);
    uint32_t count = 0;
    bool worldSpace = false;
};

// The camera as the halos are drawn for it.
struct HaloView
{
    Matrix4x4f worldToView;
    Vector3f cameraPosition = Vector3f(0, 0, 0);
    uint32_t cullingMask = ~0u;
    // Stereo cameras build the halos in world space, facing the camera.
    bool worldSpace = false;
};

class EngineHaloManager : public HaloManager
{
public:
    static void Create();
    static void Destroy();

    int32_t AddHalo(int32_t ownerKind) override;
    void UpdateHalo(int32_t handle, Transform* transform, ColorRGBA32 color, uint32_t layerMask, const SharedLightData& light, float size) override;
    void DeleteHalo(int32_t handle) override;
    // The same for a Halo component, which has no light record.
    void UpdateHalo(int32_t handle, Transform* transform, ColorRGBA32 color, uint32_t layerMask, float size);

    bool HasHalosToDraw() const { return !m_Halos.empty(); }
    // Refreshes every entry's positions and splits those the view accepts (in front by at
    // least their size, on a layer of the culling mask) into batches of 64. Answers the
    // number of halos accepted.
    uint32_t CollectBatches(const HaloView& view, dynamic_array<HaloBatch>& batches);
    // Draws the accepted halos with the halo material's first pass; nothing without
    // entries, a material or a device.
    void RenderHalos(const HaloView& view, ShaderPassContext& passContext);

    const dynamic_array<HaloEntry>& GetEntries() const { return m_Halos; }
    static TransformHierarchyChangeSystemHandle GetReplacementSystem(int ownerKind);

private:
    EngineHaloManager();
    ~EngineHaloManager();
    HaloEntry* Find(int32_t handle);
    void SetTransform(HaloEntry& entry, Transform* transform);
    static void OnTransformReplaced(const TransformAccess* accesses, uint32_t count);

    dynamic_array<HaloEntry> m_Halos;
};

// The manager while the halo classes are registered, else null.
EngineHaloManager* GetHaloManager();

// Writes the 21 vertices of each halo of the batch, one strip joined by doubled centres.
void FillHaloVertices(const HaloBatch& batch, HaloVertex* out);
