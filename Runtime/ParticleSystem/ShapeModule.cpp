// The shape module's settings and stored record (version 6):
//
//   enabled, align, type, angle, length, boxThickness, radiusThickness, donutRadius,
//   m_Position, m_Rotation, m_Scale, placementMode, m_MeshMaterialIndex,
//   m_MeshNormalOffset, m_MeshSpawn (mode, spread, speed), m_Mesh, m_MeshRenderer,
//   m_SkinnedMeshRenderer, m_Sprite, m_SpriteRenderer, m_UseMeshMaterialIndex,
//   m_UseMeshColors, alignToDirection, align, m_Texture, m_TextureClipChannel,
//   m_TextureClipThreshold, m_TextureUVChannel, three texture switches, align,
//   randomDirectionAmount, sphericalDirectionAmount, randomPositionAmount,
//   radius (value, mode, spread, speed), arc (value, mode, spread, speed)
//
// Older records are upgraded by the type-tree read after the fields.

#include "Runtime/ParticleSystem/ShapeModule.h"

#include <algorithm>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinRecord.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/2D/SpriteRendering.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/ParticleModuleTransferHelpers.h"
#include "Runtime/ParticleSystem/kernels/ShapeKernels.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

namespace
{
// The vector fields of the record carry this meta flag in the type tree.
constexpr uint32_t kShapeVectorMetaFlags = 0x200000;

using particle_transfer::ClampInt;
using particle_transfer::ClampToRange;

// Written as a greater-than test so that NaN, which fails the comparison, also becomes 0; -3 gives
// 0, while 2.5 and infinity pass through.
float PositiveOrZero(float value)
{
    return value > 0.0f ? value : 0.0f;
}

// Turns a parameter into a plain value: random mode, no spread, and a constant speed of 1. The
// record upgrade uses it as well as Reset, so that a value from an old record carries no leftover
// mode or speed curve.
void ResetParameter(MultiModeParameter& parameter, float value)
{
    parameter.value = value;
    parameter.mode = kMultiModeRandom;
    parameter.spread = 0.0f;
    parameter.speed.Reset(kMMCScalar, 1.0f);
}
} // namespace

// The kind given to each of the three parameters is set here and is not touched by Reset. The
// generator is seeded here for the same reason: Reset leaves m_Random alone, so without this line
// it would have no defined start before Seed is called.
ShapeModule::ShapeModule(MemLabelId label)
    : ParticleSystemModule(true), m_MeshSpawn(MultiModeParameter::kPlain, label), radius(MultiModeParameter::kMinimum, label),
      arc(MultiModeParameter::kAngle, label)
{
    m_Random.SetSameSeed(0);
    Reset();
}

// The held mesh data, the skinning record, the owner and the node in the mesh's users list are
// left as they are. Giving those back is the work of ReleaseMeshData and UnregisterMeshUser.
void ShapeModule::Reset()
{
    enabled = true;
    type = kShapeCone;
    angle = 25.0f;
    length = 5.0f;
    boxThickness = Vector3f(0.0f, 0.0f, 0.0f);
    radiusThickness = 1.0f;
    donutRadius = 0.2f;
    m_Position = Vector3f(0.0f, 0.0f, 0.0f);
    m_Rotation = Vector3f(0.0f, 0.0f, 0.0f);
    m_Scale = Vector3f(1.0f, 1.0f, 1.0f);
    placementMode = kMeshPlacementVertex;
    m_MeshMaterialIndex = 0;
    m_MeshNormalOffset = 0.0f;
    ResetParameter(m_MeshSpawn, 0.0f);
    m_UseMeshMaterialIndex = false;
    m_UseMeshColors = true;
    alignToDirection = false;
    m_TextureClipChannel = kTextureClipAlpha;
    m_TextureClipThreshold = 0.0f;
    m_TextureUVChannel = 0;
    m_TextureColorAffectsParticles = true;
    m_TextureAlphaAffectsParticles = true;
    m_TextureBilinearFiltering = false;
    randomDirectionAmount = 0.0f;
    sphericalDirectionAmount = 0.0f;
    randomPositionAmount = 0.0f;
    ResetParameter(radius, 1.0f);
    ResetParameter(arc, 360.0f);
    m_RadiusPhase = m_RadiusPhasePrevious = 0.0f;
    m_ArcPhase = m_ArcPhasePrevious = 0.0f;
    m_MeshSpawnPhase = m_MeshSpawnPhasePrevious = 0.0f;
    m_EmittedCount = 0;
    // With no cached mesh and no cached sprite, the next ValidateSources has to resolve a mesh or
    // sprite source again, even if its reference did not change.
    m_CachedMeshID = 0;
    m_CachedSprite = nullptr;
    m_CachedSpriteID = 0;
    m_MeshCache.Clear();
    m_CachedBoundsCenter = m_CachedBoundsExtent = Vector3f(0.0f, 0.0f, 0.0f);
    // A live texture's ID no longer matches after this, so UpdateTexturePixels copies the pixels
    // again.
    m_CachedTextureID = 0;
    m_TexturePixels.resize_uninitialized(0);
}

