/*
 * Ties one terrain component to its height data, its splat materials and a set of renderers for
 * each camera. Registration makes the terrain a user of its TerrainData and creates the
 * SplatMaterials; unregistration undoes both. GetCameraRenderers builds a camera's terrain, tree
 * and detail renderers on first request, and they go when the data is swapped, the camera is gone
 * or the set stays unused. Changes to the data reach OnTerrainChanged, which gathers most of them
 * as flags for ApplyPendingChanges to carry out on the sets. Neighbour links decide which other
 * terrains have their splat materials marked for regeneration along with this one.
 */
#include "Modules/Terrain/Public/Terrain.h"

#include <algorithm>
#include <cmath>

#include "Modules/Terrain/Public/SplatMaterials.h"
#include "Modules/Terrain/Public/TerrainData.h"
#include "Modules/Terrain/Public/TerrainManager.h"
#include "Modules/Terrain/Public/TerrainRenderer.h"
#include "Modules/Terrain/Public/TerrainRenderers.h"
#include "Modules/Terrain/Public/TerrainSharedPatchBuffers.h"
#include "Modules/Terrain/TerrainRendererSupport.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

TypeRecord Terrain::s_Type;

namespace
{
// Shared by both meshes made here, the quad and the GI mesh.
constexpr uint32_t kTerrainQuadHideFlags = 61;
// Indexed directly by m_MaterialType in UpdateMaterial, so the order has to match the values 0 to
// 2 of TerrainMaterialType. The custom type has no entry, as its shader comes from the material
// template.
constexpr const char* kTerrainMaterialShaderNames[3] = {"Nature/Terrain/Standard", "Nature/Terrain/Diffuse", "Nature/Terrain/Specular"};

// Without a time manager the frame counts as 0. Sets stamped and checked in that state show an age
// of 0, so they do not expire through age.
int32_t CurrentFrame()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

Terrain* TerrainFromID(int32_t instanceID)
{
    return PPtr<Terrain>(instanceID).Get();
}
} // namespace

Terrain::Terrain(MemLabelId label, int creationMode) : Behaviour(label, creationMode), m_CameraRenderers(kMemTerrain) {}

// Frees what was allocated with NuvroNew. The quad and GI meshes are engine objects and are
// destroyed in CleanupBeforeDestroy instead.
Terrain::~Terrain()
{
    for (TerrainCameraRenderers& set : m_CameraRenderers)
        DestroyRendererSet(set);
    NuvroDelete(m_SplatMaterials, kMemTerrain);
    NuvroDelete(m_SharedPatchBuffers, kMemTerrain);
    SetCustomPropertySheet(nullptr);
}

// Each pointer is cleared after its mesh is destroyed, because GetQuadMesh, GetGIMesh and
// ResetToDefaults take a non-null pointer to mean a live mesh. The base class cleans up last, once
// the terrain's own resources are gone.
void Terrain::CleanupBeforeDestroy()
{
    if (m_QuadMesh != nullptr)
        Object::DestroyPersistentAware(m_QuadMesh);
    m_QuadMesh = nullptr;
    ReleaseGIMesh();
    if (m_SharedPatchBuffers != nullptr)
        m_SharedPatchBuffers->Release();
    SetCustomPropertySheet(nullptr);
    Behaviour::CleanupBeforeDestroy();
}

// Writes the fields directly rather than through the setters, so no material update and no push to
// existing renderers follows from here. The references to the terrain data and the material
// template keep their values.
void Terrain::ResetToDefaults()
{
    Behaviour::ResetToDefaults();
    m_HeightmapPixelError = 5.0f;
    m_HeightmapMaximumLOD = 0;
    m_SplatMapDistance = 1000.0f;
    m_TreeDistance = 5000.0f;
    m_TreeBillboardDistance = 50.0f;
    m_TreeCrossFadeLength = 5.0f;
    m_TreeMaximumFullLODCount = 50;
    m_DetailObjectDistance = 80.0f;
    m_DetailObjectDensity = 1.0f;
    m_CastShadows = true;
    m_DrawHeightmap = true;
    m_DrawInstanced = false;
    m_DrawTreesAndFoliage = true;
    m_ReflectionProbeUsage = 1;
    m_GroupingID = 0;
    m_MaterialType = kTerrainMaterialStandard;
    m_LegacySpecular = ColorRGBA32(127, 127, 127, 255);
    m_LegacyShininess = 0.078125f;
    // Scale 1 and offset 0 leave lightmap coordinates unchanged. With m_DynamicUVST at the same
    // values, GetLightmapTilingOffset(1) also returns (1, 1, 0, 0).
    m_LightmapTilingOffset = Vector4f(1, 1, 0, 0);
    m_LightmapTilingOffsetDynamic = Vector4f(1, 1, 0, 0);
    m_LightmapIndex = kNoTerrainLightmap;
    m_LightmapIndexDynamic = kNoTerrainLightmap;
    m_DynamicUVST = Vector4f(1, 1, 0, 0);
    m_ChunkDynamicUVST = Vector4f(1, 1, 0, 0);
    m_BakeLightProbesForTrees = true;
    m_PreserveTreePrototypeLayers = false;
    m_AllowAutoConnect = false;
    m_TreeLODBiasMultiplier = 1.0f;
    m_FreeUnusedDetailPatches = true;
    m_RenderFlags = kTerrainDrawAll;
    // An ID of 0 means no neighbour, which is also what SetNeighbors stores for a null terrain.
    m_LeftNeighbor = m_RightNeighbor = m_BottomNeighbor = m_TopNeighbor = 0;
    m_FreeUnusedRenderers = true;
    m_CachedPosition = Vector3f(0, 0, 0);
    m_PendingChanges = 0;
    if (m_QuadMesh != nullptr)
        Object::DestroyPersistentAware(m_QuadMesh);
    m_QuadMesh = nullptr;
    ReleaseGIMesh();
}

