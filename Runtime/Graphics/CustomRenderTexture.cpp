/*
 * Prepares a render texture that is redrawn through materials: it turns update zones into batched
 * commands, keeps an optional second buffer matching, and tracks which other custom render
 * textures it reads. Loading registers the texture with the manager and cleanup removes it. In
 * between, PrepareFrame refreshes the stale parts and requests an update when a material's content
 * hash has changed. Materials are reached only through a table of functions shared by all
 * instances, and links between textures are instance IDs stored on both ends.
 */
#include "Runtime/Graphics/CustomRenderTexture.h"

#include <cmath>

#include "Runtime/Graphics/TextureCopy.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Without an isMaterial entry no object counts as a material, so the hash, name and texture
// functions are not called.
CustomRenderTextureMaterialFunctions s_MaterialFunctions;
constexpr uint32_t kSecondTextureHideFlags = 61;

CustomRenderTexture* AsCustomRenderTexture(Object* object)
{
    // The type is checked before the static cast; null and objects of other types give null, which
    // callers treat as no link.
    return object != nullptr && object->IsDerivedFrom(CustomRenderTexture::GetTypeStatic()) ? static_cast<CustomRenderTexture*>(object) : nullptr;
}

CustomRenderTexture* CustomRenderTextureByID(int32_t instanceID) { return AsCustomRenderTexture(instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr); }

// Whether the pass continues the last command's: equal, or both the texture's own pass.
bool SamePass(int32_t a, int32_t b, uint32_t shaderPass)
{
    if (a == b)
        return true;
    // With shaderPass 2, passes -1 and 2 belong together, while -1 and 0 do not.
    const auto own = [shaderPass](int32_t pass) { return pass == -1 || pass == int32_t(shaderPass); };
    return own(a) && own(b);
}
} // namespace

void SetCustomRenderTextureMaterialFunctions(const CustomRenderTextureMaterialFunctions& functions) { s_MaterialFunctions = functions; }
const CustomRenderTextureMaterialFunctions& GetCustomRenderTextureMaterialFunctions() { return s_MaterialFunctions; }

CustomRenderTexture::CustomRenderTexture(MemLabelId label, int creationMode) : RenderTexture(label, creationMode) {}

CustomRenderTexture::~CustomRenderTexture() = default;

CustomRenderTexture* CustomRenderTexture::FromManagerTarget(CustomRenderTextureTarget& target)
{
    // The manager knows targets only by their interface, so a target of another kind gives null
    // here.
    Target* view = dynamic_cast<Target*>(&target);
    return view != nullptr ? &view->GetOwner() : nullptr;
}

// The reference is looked up on each call, so a destroyed or replaced object is noticed. An object
// that isMaterial rejects reads the same as none.
Object* CustomRenderTexture::ResolveMaterial(const PPtr<Object>& reference)
{
    Object* object = reference.Get();
    return object != nullptr && s_MaterialFunctions.isMaterial != nullptr && s_MaterialFunctions.isMaterial(*object) ? object : nullptr;
}

const char* CustomRenderTexture::MaterialName(const PPtr<Object>& reference)
{
    Object* material = ResolveMaterial(reference);
    return material != nullptr && s_MaterialFunctions.name != nullptr ? s_MaterialFunctions.name(*material) : "";
}

bool CustomRenderTexture::UsesGrabPass(const PPtr<Object>& reference)
{
    Object* material = ResolveMaterial(reference);
    return material != nullptr && s_MaterialFunctions.usesGrabPass != nullptr && s_MaterialFunctions.usesGrabPass(*material);
}

void CustomRenderTexture::CleanupBeforeDestroy()
{
    // The manager lets go first, so it no longer holds the target while the rest is taken down.
    // Then both directions of links are cut, which needs this texture's instance ID, so that no
    // other texture keeps that ID.
    if (CustomRenderTextureManager* manager = GetCustomRenderTextureManager())
        manager->Unregister(m_Target);
    DropDependencies();
    ReleaseDependents();
    Super::CleanupBeforeDestroy();
    ReleaseSecondTexture();
}