// One function describes the record for every transfer, so the order of the visits is the stored
// layout. Moving, adding or dropping a visit changes the format and calls for a new version number
// and an upgrade step.
template<typename Fields>
void ShapeModule::TransferFields(Fields& fields)
{
    using namespace particle_transfer;
    fields.Version(6);
    TransferEnabled(fields, *this);
    // Each field is clamped as soon as it is visited, so a writer writes what it finds.
    int32_t storedType = type;
    fields.Basic("type", storedType);
    // The obsolete types lie inside this range and pass unchanged, which UpgradeStoredData depends
    // on: it has to see the old number to replace it.
    type = ClampInt(storedType, 0, kShapeTypeCount - 1);
    fields.Basic("angle", angle);
    angle = ClampToRange(angle, 0.0f, 90.0f);
    fields.Basic("length", length);
    length = PositiveOrZero(length);
    fields.Value("boxThickness", boxThickness, kShapeVectorMetaFlags);
    for (int axis = 0; axis < 3; ++axis)
        boxThickness[axis] = ClampToRange(boxThickness[axis], 0.0f, 1.0f);
    TransferUnitFloat(fields, "radiusThickness", radiusThickness);
    fields.Basic("donutRadius", donutRadius);
    // The lower limit keeps the donut's ring radius above zero; there is no upper limit.
    donutRadius = ClampToRange(donutRadius, 0.0001f, INFINITY);
    // Position, rotation and scale take whatever the record holds, negative values included, and
    // so does m_MeshNormalOffset below.
    fields.Value("m_Position", m_Position, kShapeVectorMetaFlags);
    fields.Value("m_Rotation", m_Rotation, kShapeVectorMetaFlags);
    fields.Value("m_Scale", m_Scale, kShapeVectorMetaFlags);
    int32_t storedPlacement = placementMode;
    fields.Basic("placementMode", storedPlacement);
    placementMode = ClampInt(storedPlacement, kMeshPlacementVertex, kMeshPlacementTriangle);
    // Just the lower end can be checked here. The upper end depends on the mesh's sub-mesh count
    // and is applied in ResolveMeshSource once the mesh is known.
    TransferNonNegativeInt(fields, "m_MeshMaterialIndex", m_MeshMaterialIndex);
    fields.Basic("m_MeshNormalOffset", m_MeshNormalOffset);
    fields.Record("m_MeshSpawn", "MultiModeParameter", &m_MeshSpawn, [&] { m_MeshSpawn.TransferFields(fields); });
    // The check has to follow the nested record, since its fields are not filled in until the
    // lambda above has run.
    m_MeshSpawn.Validate();
    fields.Reference("m_Mesh", m_Mesh, "Mesh");
    fields.Reference("m_MeshRenderer", m_MeshRenderer, "MeshRenderer");
    fields.Reference("m_SkinnedMeshRenderer", m_SkinnedMeshRenderer, "SkinnedMeshRenderer");
    fields.Reference("m_Sprite", m_Sprite, "Sprite");
    fields.Reference("m_SpriteRenderer", m_SpriteRenderer, "SpriteRenderer");
    fields.Basic("m_UseMeshMaterialIndex", m_UseMeshMaterialIndex);
    fields.Basic("m_UseMeshColors", m_UseMeshColors);
    fields.Basic("alignToDirection", alignToDirection);
    // The padding after the three bools is part of the layout, so a further bool in this group has
    // to be visited before it.
    fields.Align();
    fields.Reference("m_Texture", m_Texture, "Texture2D");
    fields.Basic("m_TextureClipChannel", m_TextureClipChannel);
    m_TextureClipChannel = ClampInt(m_TextureClipChannel, kTextureClipRed, kTextureClipAlpha);
    TransferUnitFloat(fields, "m_TextureClipThreshold", m_TextureClipThreshold);
    fields.Basic("m_TextureUVChannel", m_TextureUVChannel);
    m_TextureUVChannel = ClampInt(m_TextureUVChannel, 0, 7);
    fields.Basic("m_TextureColorAffectsParticles", m_TextureColorAffectsParticles);
    fields.Basic("m_TextureAlphaAffectsParticles", m_TextureAlphaAffectsParticles);
    fields.Basic("m_TextureBilinearFiltering", m_TextureBilinearFiltering);
    fields.Align();
    TransferUnitFloat(fields, "randomDirectionAmount", randomDirectionAmount);
    TransferUnitFloat(fields, "sphericalDirectionAmount", sphericalDirectionAmount);
    fields.Basic("randomPositionAmount", randomPositionAmount);
    // Unlike the two direction amounts this is not a fraction, so it is held at zero or more with
    // no upper limit.
    randomPositionAmount = PositiveOrZero(randomPositionAmount);
    // Up to version 3 the names "radius" and "arc" stood for single floats, so what these two
    // visits leave behind for such a record is replaced in UpgradeStoredData.
    fields.Record("radius", "MultiModeParameter", &radius, [&] { radius.TransferFields(fields); });
    radius.Validate();
    fields.Record("arc", "MultiModeParameter", &arc, [&] { arc.TransferFields(fields); });
    arc.Validate();
    // The test is made at compile time because the upgrade needs GetTransfer to yield a
    // CheckedReadTransfer. For other transfers the call is discarded and UpgradeStoredData is not
    // instantiated. It runs last so that its results replace what the visits above read.
    if constexpr (Fields::kChecked)
        UpgradeStoredData(fields);
}