// The splat materials have to exist before UpdateMaterial, which returns at once without them.
// They live only while the terrain is registered, so setters called earlier just store their
// values and this call applies them.
void Terrain::RegisterWithManager()
{
    if (TerrainManager* manager = GetTerrainManager())
        manager->AddTerrain(this);
    m_RegisteredWithManager = true;
    if (m_SplatMaterials == nullptr)
        m_SplatMaterials = NuvroNew<SplatMaterials>(kMemTerrain);
    UpdateMaterial();
    if (TerrainData* data = GetTerrainData())
        data->AddUser(this);
}

// The terrain data has to be detached while m_SplatMaterials still exists, since RemoveTerrainData
// is called on it. The pointer is cleared before FlushRenderers, because that call walks the
// neighbourhood, this terrain included, and marks every non-null SplatMaterials it meets.
void Terrain::UnregisterFromManager()
{
    if (TerrainManager* manager = GetTerrainManager())
        manager->RemoveTerrain(this);
    m_RegisteredWithManager = false;
    if (TerrainData* data = GetTerrainData(); data != nullptr && data->RemoveUser(this) && m_SplatMaterials != nullptr)
        m_SplatMaterials->RemoveTerrainData(data);
    NuvroDelete(m_SplatMaterials, kMemTerrain);
    m_SplatMaterials = nullptr;
    FlushRenderers();
}

TerrainData* Terrain::GetTerrainData() const
{
    return m_TerrainData.Get();
}

// Swaps the data by instance ID. Only a registered terrain is counted as a user of its data, so an
// unregistered one just stores the reference and RegisterWithManager adds the user later.
void Terrain::SetTerrainData(int32_t instanceID)
{
    if (m_TerrainData.GetInstanceID() == instanceID)
        return;
    if (m_RegisteredWithManager)
    {
        // m_TerrainData still names the old data at this point, which is why the detaching comes
        // before the assignment. The splat materials drop the old data only when RemoveUser
        // returns true.
        if (TerrainData* old = GetTerrainData(); old != nullptr && old->RemoveUser(this) && m_SplatMaterials != nullptr)
            m_SplatMaterials->RemoveTerrainData(old);
        if (TerrainData* data = PPtr<TerrainData>(instanceID).Get())
            data->AddUser(this);
    }
    m_TerrainData = PPtr<TerrainData>(instanceID);
    // The GI mesh and the renderer sets were built from the old data, so both are discarded and
    // made again on demand.
    ReleaseGIMesh();
    FlushRenderers();
}

Material* Terrain::GetMaterialTemplate() const
{
    return m_MaterialTemplate.Get();
}

void Terrain::SetMaterialTemplate(int32_t instanceID)
{
    if (m_MaterialTemplate.GetInstanceID() == instanceID)
        return;
    m_MaterialTemplate = PPtr<Material>(instanceID);
    UpdateMaterial();
}

void Terrain::SetMaterialType(TerrainMaterialType type)
{
    if (m_MaterialType == type)
        return;
    m_MaterialType = type;
    UpdateMaterial();
}