void CustomRenderTexture::OnLoaded(int loadMode)
{
    // Custom render textures draw without a depth buffer.
    if (!IsCreated())
        SetDepthFormat(0);
    Super::OnLoaded(loadMode);
    // Registered only after the base class has loaded; CleanupBeforeDestroy is the counterpart.
    if (CustomRenderTextureManager* manager = GetCustomRenderTextureManager())
        manager->Register(m_Target);
}

void CustomRenderTexture::CheckConsistency()
{
    Super::CheckConsistency();
    if (CustomRenderTextureManager* manager = GetCustomRenderTextureManager())
        manager->OnTextureModesChanged(m_Target);
    // Zones, size or wrapping may have changed, so the command lists are rebuilt at the next
    // refresh rather than here.
    m_ZonesDirty = true;
    // Written as a negated comparison so that NaN also becomes 0; a plain <= 0 test would let it
    // through.
    if (!(m_UpdatePeriod > 0.0f))
        m_UpdatePeriod = 0.0f;
    // m_CurrentUpdateZoneSpace says which unit the stored numbers are in. Updating it after the
    // conversion keeps the next check from scaling the zones again.
    if (m_UpdateZoneSpace != m_CurrentUpdateZoneSpace)
    {
        ConvertZoneSpace();
        m_CurrentUpdateZoneSpace = m_UpdateZoneSpace;
    }
}

void CustomRenderTexture::PrepareFrame(float deltaTime)
{
    m_Target.elapsedSinceUpdate += deltaTime;
    if (RefreshForFrame())
    {
        // Stores the new hashes, so the same change does not trigger another request next frame.
        RecordDependencies();
        RequestUpdate(1);
    }
}

bool CustomRenderTexture::RefreshForFrame()
{
    // The texture must exist first, because the second buffer below is modelled on it.
    CreateIfNeeded();
    if (m_ZonesDirty)
    {
        RebuildZones();
        m_ZonesDirty = false;
    }
    MaintainSecondTexture();
    // Only reports the change; the hashes stay as they are until RecordDependencies stores new
    // ones.
    return MaterialsChanged();
}

void CustomRenderTexture::RequestUpdate(int count)
{
    // In this mode requests end here, including the one PrepareFrame makes after a material
    // change.
    if (m_UpdateMode == 1)
        return;
    if (CustomRenderTextureManager* manager = GetCustomRenderTextureManager())
        manager->RequestUpdate(m_Target, count);
}

void CustomRenderTexture::RequestInitialize()
{
    if (m_InitializationMode == 1)
        return;
    if (CustomRenderTextureManager* manager = GetCustomRenderTextureManager())
        manager->RequestInitialize(m_Target);
}

bool CustomRenderTexture::HasInitMaterial() const { return m_InitSource == 1 && ResolveMaterial(m_InitMaterial) != nullptr; }

// Falls back to this texture while the second buffer has not been made yet, even with double
// buffering on.
RenderTexture* CustomRenderTexture::GetCurrentTexture() { return m_DoubleBuffered && m_SecondTexture != nullptr ? m_SecondTexture : this; }

void CustomRenderTexture::SyncSecondTexture()
{
    if (m_DoubleBuffered && m_SecondTexture != nullptr)
        CopyTexture(m_SecondTexture, this);
}

// ---- Zones -------------------------------------------------------------------------------

void CustomRenderTexture::AddZone(const Vector3f& center, const Vector3f& size, float rotation, float primitiveID, int32_t passIndex, bool needSwap)
{
    // The three zone arrays run in parallel: entry k of each describes the same zone. Commands
    // store only a count and take consecutive entries, so the order of adding must not change.
    m_ZoneCenters.emplace_back(center.x, center.y, center.z, 0.0f);
    m_ZoneSizesAndRotations.emplace_back(size.x, size.y, size.z, rotation);
    m_ZonePrimitiveIDs.push_back(primitiveID);
    if (!m_UpdateCommands.empty())
    {
        CustomRenderTextureUpdateCommand& last = m_UpdateCommands.back();
        // A zone joins the last command if there is room, the pass matches and it asks for no swap
        // itself. Passes 0, 0, 1 give commands of 2 and 1 zones. A swap zone opens a new command,
        // and later plain zones of that pass may still join it.
        if (last.zoneCount < kMaxZonesPerCommand && !needSwap && SamePass(last.passIndex, passIndex, m_ShaderPass))
        {
            ++last.zoneCount;
            return;
        }
    }
    m_UpdateCommands.push_back({passIndex, 1, uint8_t(needSwap ? 1 : 0)});
}