// The version tests add up rather than exclude one another: a version 2 record passes all four, a
// version 5 record just the one for the sphere arc. Their order matters, because later steps look
// at the type and overwrite the arc that earlier steps set.
template<typename Fields>
void ShapeModule::UpgradeStoredData(Fields& fields)
{
    CheckedReadTransfer& transfer = fields.GetTransfer();
    if (transfer.IsStoredVersionAtMost(4))
    {
        // The scale was kept as box sizes or one mesh scale.
        if (IsBoxFamily(type))
        {
            // Each size starts at 1, the neutral scale, so an axis that receives no stored value
            // is left unscaled.
            float box[3] = {1.0f, 1.0f, 1.0f};
            transfer.TransferBasic(box[0], "boxX", "float");
            transfer.TransferBasic(box[1], "boxY", "float");
            transfer.TransferBasic(box[2], "boxZ", "float");
            m_Scale = Vector3f(box[0], box[1], box[2]);
        }
        else if (type == kShapeMesh || type == kShapeMeshRenderer || type == kShapeSkinnedMeshRenderer)
        {
            float meshScale = 1.0f;
            transfer.TransferBasic(meshScale, "m_MeshScale", "float");
            m_Scale = Vector3f(meshScale, meshScale, meshScale);
        }
        // The surface-only shapes became their volume shapes with no thickness.
        const int32_t replaced[][2] = {{kShapeSphereSurface, kShapeSphere},
                                       {kShapeHemisphereSurface, kShapeHemisphere},
                                       {kShapeConeRim, kShapeCone},
                                       {kShapeConeVolumeSurface, kShapeConeVolume},
                                       {kShapeCircleRim, kShapeCircle}};
        // No replacement is itself an obsolete type, so one match completes the change. A stored
        // type of 7 (cone rim) becomes 4 (cone), and its radiusThickness becomes 0 whatever was
        // read before.
        for (const auto& pair : replaced)
            if (type == pair[0])
            {
                type = pair[1];
                radiusThickness = 0.0f;
                break;
            }
    }
    if (transfer.IsStoredVersionAtMost(3))
    {
        float storedRadius = 1.0f, storedArc = 360.0f;
        transfer.TransferBasic(storedRadius, "radius", "float");
        transfer.TransferBasic(storedArc, "arc", "float");
        // Both become plain random placements: an old radius of 2 and arc of 90 give the values 2
        // and 90 with speed 1. They are validated again because they bypass the checks made after
        // the field visits.
        ResetParameter(radius, storedRadius);
        ResetParameter(arc, storedArc);
        radius.Validate();
        arc.Validate();
    }
    // This has to come after the type replacement, so that an old sphere surface counts as a
    // sphere, and after the old arc is read, so that a stored 90 on a sphere still ends as the
    // full 360.
    if (transfer.IsStoredVersionAtMost(5) && (type == kShapeSphere || type == kShapeHemisphere))
        ResetParameter(arc, 360.0f);
    if (transfer.IsStoredVersionAtMost(2))
    {
        bool randomDirection = false;
        transfer.TransferBasic(randomDirection, "randomDirection", "bool");
        // The old switch was all or nothing, so it maps to the two ends of the present amount.
        randomDirectionAmount = randomDirection ? 1.0f : 0.0f;
    }
}