// Without terrain data the call changes nothing, not even the stored flag.
void Terrain::SetDrawInstanced(bool drawInstanced)
{
    TerrainData* data = GetTerrainData();
    if (data == nullptr || m_DrawInstanced == drawInstanced)
        return;
    // The setting is one for all terrains: seams between instanced and per-patch drawing
    // would not match.
    if (TerrainManager* manager = GetTerrainManager())
        for (Terrain* terrain : manager->GetActiveTerrains())
        {
            terrain->m_DrawInstanced = drawInstanced;
            terrain->UpdateMaterial();
        }
    data->NotifyUsers(kTerrainChangedPatchErrors);
    // Covers a terrain that is not in the manager's active list, which the loop above does not
    // reach.
    m_DrawInstanced = drawInstanced;
}

void Terrain::SetAllowAutoConnect(bool allow)
{
    if (m_AllowAutoConnect == allow)
        return;
    m_AllowAutoConnect = allow;
    if (TerrainManager* manager = GetTerrainManager())
        manager->SetDirty();
}

// Replaces one half of the packed pair: the low 16 bits for which == 0, the high 16 bits
// otherwise. With 0x00020005 packed, value 7 and which 1 give 0x00070005. A value of -1 is
// accepted and becomes 0xFFFF; one outside the range logs an error and stores kNoTerrainLightmap
// instead of being cut down to 16 bits.
void Terrain::SetLightmapIndex(int32_t value, int which)
{
    uint16_t stored = kNoTerrainLightmap;
    if (value == -1 || (value >= 0 && value <= 0xFFFF))
        stored = uint16_t(value);
    else
        ErrorString(FormatString("Lightmap index must be less than %d", 0xFFFF).c_str());
    const uint32_t packed = which == 0 ? (GetPackedLightmapIndices() & 0xFFFF0000u) | stored
                                       : (GetPackedLightmapIndices() & 0x0000FFFFu) | (uint32_t(stored) << 16);
    SetPackedLightmapIndices(packed);
}

// Returns early when nothing changed, so the renderers are not pushed to needlessly. The low half
// is the static index and the high half the dynamic one, the same layout SetLightmapIndex builds.
void Terrain::SetPackedLightmapIndices(uint32_t packed)
{
    if (packed == GetPackedLightmapIndices())
        return;
    m_LightmapIndex = uint16_t(packed & 0xFFFF);
    m_LightmapIndexDynamic = uint16_t(packed >> 16);
    PushLightmapToRenderers();
}

void Terrain::SetLightmapTilingOffset(const Vector4f& scaleOffset, int which)
{
    Vector4f& stored = which == 0 ? m_LightmapTilingOffset : m_LightmapTilingOffsetDynamic;
    if (stored == scaleOffset)
        return;
    stored = scaleOffset;
    PushLightmapToRenderers();
}

// The dynamic transform is two in a row: m_DynamicUVST is applied first, then the stored tiling
// offset. For one axis, a stored scale of 0.5 and offset of 0.25 with a UVST scale of 0.5 and
// offset of 0.5 give scale 0.5 * 0.5 = 0.25 and offset 0.25 + 0.5 * 0.5 = 0.5. The static
// transform is returned as stored.
Vector4f Terrain::GetLightmapTilingOffset(int which) const
{
    if (which == 0)
        return m_LightmapTilingOffset;
    const Vector4f& s = m_LightmapTilingOffsetDynamic;
    const Vector4f& u = m_DynamicUVST;
    return Vector4f(s.x * u.x, s.y * u.y, s.z + s.x * u.z, s.w + s.y * u.w);
}

// Brings existing sets up to date; GetCameraRenderers gives a new set the same values. A lightmap
// value added in one place is needed in the other too, or old and new cameras would differ. The
// tree renderers take no part in this.
void Terrain::PushLightmapToRenderers()
{
    const uint32_t packed = GetPackedLightmapIndices();
    const Vector4f staticOffset = GetLightmapTilingOffset(0), dynamicOffset = GetLightmapTilingOffset(1);
    for (TerrainCameraRenderers& set : m_CameraRenderers)
    {
        set.terrain->SetLightmap(packed, staticOffset, dynamicOffset);
        set.details->SetLightmapIndices(packed);
        set.details->SetLightmapTilingOffsets(staticOffset, dynamicOffset);
    }
}

// Sets this terrain's links only; the other terrains' links back are left as they are. Marking
// comes after the IDs are stored so that it reaches the new neighbours.
void Terrain::SetNeighbors(Terrain* left, Terrain* top, Terrain* right, Terrain* bottom)
{
    const int32_t ids[4] = {left != nullptr ? left->GetInstanceID() : 0, top != nullptr ? top->GetInstanceID() : 0,
                            right != nullptr ? right->GetInstanceID() : 0, bottom != nullptr ? bottom->GetInstanceID() : 0};
    if (ids[0] == m_LeftNeighbor && ids[1] == m_TopNeighbor && ids[2] == m_RightNeighbor && ids[3] == m_BottomNeighbor)
        return;
    m_LeftNeighbor = ids[0];
    m_TopNeighbor = ids[1];
    m_RightNeighbor = ids[2];
    m_BottomNeighbor = ids[3];
    MarkNeighborhoodDirty();
}