void CustomRenderTexture::RebuildZones()
{
    // All four lists are emptied together, or the command counts would no longer match the arrays.
    m_UpdateCommands.clear();
    m_ZoneCenters.clear();
    m_ZoneSizesAndRotations.clear();
    m_ZonePrimitiveIDs.clear();
    const bool pixels = m_UpdateZoneSpace == kZoneSpacePixel;
    const float width = float(GetDataWidth()), height = float(GetDataHeight()), depth = float(GetVolumeDepth());
    // With no zones set, one zone covers the whole texture with its own pass. In pixel space a 256
    // x 128 texture of depth 1 gets centre (128, 64, 0.5) and size (256, 128, 1).
    if (m_UpdateZones.empty())
    {
        const Vector3f center = pixels ? Vector3f(width / 2.0f, height / 2.0f, depth / 2.0f) : Vector3f(0.5f, 0.5f, 0.5f);
        const Vector3f size = pixels ? Vector3f(width, height, depth) : Vector3f(1.0f, 1.0f, 1.0f);
        AddZone(center, size, 0.0f, 0.0f, -1, false);
        return;
    }
    // Wrapped copies are shifted by one whole texture, in the unit the zones are stored in.
    const float dx = pixels ? width : 1.0f, dy = pixels ? height : 1.0f;
    for (size_t i = 0; i < m_UpdateZones.size(); ++i)
    {
        const UpdateZoneInfo& zone = m_UpdateZones[i];
        // The zone's index is passed to its copies too, so they all carry the same primitive ID.
        const float primitiveID = float(i);
        const Vector3f& c = zone.updateZoneCenter;
        const Vector3f& s = zone.updateZoneSize;
        AddZone(c, s, zone.rotation, primitiveID, zone.passIndex, zone.needSwap);
        if (!m_WrapUpdateZones)
            continue;
        const float u = pixels && width != 0.0f ? c.x / width : c.x;
        const float v = pixels && height != 0.0f ? c.y / height : c.y;
        // The reach is measured in the same normalized units as u and v, also in pixel
        // space, so that only zones crossing an edge are repeated.
        const float halfX = (pixels && width != 0.0f ? s.x / width : s.x) / 2.0f;
        const float halfY = (pixels && height != 0.0f ? s.y / height : s.y) / 2.0f;
        // Half the diagonal bounds the zone at any rotation, so a copy may be added that turns out
        // not to touch the texture. A 0.2 x 0.2 zone reaches 0.141; centred at u = 0.9 it ends at
        // 1.041 and is repeated at u = -0.1.
        const float r = std::sqrt(halfX * halfX + halfY * halfY);
        const bool right = u + r > 1.0f, left = u - r < 0.0f, top = v + r > 1.0f, bottom = v - r < 0.0f;
        // Copies keep the swap request, so each copy of a swap zone opens a command of its own.
        const auto copy = [&](float ox, float oy) { AddZone(Vector3f(c.x + ox, c.y + oy, c.z), s, zone.rotation, primitiveID, zone.passIndex, zone.needSwap); };
        if (right)
            copy(-dx, 0.0f);
        if (left)
            copy(dx, 0.0f);
        if (top)
            copy(0.0f, -dy);
        if (bottom)
            copy(0.0f, dy);
        // A zone over a corner also needs the diagonal copy. Centred at (0.95, 0.95), the same
        // zone is repeated at (-0.05, 0.95), (0.95, -0.05) and (-0.05, -0.05).
        if (right && top)
            copy(-dx, -dy);
        if (right && bottom)
            copy(-dx, dy);
        if (left && top)
            copy(dx, -dy);
        if (left && bottom)
            copy(dx, dy);
    }
}