// Current and previous phases are cleared together, so interpolation after a restart does not
// sweep from an old phase to zero. The mesh and texture caches stay, which means reseeding costs
// no rebuild.
void ShapeModule::Seed(uint32_t seed)
{
    m_Random.SetSeed(seed);
    m_RadiusPhase = m_RadiusPhasePrevious = 0.0f;
    m_ArcPhase = m_ArcPhasePrevious = 0.0f;
    m_MeshSpawnPhase = m_MeshSpawnPhasePrevious = 0.0f;
    m_EmittedCount = 0;
}

// All three phases advance whatever mode their parameter is in, and they are not wrapped here.
// With speed 2 and dt 0.02, a phase of 0.5 becomes 0.54 and 0.5 is kept as the previous value.
void ShapeModule::UpdatePhases(float normalizedTime, float dt)
{
    // The members are references, so the loop below writes straight into the module's own phases
    // although the array itself is const.
    struct Phase
    {
        float& current;
        float& previous;
        const MinMaxCurve& speed;
    };
    const Phase phases[3] = {{m_RadiusPhase, m_RadiusPhasePrevious, radius.speed},
                             {m_ArcPhase, m_ArcPhasePrevious, arc.speed},
                             {m_MeshSpawnPhase, m_MeshSpawnPhasePrevious, m_MeshSpawn.speed}};
    for (const Phase& phase : phases)
    {
        // The old value has to be saved before the addition; the other way round, both ends of the
        // interpolation would be equal.
        phase.previous = phase.current;
        phase.current += dt * phase.speed.Evaluate(normalizedTime, 1.0f);
    }
}

// Joins the module's own placement with the system's scale in one matrix and hands the emission to
// EmitPrimitiveShape. The batch holds a pointer to emitter, so it must not outlive this call.
void ShapeModule::EmitParticles(const Vector3f& shapeScale, ParticleSystemParticles& particles, float timingStep, float timingOffset,
                                const Matrix4x4f& emitter, size_t first, bool deriveAxis, uint32_t emittedCount)
{
    const Matrix4x4f shapeMatrix = shape_emission::ComputeShapeMatrix(*this, four::Set(shapeScale.x, shapeScale.y, shapeScale.z, 0.0f));
    const shape_emission::EmitBatch batch{&emitter, first, timingStep, timingOffset, emittedCount, deriveAxis};
    shape_emission::EmitPrimitiveShape(*this, shapeMatrix, particles, batch);
}