// Neighbours are kept as instance IDs and looked up on each call, so no terrain pointer is held
// between calls. Callers have to expect null.
Terrain* Terrain::GetLeftNeighbor() const { return TerrainFromID(m_LeftNeighbor); }
Terrain* Terrain::GetRightNeighbor() const { return TerrainFromID(m_RightNeighbor); }
Terrain* Terrain::GetTopNeighbor() const { return TerrainFromID(m_TopNeighbor); }
Terrain* Terrain::GetBottomNeighbor() const { return TerrainFromID(m_BottomNeighbor); }

// Only the four side links are stored, so corners are found in two steps. The top left corner is
// the left neighbour of the top terrain or, failing that, the top neighbour of the left terrain. A
// corner is therefore still found when just one of the two paths is linked, and is null when
// neither is.
void Terrain::CollectNeighborhood(TerrainNeighborhood& neighborhood)
{
    neighborhood = TerrainNeighborhood();
    neighborhood.center = this;
    neighborhood.left = GetLeftNeighbor();
    neighborhood.right = GetRightNeighbor();
    neighborhood.top = GetTopNeighbor();
    neighborhood.bottom = GetBottomNeighbor();
    Terrain* const left = neighborhood.left;
    Terrain* const right = neighborhood.right;
    Terrain* const top = neighborhood.top;
    Terrain* const bottom = neighborhood.bottom;
    neighborhood.topLeft = top != nullptr && top->GetLeftNeighbor() != nullptr ? top->GetLeftNeighbor() : left != nullptr ? left->GetTopNeighbor() : nullptr;
    neighborhood.topRight = top != nullptr && top->GetRightNeighbor() != nullptr ? top->GetRightNeighbor() : right != nullptr ? right->GetTopNeighbor() : nullptr;
    neighborhood.bottomLeft =
        bottom != nullptr && bottom->GetLeftNeighbor() != nullptr ? bottom->GetLeftNeighbor() : left != nullptr ? left->GetBottomNeighbor() : nullptr;
    neighborhood.bottomRight =
        bottom != nullptr && bottom->GetRightNeighbor() != nullptr ? bottom->GetRightNeighbor() : right != nullptr ? right->GetBottomNeighbor() : nullptr;
}

// Covers up to nine terrains: this one, its sides and its corners. Unregistered terrains have no
// SplatMaterials and are skipped.
void Terrain::MarkNeighborhoodDirty()
{
    TerrainNeighborhood neighborhood;
    CollectNeighborhood(neighborhood);
    Terrain* const terrains[9] = {this, neighborhood.left, neighborhood.right, neighborhood.top, neighborhood.bottom,
                                  neighborhood.topLeft, neighborhood.topRight, neighborhood.bottomLeft, neighborhood.bottomRight};
    for (Terrain* terrain : terrains)
        if (terrain != nullptr && terrain->m_SplatMaterials != nullptr)
            terrain->m_SplatMaterials->MarkForRegeneration();
}

// Falls back to the origin when there is no game object or no transform.
Vector3f Terrain::GetPosition() const
{
    GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
}

// Fails without data or with a heightmap of zero width, and leaves bounds untouched then.
// Otherwise it takes the bounds of patch (0, 0) at level GetLevels().
bool Terrain::GetLocalBounds(AABB& bounds) const
{
    const TerrainData* data = GetTerrainData();
    if (data == nullptr || data->GetHeightmap().GetWidth() == 0)
        return false;
    const Heightmap& heightmap = data->GetHeightmap();
    bounds = heightmap.GetPatchBounds(0, 0, heightmap.GetLevels());
    return true;
}

// Moves only the centre by the position. The transform's rotation and scale play no part, so the
// extents stay those of the local bounds.
bool Terrain::GetWorldBounds(AABB& bounds) const
{
    if (!GetLocalBounds(bounds))
        return false;
    bounds.m_Center += GetPosition();
    return true;
}

// Some reactions are immediate and the rest wait: the GI mesh and dirty detail patches are
// released here, while the flags add up in m_PendingChanges until ApplyPendingChanges. A full
// flush destroys the sets and so has nothing to postpone.
void Terrain::OnTerrainChanged(uint32_t flags)
{
    // The GI mesh follows the heights: it is made again at its next use.
    if ((flags & (kTerrainChangedHeightmap | kTerrainChangedFlushEverything | kTerrainChangedWillBeDestroyed)) != 0)
        ReleaseGIMesh();
    if ((flags & kTerrainChangedDetailPatches) != 0)
        for (TerrainCameraRenderers& set : m_CameraRenderers)
            set.details->ReleaseDirtyPatches();
    if ((flags & kTerrainChangedFlushEverything) != 0)
        FlushRenderers();
    else
        m_PendingChanges |= flags;
}

