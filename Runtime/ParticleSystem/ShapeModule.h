#pragma once
// Shape: where new particles start and which way they head. A primitive shape (sphere,
// hemisphere, cone, box, circle, edge, donut, rectangle) or a mesh or sprite source,
// placed by its own offset, rotation and scale; the radius, the arc and the walk over a
// mesh are each a setting with a placement mode, whose moving modes advance a phase every
// step. The module keeps its own four-lane generator, seeded with the system.

#include <cstdint>

#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/MultiModeParameter.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/kernels/ShapeMeshCache.h"

class Mesh;
class ParticleSystemParticles;
struct SharedMeshData;
class MeshRenderer;
class Object;
class RenderableSprite;
class Renderer;
class SkinnedMeshRenderer;
struct SkinRecord;
class Texture2D;

// The sprite a sprite or sprite-renderer object shows (with the sprite's instance ID), or
// null. The sprite classes live above this library: the sprite module installs it.
typedef RenderableSprite* (*ShapeSpriteResolver)(Object& source, int32_t& spriteInstanceID);
void SetShapeSpriteResolver(ShapeSpriteResolver resolver);
ShapeSpriteResolver GetShapeSpriteResolver();

enum ShapeType : int32_t
{
    kShapeSphere = 0,
    kShapeSphereSurface = 1, // obsolete
    kShapeHemisphere = 2,
    kShapeHemisphereSurface = 3, // obsolete
    kShapeCone = 4,
    kShapeBox = 5,
    kShapeMesh = 6,
    kShapeConeRim = 7, // obsolete
    kShapeConeVolume = 8,
    kShapeConeVolumeSurface = 9, // obsolete
    kShapeCircle = 10,
    kShapeCircleRim = 11, // obsolete
    kShapeSingleSidedEdge = 12,
    kShapeMeshRenderer = 13,
    kShapeSkinnedMeshRenderer = 14,
    kShapeBoxSurface = 15,
    kShapeBoxEdge = 16,
    kShapeDonut = 17,
    kShapeRectangle = 18,
    kShapeSprite = 19,
    kShapeSpriteRenderer = 20,
    kShapeTypeCount = 21,
};

enum MeshPlacementMode : int32_t
{
    kMeshPlacementVertex = 0,
    kMeshPlacementEdge = 1,
    kMeshPlacementTriangle = 2,
};

enum MultiModeParameterMode : int32_t
{
    kMultiModeRandom = 0,
    kMultiModeLoop = 1,
    kMultiModePingPong = 2,
    kMultiModeBatchSpread = 3,
};

enum TextureClipChannel : int32_t
{
    kTextureClipRed = 0,
    kTextureClipGreen = 1,
    kTextureClipBlue = 2,
    kTextureClipAlpha = 3,
};

class ShapeModule : public ParticleSystemModule
{
public:
    explicit ShapeModule(MemLabelId label = kMemParticles);
    // Enabled, a cone of 25 degrees and radius 1 over the whole arc; the source
    // references are kept, the run-time caches, phases and emitted count cleared.
    void Reset() override;
    // Version 6; every field clamped after it is visited, older data upgraded.
    template<typename Fields>
    void TransferFields(Fields& fields);

    // Lane i of the generator from seed + 367 i; the phases and the emitted count start over.
    void Seed(uint32_t seed);
    // One step: each phase takes its speed at the system's normalised time (the upper
    // value of its curve) times dt; the previous values are kept for interpolation.
    void UpdatePhases(float normalizedTime, float dt);

    // Start positions and directions of the new particles [first, count): the offset is
    // added to the positions the main module gave them and the direction replaces their
    // velocity. emitter's 3x3 takes shape space into the simulation space; the k-th new
    // particle left the frame's end the fraction timingStep (timingOffset + k) before it.
    void EmitParticles(const Vector3f& shapeScale, ParticleSystemParticles& particles, float timingStep, float timingOffset,
                       const Matrix4x4f& emitter, size_t first, bool deriveAxis, uint32_t emittedCount);

    // The box new particles start in, grown along their start directions by the travel
    // range (s0, s1): the smallest and largest distance a particle moves along its start
    // direction. A random direction makes the travel non-negative. False (bounds
    // untouched) for the obsolete types.
    bool CalculateBounds(Vector3f& boundsMin, Vector3f& boundsMax, const Vector3f& shapeScale, float& s0, float& s1) const;

    static bool IsMeshSource(int32_t type)
    {
        return type == kShapeMesh || type == kShapeMeshRenderer || type == kShapeSkinnedMeshRenderer || type == kShapeSprite ||
               type == kShapeSpriteRenderer;
    }
    static bool IsBoxFamily(int32_t type) { return type == kShapeBox || type == kShapeBoxSurface || type == kShapeBoxEdge; }

    // When the owning system is loaded: out of the previous mesh's users, the source
    // resolved for `system` (whose node joins the mesh's users), then seeded.
    void OnLoaded(Object& system, uint32_t seed);
    // The source that `type` selects: the mesh (a mesh's, or the one a renderer draws) or
    // the sprite (a sprite's, or the one a sprite renderer shows), its bounds, and the
    // emission cache built. A mesh that keeps no CPU data is refused with a warning and its
    // reference cleared; a kept mesh is clamped to its sub-meshes and joins the owner's users.
    void ResolveMeshSource();
    // The emission cache of the cached mesh or sprite; a source of quads, points or no
    // positions is reported and forgotten. Also what a change of the cached mesh runs.
    void BuildMeshCache();
    // The cached mesh went away.
    void OnMeshDeleted() { m_CachedMeshID = 0; }
    // Out of the mesh's users list, if in one.
    void UnregisterMeshUser() { m_MeshUserNode.RemoveFromList(); }
    // The used sub-meshes' colours from a renderer source's materials ("_Color", else
    // "_TintColor", else opaque white); white for other sources.
    void UpdateSubMeshColors();