// The copy is keyed by the texture's instance ID, so a change of the pixels inside the same
// texture is not picked up. Without a live texture the pixels and both sizes are cleared.
void ShapeModule::UpdateTexturePixels()
{
    const int32_t id = m_Texture.GetInstanceID();
    Texture2D* texture = m_Texture.Get();
    if (texture != nullptr && id == m_CachedTextureID)
        return;
    // The ID is recorded before the copy is tried, so a texture that cannot be read is reported
    // once per change of reference and not at every update.
    m_CachedTextureID = texture != nullptr ? id : 0;
    m_TexturePixels.resize_uninitialized(0);
    m_TextureWidth = m_TextureHeight = 0;
    if (texture == nullptr)
        return;
    if (!texture->GetIsReadable())
        ErrorStringObject("Ensure Read/Write is enabled on the Particle System's Texture.", id);
    const int32_t width = texture->GetDataWidth(), height = texture->GetDataHeight();
    if (width <= 0 || height <= 0)
        return;
    m_TexturePixels.resize_uninitialized(static_cast<size_t>(width) * static_cast<size_t>(height));
    // The cast below writes the texels straight into the integer array, which works only while a
    // colour is exactly as large as one element.
    static_assert(sizeof(ColorRGBA32) == sizeof(uint32_t));
    if (!texture->GetPixels32(0, reinterpret_cast<ColorRGBA32*>(m_TexturePixels.data()), width * height))
    {
        m_TexturePixels.resize_uninitialized(0);
        return;
    }
    // The sizes are set after the copy has succeeded, so a non-zero width or height means that the
    // pixel array is filled.
    m_TextureWidth = width;
    m_TextureHeight = height;
}

namespace
{
// Null until a resolver is installed; until then CurrentSourceSprite finds no sprite, and sprite
// sources have nothing to emit from.
ShapeSpriteResolver s_ShapeSpriteResolver = nullptr;

// All four bytes are full, so the value is opaque white in any channel order and leaves a colour
// unchanged when multiplied with it.
constexpr uint32_t kShapeOpaqueWhite = 0xFFFFFFFFu;

// A mesh may have more sub-meshes than its renderer has materials: with 3 sub-meshes and 2
// materials, slot 2 falls back to white.
uint32_t ShapeMaterialColor(const Renderer& renderer, uint32_t slot)
{
    if (slot >= renderer.GetMaterialCount())
        return kShapeOpaqueWhite;
    Material* material = PPtr<Material>(renderer.GetMaterialID(slot)).Get();
    if (material == nullptr)
        return kShapeOpaqueWhite;
    // The name lookups are made once, on the first call that gets this far, and the IDs are kept
    // for later calls.
    static const int32_t color = GetPropertyNameID("_Color");
    static const int32_t tint = GetPropertyNameID("_TintColor");
    if (material->HasProperty(color))
        return ColorRGBA32::FromColorRGBAf(material->GetColor(color)).GetUInt32();
    if (material->HasProperty(tint))
        return ColorRGBA32::FromColorRGBAf(material->GetColor(tint)).GetUInt32();
    return kShapeOpaqueWhite;
}
} // namespace

void SetShapeSpriteResolver(ShapeSpriteResolver resolver)
{
    s_ShapeSpriteResolver = resolver;
}

ShapeSpriteResolver GetShapeSpriteResolver()
{
    return s_ShapeSpriteResolver;
}

// Follows the reference anew at each call and keeps nothing. The out parameter is cleared first,
// so a non-null result means a live renderer source, even when that renderer has no mesh and null
// is returned.
Mesh* ShapeModule::CurrentSourceMesh(Renderer** renderer) const
{
    if (renderer != nullptr)
        *renderer = nullptr;
    switch (type)
    {
        case kShapeMesh:
            return m_Mesh.Get();
        case kShapeMeshRenderer:
            if (MeshRenderer* source = m_MeshRenderer.Get())
            {
                if (renderer != nullptr)
                    *renderer = source;
                return PPtr<Mesh>(source->GetMeshID()).Get();
            }
            return nullptr;
        case kShapeSkinnedMeshRenderer:
            if (SkinnedMeshRenderer* source = m_SkinnedMeshRenderer.Get())
            {
                if (renderer != nullptr)
                    *renderer = source;
                return source->GetMesh();
            }
            return nullptr;
        default:
            return nullptr;
    }
}

// The ID is zeroed before anything can fail, so "no sprite" comes back as null with ID 0, the same
// pair that an empty cache holds and ValidateSources compares against.
RenderableSprite* ShapeModule::CurrentSourceSprite(int32_t& spriteInstanceID) const
{
    spriteInstanceID = 0;
    Object* source = type == kShapeSprite ? m_Sprite.Get() : (type == kShapeSpriteRenderer ? m_SpriteRenderer.Get() : nullptr);
    if (source == nullptr || s_ShapeSpriteResolver == nullptr)
        return nullptr;
    return s_ShapeSpriteResolver(*source, spriteInstanceID);
}