// Does the postponed work on every camera's set, then clears the flags. If the data has gone, the
// sets have nothing left to draw from and are flushed, which clears the flags as well.
void Terrain::ApplyPendingChanges()
{
    TerrainData* data = GetTerrainData();
    if (data == nullptr)
    {
        FlushRenderers();
        return;
    }
    const uint32_t pending = m_PendingChanges;
    if ((pending & kTerrainChangedHeightmap) != 0)
        for (TerrainCameraRenderers& set : m_CameraRenderers)
            set.terrain->RebuildPatchTree();
    if ((pending & kTerrainChangedPatchErrors) != 0)
        for (TerrainCameraRenderers& set : m_CameraRenderers)
            set.terrain->RefreshPatchErrors();
    if ((pending & (kTerrainChangedHeightmap | kTerrainChangedPatchErrors)) != 0)
        MarkNeighborhoodDirty();
    // A height change also rebuilds the trees and, below, releases all detail patches, not just
    // the patch tree. A change to the trees alone leaves the terrain and detail renderers as they
    // are.
    if ((pending & (kTerrainChangedHeightmap | kTerrainChangedTrees)) != 0)
        for (TerrainCameraRenderers& set : m_CameraRenderers)
            set.trees->RebuildTrees();
    if ((pending & kTerrainChangedHeightmap) != 0)
        for (TerrainCameraRenderers& set : m_CameraRenderers)
            set.details->ReleaseAllPatches();
    m_PendingChanges = 0;
}

// Resetting the whole struct leaves no stale pointers behind, so destroying the same slot again
// would not free a renderer twice.
void Terrain::DestroyRendererSet(TerrainCameraRenderers& set)
{
    NuvroDelete(set.terrain, kMemTerrain);
    NuvroDelete(set.trees, kMemTerrain);
    NuvroDelete(set.details, kMemTerrain);
    set = TerrainCameraRenderers();
}

// Drops a set when its camera no longer resolves to an object, or when it has gone more than
// kTerrainRendererUnusedFrames frames without a request. Turning m_FreeUnusedRenderers off stops
// only the second case.
void Terrain::ReleaseUnusedRenderers()
{
    const int32_t frame = CurrentFrame();
    size_t i = 0;
    while (i < m_CameraRenderers.size())
    {
        TerrainCameraRenderers& set = m_CameraRenderers[i];
        const bool unused = m_FreeUnusedRenderers && frame - set.lastUsedFrame > kTerrainRendererUnusedFrames;
        if (!unused && Object::IDToPointer(set.cameraInstanceID) != nullptr)
        {
            ++i;
            continue;
        }
        DestroyRendererSet(set);
        // The last set fills the gap, so removal is cheap but does not keep the order. The index
        // stays where it is because the moved set has not been checked yet; for sets A, B, C with
        // A dropped, C lands in slot 0 and is looked at next.
        set = m_CameraRenderers.back();
        m_CameraRenderers.pop_back();
    }
}

// Each request stamps the set with the current frame, which is what keeps ReleaseUnusedRenderers
// from dropping it. Returns null only when a new set is needed and there is no terrain data. The
// pointer leads into m_CameraRenderers, so it must not be kept across a call that adds or removes
// sets.
TerrainCameraRenderers* Terrain::GetCameraRenderers(int32_t cameraInstanceID)
{
    for (TerrainCameraRenderers& set : m_CameraRenderers)
        if (set.cameraInstanceID == cameraInstanceID)
        {
            set.lastUsedFrame = CurrentFrame();
            return &set;
        }
    TerrainData* data = GetTerrainData();
    if (data == nullptr)
        return nullptr;
    // The position is read once and handed to all three renderers, so they start from the same
    // origin.
    const Vector3f position = GetPosition();
    TerrainCameraRenderers set;
    set.cameraInstanceID = cameraInstanceID;
    set.terrain = NuvroNew<TerrainRenderer>(kMemTerrain, data->GetHeightmap(), position);
    set.trees = NuvroNew<TreeRenderer>(kMemTerrain, data->GetTreeDatabase(), data->GetHeightmap().GetSize(), position);
    set.details = NuvroNew<DetailRenderer>(kMemTerrain, data->GetInstanceID(), position);
    const uint32_t packed = GetPackedLightmapIndices();
    const Vector4f staticOffset = GetLightmapTilingOffset(0), dynamicOffset = GetLightmapTilingOffset(1);
    set.terrain->SetLightmap(packed, staticOffset, dynamicOffset);
    set.details->SetLightmapIndices(packed);
    set.details->SetLightmapTilingOffsets(staticOffset, dynamicOffset);
    set.trees->SetLODBiasMultiplier(m_TreeLODBiasMultiplier);
    set.lastUsedFrame = CurrentFrame();
    // The array's copy takes over the three renderers. The local set is a plain holder of pointers
    // and does not delete them when it goes out of scope.
    m_CameraRenderers.push_back(set);
    return &m_CameraRenderers.back();
}