    // On the main thread before each update: the texture's pixels copied when its
    // reference changed (an unreadable texture is reported); the source resolved again
    // when its object or the sub-mesh settings changed, a reference on its shared data
    // taken for the update, and for a skinned renderer its skinning for this update under
    // worldToEmitter. systemInstanceID names the system in the warning about a source
    // without area.
    void ValidateSources(int32_t systemInstanceID);
    void ValidateSources(int32_t systemInstanceID, const Matrix4x4f& worldToEmitter);
    // After the update: the shared data and the skinning given back.
    void ReleaseMeshData();
    void ReleaseSources() { ReleaseMeshData(); }
    // Before the system is destroyed: out of the source list and the mesh's users, the
    // sources released.
    void CleanupBeforeDestroy();

    // Four picks in [0, range) from one step of the four-lane generator: multiples of the
    // lane's spread when lane 0 has a spread, plain picks otherwise.
    static void RandomWithSpread(RandomGenerator4& random, const float range[4], const float spread[4], float out[4]);

    int32_t type = kShapeCone;
    float angle = 25.0f;
    float length = 5.0f;
    Vector3f boxThickness = Vector3f(0.0f, 0.0f, 0.0f);
    float radiusThickness = 1.0f;
    float donutRadius = 0.2f;
    Vector3f m_Position = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_Rotation = Vector3f(0.0f, 0.0f, 0.0f); // degrees
    Vector3f m_Scale = Vector3f(1.0f, 1.0f, 1.0f);
    int32_t placementMode = kMeshPlacementVertex;
    int32_t m_MeshMaterialIndex = 0;
    float m_MeshNormalOffset = 0.0f;
    MultiModeParameter m_MeshSpawn;
    PPtr<Mesh> m_Mesh;
    PPtr<MeshRenderer> m_MeshRenderer;
    PPtr<SkinnedMeshRenderer> m_SkinnedMeshRenderer;
    // A sprite and a sprite renderer, stored under their own type names; the sprite
    // classes live above this library, so the references are held as plain objects.
    PPtr<Object> m_Sprite;
    PPtr<Object> m_SpriteRenderer;
    bool m_UseMeshMaterialIndex = false;
    bool m_UseMeshColors = true;
    // Particles are turned to face their start direction (3D rotation).
    bool alignToDirection = false;
    PPtr<Texture2D> m_Texture;
    int32_t m_TextureClipChannel = kTextureClipAlpha;
    float m_TextureClipThreshold = 0.0f;
    int32_t m_TextureUVChannel = 0;
    bool m_TextureColorAffectsParticles = true;
    bool m_TextureAlphaAffectsParticles = true;
    bool m_TextureBilinearFiltering = false;
    float randomDirectionAmount = 0.0f;
    float sphericalDirectionAmount = 0.0f;
    float randomPositionAmount = 0.0f;
    MultiModeParameter radius;
    MultiModeParameter arc;

    // Run-time state, never stored.
    RandomGenerator4 m_Random;
    float m_RadiusPhase = 0.0f;
    float m_RadiusPhasePrevious = 0.0f;
    float m_ArcPhase = 0.0f;
    float m_ArcPhasePrevious = 0.0f;
    float m_MeshSpawnPhase = 0.0f;
    float m_MeshSpawnPhasePrevious = 0.0f;
    uint32_t m_EmittedCount = 0;
    // The mesh source's emission cache, the mesh it was built for and the settings it was
    // built with, and the mesh data held for one update.
    ShapeMeshCache m_MeshCache;
    int32_t m_CachedMeshID = 0;
    RenderableSprite* m_CachedSprite = nullptr;
    int32_t m_CachedSpriteID = 0;
    int32_t m_CachedMaterialIndex = 0;
    bool m_CachedUseMaterialIndex = false;
    bool m_CachedUseMeshColors = true;
    int32_t m_CachedPlacementMode = kMeshPlacementVertex;
    // The mesh source's extent (its first sub-mesh's local box): centre and half size.
    Vector3f m_CachedBoundsCenter = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_CachedBoundsExtent = Vector3f(0.0f, 0.0f, 0.0f);
    SharedMeshData* m_MeshData = nullptr;
    SkinRecord* m_SkinningSnapshot = nullptr;
    // The system this module belongs to, and its node in the cached mesh's users list.
    Object* m_OwnerSystem = nullptr;
    ListNode<Object> m_MeshUserNode;
    // The texture's mip 0 as 8-bit texels, copied when the texture reference changes.
    int32_t m_CachedTextureID = 0;
    dynamic_array<uint32_t> m_TexturePixels;
    int32_t m_TextureWidth = 0;
    int32_t m_TextureHeight = 0;

    // Its place in the list of shape modules that emit from a mesh, sprite or renderer
    // source, through which a change of the source reaches them.
    ParticleListLink sourceLink;

private:
    template<typename Fields>
    void UpgradeStoredData(Fields& fields);
    void UpdateTexturePixels();
    // The mesh or sprite the type's reference stands for now, and for a renderer source
    // the renderer.
    Mesh* CurrentSourceMesh(Renderer** renderer = nullptr) const;
    RenderableSprite* CurrentSourceSprite(int32_t& spriteInstanceID) const;
    void TakeSourceData();
    void ClearMeshCache();
};