// The node has to leave the previous mesh's list first, and the owner has to be set before the
// source is resolved, because ResolveMeshSource joins a mesh's users only when there is an owner.
void ShapeModule::OnLoaded(Object& system, uint32_t seed)
{
    UnregisterMeshUser();
    m_OwnerSystem = &system;
    m_MeshUserNode.SetData(&system);
    ResolveMeshSource();
    Seed(seed);
}

void ShapeModule::ResolveMeshSource()
{
    if (type == kShapeMesh || type == kShapeMeshRenderer || type == kShapeSkinnedMeshRenderer)
    {
        Renderer* renderer = nullptr;
        Mesh* mesh = CurrentSourceMesh(&renderer);
        // The ID is kept in place of the pointer and looked up again wherever the mesh is needed,
        // so each use can find that the mesh is gone.
        m_CachedMeshID = mesh != nullptr ? mesh->GetInstanceID() : 0;
        m_CachedBoundsCenter = m_CachedBoundsExtent = Vector3f(0.0f, 0.0f, 0.0f);
        // A renderer's own box is preferred to the mesh's. The sub-mesh count is tested below
        // because sub-mesh 0 does not exist in an empty mesh.
        if (renderer != nullptr)
        {
            const AABB& box = renderer->GetLocalAABB();
            m_CachedBoundsCenter = box.m_Center;
            m_CachedBoundsExtent = box.m_Extent;
        }
        else if (mesh != nullptr && mesh->GetSubMeshCount() > 0)
        {
            const AABB& box = mesh->GetSubMesh(0).localAABB;
            m_CachedBoundsCenter = box.m_Center;
            m_CachedBoundsExtent = box.m_Extent;
        }
    }
    else if (type == kShapeSprite || type == kShapeSpriteRenderer)
    {
        m_CachedSprite = CurrentSourceSprite(m_CachedSpriteID);
        // Its mesh is built before the cache is made from it.
        if (m_CachedSprite != nullptr)
            m_CachedSprite->PrepareMesh();
    }
    if (Mesh* mesh = PPtr<Mesh>(m_CachedMeshID).Get())
    {
        if (mesh->IsReadable() || mesh->GetKeepVertices())
        {
            // Only a module that belongs to a system can be told of the mesh's changes.
            m_MeshUserNode.RemoveFromList();
            if (m_OwnerSystem != nullptr)
                mesh->AddUser(m_MeshUserNode);
            // An index of 5 on a mesh with 3 sub-meshes becomes 2. The count is made signed before
            // 1 is taken off, so an empty mesh gives -1, which the outer max raises to 0, instead
            // of wrapping to a huge number.
            m_MeshMaterialIndex = std::max(0, std::min(m_MeshMaterialIndex, static_cast<int32_t>(mesh->GetSubMeshCount()) - 1));
        }
        else
        {
            WarningStringObject(FormatString("Mesh %s requires Read/Write Enabled to be set in the importer to work on the particle "
                                             "system shape module",
                                             mesh->GetName())
                                    .c_str(),
                                mesh->GetInstanceID());
            // With the reference cleared, the next update finds no mesh at all, so the warning is
            // not repeated for the same one.
            if (type == kShapeMesh)
                m_Mesh = PPtr<Mesh>();
            else if (type == kShapeMeshRenderer)
                m_MeshRenderer = PPtr<MeshRenderer>();
            else if (type == kShapeSkinnedMeshRenderer)
                m_SkinnedMeshRenderer = PPtr<SkinnedMeshRenderer>();
            m_CachedMeshID = 0;
            m_CachedBoundsCenter = m_CachedBoundsExtent = Vector3f(0.0f, 0.0f, 0.0f);
        }
    }
    BuildMeshCache();
}

void ShapeModule::ClearMeshCache()
{
    m_MeshCache.Clear();
}