// Also marks the neighbourhood's splat materials for regeneration. Pending flags can be dropped
// because later sets are built from the data as it then stands.
void Terrain::FlushRenderers()
{
    for (TerrainCameraRenderers& set : m_CameraRenderers)
        DestroyRendererSet(set);
    m_CameraRenderers.clear();
    MarkNeighborhoodDirty();
    m_PendingChanges = 0;
}

// Gathers the settings and hands them to SplatMaterials. Does nothing while the terrain is
// unregistered; RegisterWithManager calls it again once the materials exist.
void Terrain::UpdateMaterial()
{
    if (m_SplatMaterials == nullptr)
        return;
    SplatMaterialSettings settings;
    if (m_MaterialType == kTerrainMaterialCustom)
    {
        settings.materialTemplate = GetMaterialTemplate();
        settings.shader = settings.materialTemplate != nullptr ? settings.materialTemplate->GetShader() : nullptr;
    }
    else
    {
        // Guards the name table against a type value outside 0 to 2, which can come in through
        // TransferFields unchecked. The shader then stays null and the message below is logged.
        if (m_MaterialType >= 0 && m_MaterialType < 3)
        {
            const char* name = kTerrainMaterialShaderNames[m_MaterialType];
            const TerrainData* data = GetTerrainData();
            // Shaders preloaded with the terrain data come first; the script mapper is asked by
            // name only when the data has none, or when there is no data.
            int32_t shaderID = data != nullptr ? data->FindPreloadedShader(name) : 0;
            if (shaderID == 0)
                if (ScriptMapper* mapper = GetScriptMapperPtr())
                    if (Shader* shader = mapper->FindShader(name))
                        shaderID = shader->GetInstanceID();
            settings.shader = PPtr<Shader>(shaderID).Get();
        }
        if (settings.shader == nullptr)
            LogMessageOnce("Missing default terrain shader.", kLogModeScriptingError, GetInstanceID());
    }
    TerrainNeighborhood neighborhood;
    CollectNeighborhood(neighborhood);
    settings.legacySpecular = m_LegacySpecular;
    settings.drawInstanced = m_DrawInstanced;
    settings.legacyShininess = m_LegacyShininess;
    m_SplatMaterials->Update(GetTerrainData(), neighborhood, settings);
}

// A unit square in the XZ plane, made on first use and kept until cleanup or reset. Its texture
// coordinates equal its x and z.
Mesh* Terrain::GetQuadMesh()
{
    if (m_QuadMesh != nullptr)
        return m_QuadMesh;
    Mesh* mesh = NewObject<Mesh>(kMemTerrain);
    mesh->SetHideFlags(kTerrainQuadHideFlags);
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
    mesh->ResizeVertices(4, channels, 0, DefaultChannelsLayout, DefaultStreamsLayout);
    const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1)};
    const Vector2f uvs[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1)};
    const StrideIterator position = mesh->GetSharedMeshData().m_VertexData.GetChannelIterator(kShaderChannelVertex);
    const StrideIterator uv = mesh->GetSharedMeshData().m_VertexData.GetChannelIterator(kShaderChannelTexCoord0);
    for (uint32_t v = 0; v < 4; ++v)
    {
        *position.As<Vector3f>(v) = positions[v];
        *uv.As<Vector2f>(v) = uvs[v];
    }
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    SubMesh subMesh;
    subMesh.indexCount = 6;
    subMesh.topology = kMeshTopologyTriangles;
    mesh->SetIndexData(kMeshIndexFormat16, indices, 6, &subMesh, 1);
    mesh->RecalculateBounds();
    m_QuadMesh = mesh;
    return mesh;
}