void CustomRenderTexture::ConvertZoneSpace()
{
    const Vector3f extent{float(GetDataWidth()), float(GetDataHeight()), float(GetVolumeDepth())};
    // The new space gives the direction: at width 256, an x of 0.5 becomes 128 pixels, and 128
    // becomes 0.5 on the way back. If any extent is 0, the way back leaves the values unchanged.
    // Rotation does not depend on the unit.
    const bool toPixels = m_UpdateZoneSpace == kZoneSpacePixel;
    for (UpdateZoneInfo& zone : m_UpdateZones)
    {
        for (Vector3f* value : {&zone.updateZoneCenter, &zone.updateZoneSize})
        {
            if (toPixels)
                *value = Vector3f(value->x * extent.x, value->y * extent.y, value->z * extent.z);
            else if (extent.x != 0.0f && extent.y != 0.0f && extent.z != 0.0f)
                *value = Vector3f(value->x / extent.x, value->y / extent.y, value->z / extent.z);
        }
    }
}

const std::vector<CustomRenderTextureZone>& CustomRenderTexture::Target::GetUpdateZones() const
{
    // The list is refilled on each call, so the returned reference shows new contents after the
    // next one. It holds the zones as set, without wrapped copies.
    m_Zones.clear();
    for (const UpdateZoneInfo& zone : m_Owner.m_UpdateZones)
        m_Zones.push_back({zone.updateZoneCenter.x, zone.updateZoneCenter.y, zone.updateZoneCenter.z, zone.updateZoneSize.x, zone.updateZoneSize.y,
                           zone.updateZoneSize.z, zone.rotation, zone.needSwap ? 1 : 0, zone.passIndex});
    return m_Zones;
}

// ---- Second buffer ---------------------------------------------------------------------------

void CustomRenderTexture::ReleaseSecondTexture()
{
    // Clearing the pointer at the end makes a repeated call do nothing, so cleanup and
    // MaintainSecondTexture can both call this freely.
    if (m_SecondTexture == nullptr)
        return;
    if (m_SecondTexture->IsCreated())
        m_SecondTexture->Release();
    Object::DestroyPersistentAware(m_SecondTexture);
    m_SecondTexture = nullptr;
}

void CustomRenderTexture::MaintainSecondTexture()
{
    // Turning double buffering off frees the second buffer at the next refresh.
    if (!m_DoubleBuffered)
    {
        ReleaseSecondTexture();
        return;
    }
    if (m_SecondTexture != nullptr)
    {
        const RenderTextureDesc& mine = GetDesc();
        const RenderTextureDesc& other = m_SecondTexture->GetDesc();
        constexpr uint32_t kCompared = kRTFlagSRGB | kRTFlagMipMap | kRTFlagAutoGenerateMips;
        // The second buffer is kept only if size, depth, resolved colour format, dimension and the
        // three compared flags all match. A difference in any of them discards it, and a new one
        // is built below.
        const bool same = other.width == mine.width && other.height == mine.height && other.volumeDepth == mine.volumeDepth &&
                          m_SecondTexture->GetResolvedColorFormat() == GetResolvedColorFormat() && other.dimension == mine.dimension &&
                          (other.flags & kCompared) == (mine.flags & kCompared) && other.depthFormat == mine.depthFormat;
        if (same)
            return;
        ReleaseSecondTexture();
    }
    RenderTexture* second = NewObject<RenderTexture>(kMemTexture);
    second->ResetToDefaults();
    second->SetHideFlags(kSecondTextureHideFlags);
    second->SetName(FormatString("%s_2", GetName()).c_str());
    // The resolved format is used here and in the comparison above, so a new buffer does not look
    // different next frame.
    second->SetFormat(GetResolvedColorFormat());
    second->SetWidth(GetDataWidth());
    second->SetHeight(GetDataHeight());
    second->SetVolumeDepth(GetVolumeDepth());
    second->SetSRGBReadWrite((GetDesc().flags & kRTFlagSRGB) != 0);
    second->SetMipMap(GetMipMap());
    second->SetAutoGenerateMips(GetAutoGenerateMips());
    second->SetDepthFormat(GetDepthFormat());
    second->SetDimension(GetDesc().dimension);
    // The description has to be complete before the object is loaded and created from it.
    second->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    second->Create();
    m_SecondTexture = second;
}

// ---- Materials and dependencies ---------------------------------------------------------------