// A cached mesh comes before a cached sprite. Either way exactly one reference to the shared data
// is held during the build: acquired from the mesh, or added by hand for the sprite.
void ShapeModule::BuildMeshCache()
{
    Mesh* mesh = PPtr<Mesh>(m_CachedMeshID).Get();
    SharedMeshData* data = nullptr;
    if (mesh != nullptr)
        data = mesh->AcquireSharedMeshData();
    else if (m_CachedSprite != nullptr && (data = m_CachedSprite->GetMeshData()) != nullptr)
        data->AddRef();
    if (data == nullptr)
    {
        ClearMeshCache();
        return;
    }
    const bool lookup = placementMode != kMeshPlacementVertex;
    m_CachedPlacementMode = placementMode;
    const bool built = BuildShapeMeshCache(*data, m_UseMeshMaterialIndex, m_MeshMaterialIndex, lookup, m_MeshCache);
    // Released before the result is looked at, so that success and failure both give the reference
    // back.
    Mesh::ReleaseSharedMeshData(data);
    if (!built)
    {
        WarningStringObject("Mesh used in Particle System Shape Module is not valid, possibly due to missing read/write flag",
                            mesh != nullptr ? mesh->GetInstanceID() : m_CachedSpriteID);
        // Forgetting the source leaves TakeSourceData nothing to hold, and makes the next
        // ValidateSources resolve it afresh.
        ClearMeshCache();
        m_CachedMeshID = 0;
        m_CachedSprite = nullptr;
        m_CachedSpriteID = 0;
    }
    // The cache starts its sub-mesh colours white; a renderer's materials tint them at the
    // next update.
}

// Runs at every update with a mesh, since a material's colour can change without making the cache
// stale. When colours are switched off it returns early and no old tint remains, because
// ValidateSources rebuilds the cache when that switch changes.
void ShapeModule::UpdateSubMeshColors()
{
    dynamic_array<uint32_t>& colors = m_MeshCache.subMeshColors;
    if (!m_UseMeshColors || colors.empty())
        return;
    Renderer* renderer = nullptr;
    if (type == kShapeMeshRenderer || type == kShapeSkinnedMeshRenderer)
        CurrentSourceMesh(&renderer);
    Mesh* mesh = PPtr<Mesh>(m_CachedMeshID).Get();
    if (renderer == nullptr || mesh == nullptr)
    {
        std::fill(colors.begin(), colors.end(), kShapeOpaqueWhite);
        return;
    }
    // Counts the used sub-meshes, while s is the material slot. With m_UseMeshMaterialIndex set
    // and index 2, colour 0 comes from slot 2.
    size_t ordinal = 0;
    for (uint32_t s = 0; s < mesh->GetSubMeshCount() && ordinal < colors.size(); ++s)
    {
        if (m_UseMeshMaterialIndex && static_cast<int32_t>(s) != m_MeshMaterialIndex)
            continue;
        colors[ordinal++] = ShapeMaterialColor(*renderer, s);
    }
}

// Holds one reference to the source's data for the length of an update; ReleaseMeshData gives it
// back. Sprite sources have no colour step, so their colours stay as the cache build left them.
void ShapeModule::TakeSourceData()
{
    if (Mesh* mesh = PPtr<Mesh>(m_CachedMeshID).Get())
    {
        m_MeshData = mesh->AcquireSharedMeshData();
        UpdateSubMeshColors();
    }
    else if (m_CachedSprite != nullptr)
    {
        // The sprite's mesh is brought up to date before its data is held.
        m_CachedSprite->PrepareMesh();
        if ((m_MeshData = m_CachedSprite->GetMeshData()) != nullptr)
            m_MeshData->AddRef();
    }
}

// For callers without an emitter matrix: the identity adds no further transform to the skinning.
void ShapeModule::ValidateSources(int32_t systemInstanceID)
{
    ValidateSources(systemInstanceID, Matrix4x4f(Matrix4x4f::IdentityTag{}));
}