// A coarse grid copy of the heights, made on first use and kept until ReleaseGIMesh. Null without
// terrain data. All three texture coordinate channels carry the same 0 to 1 position across the
// terrain.
Mesh* Terrain::GetGIMesh()
{
    if (m_GIMesh != nullptr)
        return m_GIMesh;
    const TerrainData* data = GetTerrainData();
    if (data == nullptr)
        return nullptr;
    const Heightmap& heightmap = data->GetHeightmap();
    const Vector3f size = heightmap.GetSize();
    constexpr int kMaxSide = 33;
    // At least 2 points a side, so that side - 1 below is never a zero divisor. At most 33, which
    // gives 33 * 33 = 1089 vertices and 32 * 32 * 6 = 6144 indices. The 16-bit indices would
    // overflow above 256 points a side, so raising the limit past that needs another index format.
    const int side = std::max(2, std::min(kMaxSide, std::min(heightmap.GetWidth(), heightmap.GetHeight())));
    const uint32_t vertexCount = uint32_t(side * side);
    Mesh* mesh = NewObject<Mesh>(kMemTerrain);
    mesh->SetHideFlags(kTerrainQuadHideFlags);
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1) | (1u << kShaderChannelTexCoord2);
    mesh->ResizeVertices(vertexCount, channels, 0, DefaultChannelsLayout, DefaultStreamsLayout);
    VertexData& vertices = mesh->GetSharedMeshData().m_VertexData;
    const StrideIterator position = vertices.GetChannelIterator(kShaderChannelVertex);
    const StrideIterator uvs[3] = {vertices.GetChannelIterator(kShaderChannelTexCoord0), vertices.GetChannelIterator(kShaderChannelTexCoord1),
                                   vertices.GetChannelIterator(kShaderChannelTexCoord2)};
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x)
        {
            const float u = float(x) / float(side - 1);
            const float v = float(z) / float(side - 1);
            const uint32_t index = uint32_t(z * side + x);
            *position.As<Vector3f>(index) = Vector3f(u * size.x, heightmap.GetInterpolatedHeight(u, v), v * size.z);
            for (const StrideIterator& uv : uvs)
                *uv.As<Vector2f>(index) = Vector2f(u, v);
        }
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    indices.reserve(size_t(side - 1) * size_t(side - 1) * 6);
    for (int z = 0; z + 1 < side; ++z)
        for (int x = 0; x + 1 < side; ++x)
        {
            // Vertices lie row by row along x, so corner + side is the point one row further in z.
            // With side 33 the first cell gives triangles 0, 33, 1 and 1, 33, 34.
            const uint16_t corner = uint16_t(z * side + x);
            const uint16_t quad[6] = {corner, uint16_t(corner + side), uint16_t(corner + 1), uint16_t(corner + 1), uint16_t(corner + side),
                                      uint16_t(corner + side + 1)};
            indices.insert(indices.end(), quad, quad + 6);
        }
    SubMesh subMesh;
    subMesh.indexCount = uint32_t(indices.size());
    subMesh.vertexCount = vertexCount;
    subMesh.topology = kMeshTopologyTriangles;
    mesh->SetIndexData(kMeshIndexFormat16, indices.data(), uint32_t(indices.size()), &subMesh, 1);
    mesh->RecalculateBounds();
    m_GIMesh = mesh;
    return mesh;
}

// Clearing the pointer is what makes GetGIMesh build a fresh mesh at its next call.
void Terrain::ReleaseGIMesh()
{
    if (m_GIMesh != nullptr)
        Object::DestroyPersistentAware(m_GIMesh);
    m_GIMesh = nullptr;
}

// Prefers the base map material, then the first pass material, and ends with the template, which
// may itself be null. An unregistered terrain goes straight to the template.
Material* Terrain::GetGIMaterial() const
{
    if (m_SplatMaterials != nullptr)
    {
        if (Material* baseMap = m_SplatMaterials->GetBaseMapMaterial())
            return baseMap;
        if (!m_SplatMaterials->GetPassMaterials().empty() && m_SplatMaterials->GetPassMaterials()[0] != nullptr)
            return m_SplatMaterials->GetPassMaterials()[0];
    }
    return GetMaterialTemplate();
}

// Created on first request, so a terrain that never asks for the buffers does not allocate them.
// The terrain keeps ownership of the returned object.
TerrainSharedPatchBuffers& Terrain::GetSharedPatchBuffers()
{
    if (m_SharedPatchBuffers == nullptr)
        m_SharedPatchBuffers = NuvroNew<TerrainSharedPatchBuffers>(kMemTerrain);
    return *m_SharedPatchBuffers;
}

void Terrain::SetCustomPropertySheet(ShaderPropertySheet* sheet)
{
    HoldPropertySheet(m_CustomPropertySheet, sheet);
}