bool CustomRenderTexture::MaterialsChanged() const
{
    // Cut to 32 bits exactly as in RecordDependencies, so the two values can be compared.
    const auto hash = [](Object& material) {
        return s_MaterialFunctions.contentHash != nullptr ? int32_t(s_MaterialFunctions.contentHash(material)) : 0;
    };
    if (Object* material = ResolveMaterial(m_Material); material != nullptr && hash(*material) != m_MaterialHash)
        return true;
    // The init material matters only while it is the source of initialisation. A missing material
    // never counts as a change.
    if (m_InitSource == 1)
        if (Object* material = ResolveMaterial(m_InitMaterial); material != nullptr && hash(*material) != m_InitMaterialHash)
            return true;
    return false;
}

void CustomRenderTexture::AddDependency(Object* object)
{
    CustomRenderTexture* other = AsCustomRenderTexture(object);
    if (other == nullptr || other == this)
        return;
    // Both ends are recorded, so either texture can undo the link when it goes away. The sets
    // absorb textures used more than once.
    m_Dependencies.insert(other->GetInstanceID());
    other->m_Dependents.insert(GetInstanceID());
}

void CustomRenderTexture::DropDependencies()
{
    // Erases this texture from the other side first; the IDs needed for that are lost after the
    // clear. IDs that no longer lead to a custom render texture are skipped.
    for (int32_t id : m_Dependencies)
        if (CustomRenderTexture* other = CustomRenderTextureByID(id))
            other->m_Dependents.erase(GetInstanceID());
    m_Dependencies.clear();
}

void CustomRenderTexture::RecordDependencies()
{
    Object* material = ResolveMaterial(m_Material);
    Object* initMaterial = ResolveMaterial(m_InitMaterial);
    const auto hash = [](Object* object) {
        return object != nullptr && s_MaterialFunctions.contentHash != nullptr ? int32_t(s_MaterialFunctions.contentHash(*object)) : 0;
    };
    m_MaterialHash = hash(material);
    m_InitMaterialHash = hash(initMaterial);
    // Old links go before new ones are added, so a texture the materials no longer use does not
    // stay linked.
    DropDependencies();
    AddDependency(m_InitTexture.Get());
    std::vector<int32_t> textures;
    for (Object* source : {material, initMaterial})
    {
        if (source == nullptr || s_MaterialFunctions.collectTextures == nullptr)
            continue;
        textures.clear();
        s_MaterialFunctions.collectTextures(*source, textures);
        // The list may name textures of any kind; AddDependency ignores null, this texture and
        // those that are not custom render textures.
        for (int32_t id : textures)
            AddDependency(id != 0 ? Object::IDToPointer(id) : nullptr);
    }
}

void CustomRenderTexture::ReleaseDependents()
{
    for (int32_t id : m_Dependents)
    {
        if (CustomRenderTexture* other = CustomRenderTextureByID(id))
        {
            // A stored hash of 0 makes a dependent whose material hashes to anything else report a
            // change at its next refresh, so it records its links again and requests an update.
            other->m_MaterialHash = 0;
            other->m_InitMaterialHash = 0;
            other->m_Dependencies.erase(GetInstanceID());
        }
    }
    m_Dependents.clear();
}

// Returns direct and indirect dependencies, ordered by ID and not by update order. If A uses B, B
// uses C and C uses A, the result for A is B and C, without A itself.
std::set<int32_t> CustomRenderTexture::CollectDependencies() const
{
    std::set<int32_t> found;
    std::vector<const CustomRenderTexture*> walk{this};
    // Depth first; a texture met again is not walked twice, so cycles end.
    while (!walk.empty())
    {
        const CustomRenderTexture* texture = walk.back();
        walk.pop_back();
        // Pushed in reverse so that the lowest new ID is on top of the stack and walked first.
        for (auto it = texture->m_Dependencies.rbegin(); it != texture->m_Dependencies.rend(); ++it)
        {
            const int32_t id = *it;
            if (id == GetInstanceID() || !found.insert(id).second)
                continue;
            // An ID whose texture is gone stays in the result but cannot be followed further.
            if (const CustomRenderTexture* next = CustomRenderTextureByID(id))
                walk.push_back(next);
        }
    }
    return found;
}

void RegisterCustomRenderTextureClass()
{
    RegisterObjectClass({&CustomRenderTexture::s_Type, RenderTexture::GetTypeStatic(), "CustomRenderTexture", "", "Core", 86, sizeof(CustomRenderTexture),
                         &ProduceObjectOfType<CustomRenderTexture>});
}