// Compares the live source and settings with those the cache was built from, resolves again on a
// difference, and then takes the data for this update. Each call should be paired with
// ReleaseMeshData after the update. Primitive shapes pass straight to the texture check.
void ShapeModule::ValidateSources(int32_t systemInstanceID, const Matrix4x4f& worldToEmitter)
{
    // A reference still held from an update that was not released is given back first.
    ReleaseMeshData();
    if (IsMeshSource(type) && m_MeshData == nullptr)
    {
        const bool spriteSource = type == kShapeSprite || type == kShapeSpriteRenderer;
        bool same;
        if (spriteSource)
        {
            int32_t spriteID = 0;
            RenderableSprite* sprite = CurrentSourceSprite(spriteID);
            // The mesh ID must be 0 as well, so a module switched from a mesh to a sprite type
            // does not go on using the mesh's cache.
            same = m_CachedMeshID == 0 && sprite == m_CachedSprite && spriteID == m_CachedSpriteID;
        }
        else
        {
            // A mesh that stopped keeping its CPU data is checked again, and refused.
            Mesh* mesh = CurrentSourceMesh();
            // A missing mesh counts as ID 0 and so matches an empty cache.
            same = m_CachedSprite == nullptr && (mesh != nullptr ? mesh->GetInstanceID() : 0) == m_CachedMeshID &&
                   (mesh == nullptr || mesh->IsReadable() || mesh->GetKeepVertices());
        }
        // A cache built for vertex placement has no lookup table for the other placements.
        const bool lookupMissing = placementMode != kMeshPlacementVertex && m_CachedPlacementMode == kMeshPlacementVertex;
        const bool valid = same && !lookupMissing && m_UseMeshMaterialIndex == m_CachedUseMaterialIndex &&
                           m_MeshMaterialIndex == m_CachedMaterialIndex && m_UseMeshColors == m_CachedUseMeshColors;
        if (!valid)
        {
            // Both kinds of source are forgotten, because ResolveMeshSource fills in just the kind
            // that the type selects and the other would otherwise survive a change of type.
            m_CachedMeshID = 0;
            m_CachedSprite = nullptr;
            m_CachedSpriteID = 0;
            m_CachedBoundsCenter = m_CachedBoundsExtent = Vector3f(0.0f, 0.0f, 0.0f);
            m_CachedUseMaterialIndex = m_UseMeshMaterialIndex;
            m_CachedMaterialIndex = m_MeshMaterialIndex;
            m_CachedUseMeshColors = m_UseMeshColors;
        }
        // A source that resolved to nothing is tried again at every update, even when no setting
        // changed.
        if (!valid || (m_CachedMeshID == 0 && m_CachedSprite == nullptr))
        {
            ResolveMeshSource();
            // The resolve may clamp the material index; the cache stands for the clamped one.
            m_CachedMaterialIndex = m_MeshMaterialIndex;
        }
        // Taken after any resolve, so that the held data belongs to the same source as the cache.
        TakeSourceData();
        if (type == kShapeSkinnedMeshRenderer)
            if (SkinnedMeshRenderer* renderer = m_SkinnedMeshRenderer.Get())
            {
                // Prepared anew for each update because the bones move between updates; the record
                // is owned by the module until ReleaseMeshData.
                m_SkinningSnapshot = SkinnedMeshRenderer::PrepareSkinRecordWithRootMatrix(*renderer, worldToEmitter);
                // Blend shapes move the normals too when the mesh has them.
                if (m_SkinningSnapshot != nullptr && m_MeshData != nullptr)
                    m_SkinningSnapshot->hasNormals = (m_MeshData->m_VertexData.GetChannelMask() & (1u << kShaderChannelNormal)) != 0;
            }
        // Edges and triangles are picked by their size, so a total of zero leaves nothing to pick
        // from; vertex placement needs no size.
        if (m_MeshCache.totalSize == 0.0f && placementMode != kMeshPlacementVertex)
            WarningStringObject("Particle System is trying to spawn on a mesh with zero surface area", systemInstanceID);
    }
    // Outside the mesh branch because a texture applies to primitive shapes too.
    UpdateTexturePixels();
}

// Both pointers are nulled after release, so a second call does nothing. ValidateSources and
// CleanupBeforeDestroy rely on this when they call it without knowing whether anything is held.
void ShapeModule::ReleaseMeshData()
{
    if (m_MeshData != nullptr)
        Mesh::ReleaseSharedMeshData(m_MeshData);
    m_MeshData = nullptr;
    if (m_SkinningSnapshot != nullptr)
        SkinRecord::Release(m_SkinningSnapshot);
    m_SkinningSnapshot = nullptr;
}

// The module leaves both lists before it lets go of its data, so no change of a source can reach
// it through them from then on.
void ShapeModule::CleanupBeforeDestroy()
{
    sourceLink.Unlink();
    UnregisterMeshUser();
    ReleaseSources();
}

// The transfer templates are defined in this source file and not in the header, so they have to be
// instantiated here, after their definitions, for other code to link against them.
NUVRO_INSTANTIATE_MODULE_TRANSFERS(ShapeModule)