template<typename Fields>
void Terrain::TransferFields(Fields& fields)
{
    fields.Version(3);
    // Goes through a local copy because SetTerrainData compares against the current reference.
    // Read straight into m_TerrainData, the new ID would already match, the call would return
    // early, and the user lists, GI mesh and renderers would stay with the old data.
    PPtr<TerrainData> terrainData = m_TerrainData;
    fields.Reference("m_TerrainData", terrainData, "TerrainData");
    if constexpr (Fields::kReading)
        SetTerrainData(terrainData.GetInstanceID());
    else
        m_TerrainData = terrainData;
    // These fields are stored directly, without the setters, so reading them does not refresh
    // materials or push lightmap values to existing renderers. Their order and the Align calls
    // shape the stored stream and have to stay the same for writing and reading.
    fields.Basic("m_TreeDistance", m_TreeDistance);
    fields.Basic("m_TreeBillboardDistance", m_TreeBillboardDistance);
    fields.Basic("m_TreeCrossFadeLength", m_TreeCrossFadeLength);
    fields.Basic("m_TreeMaximumFullLODCount", m_TreeMaximumFullLODCount);
    fields.Basic("m_DetailObjectDistance", m_DetailObjectDistance);
    fields.Basic("m_DetailObjectDensity", m_DetailObjectDensity);
    fields.Basic("m_HeightmapPixelError", m_HeightmapPixelError);
    fields.Basic("m_SplatMapDistance", m_SplatMapDistance);
    fields.Basic("m_HeightmapMaximumLOD", m_HeightmapMaximumLOD);
    fields.Basic("m_CastShadows", m_CastShadows);
    fields.Basic("m_DrawHeightmap", m_DrawHeightmap);
    fields.Basic("m_DrawInstanced", m_DrawInstanced);
    fields.Basic("m_DrawTreesAndFoliage", m_DrawTreesAndFoliage);
    fields.Align();
    fields.Basic("m_ReflectionProbeUsage", m_ReflectionProbeUsage);
    fields.Basic("m_MaterialType", m_MaterialType);
    fields.Value("m_LegacySpecular", m_LegacySpecular);
    fields.Basic("m_LegacyShininess", m_LegacyShininess);
    fields.Reference("m_MaterialTemplate", m_MaterialTemplate, "Material");
    fields.Basic("m_LightmapIndex", m_LightmapIndex, 0x800001);
    fields.Basic("m_LightmapIndexDynamic", m_LightmapIndexDynamic, 0x800001);
    fields.Value("m_LightmapTilingOffset", m_LightmapTilingOffset, 0x800001);
    fields.Value("m_LightmapTilingOffsetDynamic", m_LightmapTilingOffsetDynamic, 0x800001);
    fields.Value("m_ExplicitProbeSetHash", m_ExplicitProbeSetHash, 0x800001);
    fields.Basic("m_BakeLightProbesForTrees", m_BakeLightProbesForTrees);
    fields.Basic("m_PreserveTreePrototypeLayers", m_PreserveTreePrototypeLayers);
    fields.Align();
    fields.Value("m_DynamicUVST", m_DynamicUVST, 0x800001);
    fields.Value("m_ChunkDynamicUVST", m_ChunkDynamicUVST, 0x800001);
    fields.Align();
    fields.Basic("m_GroupingID", m_GroupingID);
    fields.Basic("m_AllowAutoConnect", m_AllowAutoConnect);
}

// The reference pass: the two references, and with option 2 the shaders the terrain
// draws with, reported under their own names without being changed.
template<>
void Terrain::TransferFields<RemapFields>(RemapFields& fields)
{
    fields.Reference("m_TerrainData", m_TerrainData, "TerrainData");
    fields.Reference("m_MaterialTemplate", m_MaterialTemplate, "Material");
    if ((fields.GetTransfer().GetOptions() & 2) == 0)
        return;
    // Local references are handed over here, so whatever the transfer writes into them is dropped
    // at the end of the call. Without splat materials both are null references.
    PPtr<Shader> defaultShader(m_SplatMaterials != nullptr ? m_SplatMaterials->GetShader(0) : nullptr);
    PPtr<Shader> baseMapShader(m_SplatMaterials != nullptr ? m_SplatMaterials->GetShader(3) : nullptr);
    fields.Reference("defaultShader", defaultShader, "Shader", 0x800001);
    fields.Reference("defaultBaseMapGenShader", baseMapShader, "Shader", 0x800001);
}

NUVRO_DEFINE_FIELD_TRANSFERS(Terrain)

void RegisterTerrainClass()
{
    // Links the type record to Behaviour as its base type and to the function that produces
    // Terrain objects.
    RegisterObjectClass({&Terrain::s_Type, Behaviour::GetTypeStatic(), "Terrain", "", "Terrain", 218, sizeof(Terrain), &ProduceObjectOfType<Terrain>});
}
