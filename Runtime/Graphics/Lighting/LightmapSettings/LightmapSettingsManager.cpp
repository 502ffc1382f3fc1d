/*
 * Keeps a scene's lightmaps, light probes and realtime GI mapping, and derives from them the table
 * of texture ids that drawing reads. That table, with the lightmaps mode and GI settings, sits in
 * a reference-counted block that others may hold, so changes first go through UnshareData, which
 * copies the block if it is shared. Changes to the lightmap list end in RebuildLightmapTextureIDs,
 * and scene ranges record which lightmaps each scene added so they can be removed again. One field
 * list, TransferFields, serves the type tree, writing and both kinds of reading. Registering the
 * class also supplies the settings source for scene loading and the draw-state functions.
 */
#include "Runtime/Graphics/Lighting/LightmapSettings/LightmapSettingsManager.h"

#include <algorithm>
#include <type_traits>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Graphics/Builtin/BuiltinTextures.h"
#include "Runtime/Graphics/Lighting/LightmapSettings/LightmapDrawState.h"
#include "Runtime/Graphics/Lighting/LightProbes/LightProbes.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ActiveColorSpace.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Utilities/Word.h"

// Registration takes the address of this record, and the type checks in this file compare against
// it.
TypeRecord LightmapSettingsManager::s_Type;

namespace
{
constexpr int kGammaColorSpace = 0;

// The reference is typed only as Object, so the type is checked before the cast. Id 0, an object
// that cannot be found and an object that is no texture all give null.
Texture* DereferenceTexture(const PPtr<Object>& reference)
{
    Object* object = reference.GetInstanceID() != 0 ? pptr_detail::Dereference(reference.GetInstanceID()) : nullptr;
    return object != nullptr && object->IsDerivedFrom(Texture::GetTypeStatic()) ? static_cast<Texture*>(object) : nullptr;
}

// The mapping keeps plain instance ids while the transfer works on references, so the id is
// wrapped for the call and written back afterwards. The write-back is what lets a read or a remap
// change it.
template<typename Fields>
void TransferReference(Fields& fields, const char* name, int32_t& instanceID, const char* className)
{
    PPtr<Object> reference(instanceID);
    fields.Reference(name, reference, className);
    instanceID = reference.GetInstanceID();
}

template<typename Fields>
void TransferLightmapData(Fields& fields, LightmapData& data)
{
    fields.Record("data", "LightmapData", &data, [&] {
        fields.Version(2);
        fields.Reference("m_Lightmap", data.m_Lightmap, "Texture2D");
        fields.Reference("m_DirLightmap", data.m_DirLightmap, "Texture2D");
        fields.Reference("m_ShadowMask", data.m_ShadowMask, "Texture2D");
        // Only the type-tree read knows which version the data was stored with. Version 1 data
        // names the directional texture m_IndirectLightmap, so that name is read into the same
        // field.
        if constexpr (std::is_same_v<Fields, CheckedReadFields>)
            if (fields.GetTransfer().IsStoredVersionAtMost(1))
                fields.Reference("m_IndirectLightmap", data.m_DirLightmap, "Texture2D");
    });
}

template<typename Fields>
void TransferGISettings(Fields& fields, GISettings& settings)
{
    fields.Record("m_GISettings", "GISettings", &settings, [&] {
        fields.Version(2);
        fields.Basic("m_BounceScale", settings.m_BounceScale);
        fields.Basic("m_IndirectOutputScale", settings.m_IndirectOutputScale);
        fields.Basic("m_AlbedoBoost", settings.m_AlbedoBoost);
        // Without baked lightmaps, mode 1 is stored as 0.
        uint32_t environmentMode = settings.m_EnvironmentLightingMode;
        // The change is made to a local copy, so saving does not alter the live settings: mode 1
        // with baked lightmaps off is written as 0 while the object keeps 1.
        if constexpr (!Fields::kReading)
            if (environmentMode == 1 && !settings.m_EnableBakedLightmaps)
                environmentMode = 0;
        fields.Basic("m_EnvironmentLightingMode", environmentMode);
        // Copied back only on reading; doing it on writing would push the substituted 0 into the
        // object.
        if constexpr (Fields::kReading)
            settings.m_EnvironmentLightingMode = environmentMode;
        fields.Basic("m_EnableBakedLightmaps", settings.m_EnableBakedLightmaps);
        fields.Basic("m_EnableRealtimeLightmaps", settings.m_EnableRealtimeLightmaps);
        if constexpr (std::is_same_v<Fields, CheckedReadFields>)
        {
            // Version 1 stored a flag instead of a mode: true becomes mode 0 and false mode 1,
            // replacing whatever the mode field gave above.
            if (fields.GetTransfer().IsStoredVersionAtMost(1))
            {
                bool dynamicEnvironment = true;
                fields.Basic("m_DynamicEnv", dynamicEnvironment);
                settings.m_EnvironmentLightingMode = dynamicEnvironment ? 0 : 1;
            }
        }
        fields.Align();
    });
}

// Stores the array as a record with named components, so the data looks like an ordinary Vector4f.
template<typename Fields>
void TransferVector4(Fields& fields, const char* name, float (&values)[4])
{
    fields.Record(name, "Vector4f", values, [&] {
        fields.Basic("x", values[0]);
        fields.Basic("y", values[1]);
        fields.Basic("z", values[2]);
        fields.Basic("w", values[3]);
    });
}

void InitializeLightmapSettingsClass();
void CleanupLightmapSettingsClass();
} // namespace

// fetch_sub returns the count before the decrement, so 1 means this was the last holder. The
// acquire-release order makes writes by other holders visible to the thread that deletes the
// block.
void SharedLightmapSettingsData::Release()
{
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        NuvroDelete(this, kMemDefault);
}

LightmapSettingsManager::LightmapSettingsManager(MemLabelId label, int creationMode) : LevelGameManager(label, creationMode)
{
    m_Shared = NuvroNew<SharedLightmapSettingsData>(kMemDefault);
}

LightmapSettingsManager::~LightmapSettingsManager()
{
    if (m_Shared != nullptr)
        m_Shared->Release();
}

// The caller gets a reference of its own and has to give it back with Release. Later edits through
// this object go to a fresh copy, so the block acquired here keeps its contents.
SharedLightmapSettingsData* LightmapSettingsManager::AcquireSharedData()
{
    m_Shared->AddRef();
    return m_Shared;
}

// Copy on write: call it before changing anything in m_Shared. A count of 1 means that no one else
// holds the block and it can be edited in place.
void LightmapSettingsManager::UnshareData()
{
    if (m_Shared->refCount.load(std::memory_order_acquire) == 1)
        return;
    SharedLightmapSettingsData* copy = NuvroNew<SharedLightmapSettingsData>(kMemDefault);
    // Copied field by field, as the new block keeps its own reference count. A field added to the
    // struct has to be added here too, or it falls back to its default whenever the block is
    // copied.
    copy->lightmapsMode = m_Shared->lightmapsMode;
    copy->hasShadowMask = m_Shared->hasShadowMask;
    copy->bakedTextureIDs = m_Shared->bakedTextureIDs;
    copy->realtimeTextureIDs = m_Shared->realtimeTextureIDs;
    copy->giSettings = m_Shared->giSettings;
    // Gives up only this object's reference; the other holders keep the old block alive.
    m_Shared->Release();
    m_Shared = copy;
}

void LightmapSettingsManager::SetLightmapsMode(int32_t mode)
{
    UnshareData();
    m_Shared->lightmapsMode = mode;
}

// The reference points into the current block. Use it at once: after the block has been shared,
// the next edit moves this object to a copy, and the old reference would write into what others
// hold.
GISettings& LightmapSettingsManager::EditGISettings()
{
    UnshareData();
    return m_Shared->giSettings;
}

// Resets just the shadowmask flag and the GI settings; the lightmaps, the ranges and the lightmaps
// mode stay.
void LightmapSettingsManager::ResetToDefaults()
{
    m_UseShadowmask = true;
    UnshareData();
    m_Shared->giSettings = GISettings();
}

// Texture ids are not part of the stored data, so they are worked out from the texture references
// that were read.
void LightmapSettingsManager::OnLoaded(int) { RebuildLightmapTextureIDs(); }

LightProbes* LightmapSettingsManager::GetLightProbes() const
{
    Object* object = m_LightProbes.GetInstanceID() != 0 ? pptr_detail::Dereference(m_LightProbes.GetInstanceID()) : nullptr;
    return object != nullptr && object->IsDerivedFrom(LightProbes::GetTypeStatic()) ? static_cast<LightProbes*>(object) : nullptr;
}

void LightmapSettingsManager::SetLightProbes(LightProbes* probes) { m_LightProbes = PPtr<Object>(probes != nullptr ? probes->GetInstanceID() : 0); }

// A probes object that holds no probes counts as having none, which keeps MergeLightProbes from
// replacing useful probes with an empty set.
bool LightmapSettingsManager::HasLightProbes() const
{
    const LightProbes* probes = GetLightProbes();
    return probes != nullptr && probes->GetProbeCount() > 0;
}

bool LightmapSettingsManager::HasLightProbeTetrahedra() const
{
    const LightProbes* probes = GetLightProbes();
    return probes != nullptr && probes->HasTetrahedra();
}

// Falls back to the built-in black texture, and to id 0 while the built-in set has none.
TextureID GetTextureIDOrBlack(const Texture* texture)
{
    if (texture != nullptr)
        return texture->GetTextureID();
    const Texture2D* black = GetBuiltinTextureSet().black;
    return black != nullptr ? black->GetTextureID() : TextureID();
}

// Makes the baked table match m_Lightmaps index for index, as renderers use one index for both.
// The realtime ids are left as they are.
void LightmapSettingsManager::RebuildLightmapTextureIDs()
{
    UnshareData();
    m_Shared->bakedTextureIDs.assign(m_Lightmaps.size(), LightmapTextureIDs());
    bool shadowMask = false;
    for (size_t i = 0; i < m_Lightmaps.size(); ++i)
    {
        LightmapTextureIDs& ids = m_Shared->bakedTextureIDs[i];
        ids.lightmap = GetTextureIDOrBlack(DereferenceTexture(m_Lightmaps[i].m_Lightmap));
        ids.directional = GetTextureIDOrBlack(DereferenceTexture(m_Lightmaps[i].m_DirLightmap));
        // The flag is taken from the texture and not from its id, because a missing mask still
        // receives the id of black.
        const Texture* mask = DereferenceTexture(m_Lightmaps[i].m_ShadowMask);
        ids.shadowMask = GetTextureIDOrBlack(mask);
        shadowMask = shadowMask || mask != nullptr;
    }
    m_Shared->hasShadowMask = shadowMask;
}

void LightmapSettingsManager::SetRealtimeLightmapTextureIDs(const LightmapTextureIDs* entries, size_t count)
{
    UnshareData();
    // A null pointer gives an empty table whatever the count says.
    m_Shared->realtimeTextureIDs.assign(entries, entries + (entries != nullptr ? count : 0));
}

// The values come from the first lightmap alone and then serve every draw, so the lightmaps of one
// object are expected to share an encoding. With an empty list a null texture is passed on.
Vector4f LightmapSettingsManager::GetLightmapDecodeValues() const
{
    const Texture* texture = m_Lightmaps.empty() ? nullptr : DereferenceTexture(m_Lightmaps[0].m_Lightmap);
    const TextureDecodeValues values = GetTextureDecodeValuesForTexture(texture, 1.0f);
    return Vector4f(values.x, values.y, values.z, values.w);
}

// The multiplier in x is 5 unless the output is HDR, and the exponent in y depends on the colour
// space. The draw state asks with false and so gets 5.
Vector4f LightmapSettingsManager::GetRealtimeLightmapDecodeValues(bool hdrOutput) const
{
    return Vector4f(hdrOutput ? 1.0f : 5.0f, GetActiveColorSpace() == kGammaColorSpace ? 0.45454547f : 1.0f, 0.0f, 0.0f);
}

void LightmapSettingsManager::ResetSceneRanges(int32_t sceneHandle)
{
    m_EnlightenSceneMapping.ResetToScene(sceneHandle);
    const LightmapSettingsManager* active = GetLightmapSettingsManager();
    const int32_t count = active != nullptr ? active->GetLightmapCount() : 0;
    // Lightmap ranges reuse the range type of the mapping: firstSystem holds the first lightmap,
    // systemCount the number of them, and the other two stay 0.
    if (count != 0)
        m_LightmapRanges.assign(1, SceneRange{sceneHandle, 0, count, 0, 0});
}

void LightmapSettingsManager::AppendLightmaps(int32_t sceneHandle, const dynamic_array<LightmapData>& lightmaps)
{
    const int32_t added = int32_t(lightmaps.size());
    if (added < 1)
        return;
    // Taken before the insert, because it is where the new lightmaps begin: with 3 present and 2
    // added, the range becomes first 3, count 2.
    const int32_t current = GetLightmapCount();
    // A total of exactly kMaxLightmapCount is still accepted. The sum is made in 64 bits so it
    // cannot overflow; on refusal neither the list nor the ranges change.
    if (int64_t(added) + current >= int64_t(kMaxLightmapCount) + 1)
    {
        ErrorString(FormatString("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. ", added, kMaxLightmapCount).c_str());
        return;
    }
    m_Lightmaps.insert(m_Lightmaps.end(), lightmaps.begin(), lightmaps.end());
    m_LightmapRanges.push_back(SceneRange{sceneHandle, current, added, 0, 0});
    RebuildLightmapTextureIDs();
}

// Takes out one scene's lightmaps and closes the gap, so lightmaps behind it get lower indices and
// their renderers must be told. With ranges A at 0 to 1, B at 2 to 4 and C at 5, removing B moves
// C to 2 and the word is made from 5 and -3.
uint64_t LightmapSettingsManager::RemoveLightmapsOfScene(int32_t sceneHandle)
{
    const int32_t index = FindSceneRange(m_LightmapRanges, sceneHandle);
    if (index < 0)
        return kLightmapRemapNone;
    const SceneRange range = m_LightmapRanges[size_t(index)];
    // The range is clamped to the present list, so one that reaches past the end cannot erase out
    // of bounds.
    const int32_t first = std::clamp(range.firstSystem, 0, GetLightmapCount());
    const int32_t count = std::clamp(range.systemCount, 0, GetLightmapCount() - first);
    m_Lightmaps.erase(m_Lightmaps.begin() + first, m_Lightmaps.begin() + first + count);
    const bool last = size_t(index) + 1 == m_LightmapRanges.size();
    m_LightmapRanges.erase(m_LightmapRanges.begin() + index);
    // Ranges are appended in the order of their lightmaps, so those after the removed one are the
    // ones that move.
    for (size_t i = size_t(index); i < m_LightmapRanges.size(); ++i)
        m_LightmapRanges[i].firstSystem -= count;
    RebuildLightmapTextureIDs();
    // Nothing lies behind the last range, so no renderer index changes and no remap is needed.
    return last ? kLightmapRemapNone : MakeLightmapRemapWord(uint32_t(first + count), -count);
}

void LightmapSettingsManager::CopyFrom(const LightmapSettingsManager& source)
{
    // Copying from itself would assign the lightmap list from its own elements, which a vector
    // does not allow.
    if (&source == this)
        return;
    m_LightProbes = source.m_LightProbes;
    m_Lightmaps.assign(source.m_Lightmaps.begin(), source.m_Lightmaps.end());
    m_LightmapRanges = source.m_LightmapRanges;
    m_EnlightenSceneMapping = source.m_EnlightenSceneMapping;
    RebuildLightmapTextureIDs();
    // Realtime ids cannot be rebuilt from the lightmap list, so they are copied over. The
    // lightmaps mode, GI settings and shadowmask flag stay this object's own.
    const std::vector<LightmapTextureIDs>& realtime = source.m_Shared->realtimeTextureIDs;
    SetRealtimeLightmapTextureIDs(realtime.data(), realtime.size());
}

void LightmapSettingsManager::AppendSceneLightmaps(int32_t sceneHandle, LightmapSettings& loaded)
{
    // Another implementation of the interface is ignored. Appending an object to itself is
    // excluded, since it would insert the list's own elements into itself.
    if (LightmapSettingsManager* manager = dynamic_cast<LightmapSettingsManager*>(&loaded); manager != nullptr && manager != this)
        AppendLightmaps(sceneHandle, manager->m_Lightmaps);
}

void LightmapSettingsManager::MergeLightProbes(LightmapSettings& loaded)
{
    // The loaded probes replace the present reference and are not combined with it; loaded
    // settings without probes leave it alone.
    if (LightmapSettingsManager* manager = dynamic_cast<LightmapSettingsManager*>(&loaded); manager != nullptr && manager->HasLightProbes())
        SetLightProbes(manager->GetLightProbes());
}

void LightmapSettingsManager::TakeOverFrom(LightmapSettings& previous)
{
    if (const LightmapSettingsManager* manager = dynamic_cast<const LightmapSettingsManager*>(&previous))
        CopyFrom(*manager);
}

// The order of fields and the alignment after each array define the plain stream, which carries no
// names, so reading and writing have to go through this same sequence.
template<typename Fields>
void LightmapSettingsManager::TransferMapping(Fields& fields)
{
    EnlightenSceneMapping& mapping = m_EnlightenSceneMapping;
    fields.Record("m_EnlightenSceneMapping", "EnlightenSceneMapping", &mapping, [&] {
        fields.Version(1);
        fields.Array("m_Renderers", mapping.m_Renderers, [&](EnlightenRendererInformation& info) {
            fields.Record("data", "EnlightenRendererInformation", &info, [&] {
                TransferReference(fields, "renderer", info.renderer, "Object");
                TransferVector4(fields, "dynamicLightmapSTInSystem", info.dynamicLightmapSTInSystem);
                fields.Basic("systemId", info.systemId);
                fields.Value("instanceHash", info.instanceHash);
            });
        });
        fields.Align();
        fields.Array("m_Systems", mapping.m_Systems, [&](EnlightenSystemInformation& info) {
            fields.Record("data", "EnlightenSystemInformation", &info, [&] {
                // Stored unsigned but held signed, hence the locals. When writing, the assignment
                // back restores the same value.
                uint32_t rendererIndex = uint32_t(info.rendererIndex), rendererSize = uint32_t(info.rendererSize);
                fields.Basic("rendererIndex", rendererIndex);
                fields.Basic("rendererSize", rendererSize);
                info.rendererIndex = int32_t(rendererIndex);
                info.rendererSize = int32_t(rendererSize);
                fields.Basic("atlasIndex", info.atlasIndex);
                fields.Basic("atlasOffsetX", info.atlasOffsetX);
                fields.Basic("atlasOffsetY", info.atlasOffsetY);
                fields.Value("inputSystemHash", info.inputSystemHash);
                fields.Value("radiositySystemHash", info.radiositySystemHash);
            });
        });
        fields.Align();
        fields.Array("m_Probesets", mapping.m_Probesets, [&](Hash128& hash) { fields.Value("data", hash); });
        fields.Align();
        fields.Array("m_SystemAtlases", mapping.m_SystemAtlases, [&](EnlightenSystemAtlasInformation& info) {
            fields.Record("data", "EnlightenSystemAtlasInformation", &info, [&] {
                fields.Basic("atlasSize", info.atlasSize);
                fields.Value("atlasHash", info.atlasHash);
                fields.Basic("firstSystemId", info.firstSystemId);
            });
        });
        fields.Align();
        fields.Array("m_TerrainChunks", mapping.m_TerrainChunks, [&](EnlightenTerrainChunksInformation& info) {
            fields.Record("data", "EnlightenTerrainChunksInformation", &info, [&] {
                fields.Basic("firstSystemId", info.firstSystemId);
                fields.Basic("numChunksInX", info.numChunksInX);
                fields.Basic("numChunksInY", info.numChunksInY);
            });
        });
        fields.Align();
    });
    // The lookup is derived from the renderer array and not stored, so it has to follow each read.
    if constexpr (Fields::kReading)
        mapping.RebuildRendererLookup();
}

template<typename Fields>
void LightmapSettingsManager::TransferFields(Fields& fields)
{
    fields.Version(11);
    // The fields below are read straight into m_Shared, so a block others hold must be replaced
    // first.
    if constexpr (Fields::kReading)
        UnshareData();
    TransferMapping(fields);
    fields.Reference("m_LightProbes", m_LightProbes, "LightProbes");
    fields.Array("m_Lightmaps", m_Lightmaps, [&](LightmapData& data) { TransferLightmapData(fields, data); });
    fields.Align();
    fields.Basic("m_LightmapsMode", m_Shared->lightmapsMode);
    fields.Align();
    TransferGISettings(fields, m_Shared->giSettings);
    fields.Basic("m_UseShadowmask", m_UseShadowmask);
    // Upgrades older data after the current fields have been read, so these steps have the last
    // word. They are not exclusive: version 1 data passes through all five, in this order.
    if constexpr (std::is_same_v<Fields, CheckedReadFields>)
    {
        CheckedReadTransfer& transfer = fields.GetTransfer();
        GISettings& settings = m_Shared->giSettings;
        if (transfer.IsStoredVersionAtMost(3))
            m_Shared->lightmapsMode = kLightmapsModeDirectional;
        if (transfer.IsStoredVersionAtMost(1))
        {
            settings.m_EnableBakedLightmaps = true;
            settings.m_EnableRealtimeLightmaps = false;
        }
        // Up to version 8 the mode could be higher than the two known now; a stored 2, for
        // example, becomes 1.
        if (transfer.IsStoredVersionAtMost(8) && m_Shared->lightmapsMode > kLightmapsModeDirectional)
            m_Shared->lightmapsMode = kLightmapsModeDirectional;
        if (transfer.IsStoredVersionAtMost(9))
        {
            int32_t shadowMaskMode = 0;
            // Up to version 9 an integer mode was stored in place of the flag, and anything above
            // 0 turns the shadowmask on.
            fields.Basic("m_ShadowMaskMode", shadowMaskMode);
            m_UseShadowmask = shadowMaskMode > 0;
        }
        // The older name differs only in its capital M, and names must match exactly in a
        // type-tree read.
        if (transfer.IsStoredVersionAtMost(10))
            fields.Basic("m_UseShadowMask", m_UseShadowmask);
    }
    if constexpr (Fields::kReading)
        UnshareData();
}

// This and the three methods below differ only in the adapter they give TransferFields. The base
// class comes first in each, so its fields precede these in the layout.
void LightmapSettingsManager::BuildTypeTree(TypeTreeTransfer& transfer)
{
    Super::BuildTypeTree(transfer);
    TypeTreeFields fields(transfer);
    TransferFields(fields);
}

void LightmapSettingsManager::WriteToStream(StreamWriteTransfer& transfer)
{
    Super::WriteToStream(transfer);
    StreamWriteFields fields(transfer);
    TransferFields(fields);
}

void LightmapSettingsManager::ReadFromStream(StreamReadTransfer& transfer)
{
    Super::ReadFromStream(transfer);
    StreamReadFields fields(transfer);
    TransferFields(fields);
}

void LightmapSettingsManager::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    Super::ReadWithTypeTree(transfer);
    CheckedReadFields fields(transfer);
    TransferFields(fields);
}

// Visits only the object references and skips plain values. It does not go through TransferFields,
// so a reference added there must be added here as well, or it keeps its old id after a remap.
void LightmapSettingsManager::RemapReferences(RemapTransfer& transfer)
{
    Super::RemapReferences(transfer);
    RemapFields fields(transfer);
    UnshareData();
    for (EnlightenRendererInformation& info : m_EnlightenSceneMapping.m_Renderers)
        TransferReference(fields, "renderer", info.renderer, "Object");
    fields.Reference("m_LightProbes", m_LightProbes, "LightProbes");
    for (LightmapData& data : m_Lightmaps)
    {
        fields.Reference("m_Lightmap", data.m_Lightmap, "Texture2D");
        fields.Reference("m_DirLightmap", data.m_DirLightmap, "Texture2D");
        fields.Reference("m_ShadowMask", data.m_ShadowMask, "Texture2D");
    }
    UnshareData();
}

// Null when the current context has no such manager or holds an object of another type there.
LightmapSettingsManager* GetLightmapSettingsManager()
{
    Object* manager = GetManagerFromContext(kLightmapSettings);
    return manager != nullptr && manager->IsDerivedFrom(LightmapSettingsManager::GetTypeStatic()) ? static_cast<LightmapSettingsManager*>(manager) : nullptr;
}

namespace
{
// The cast goes through the manager class so that the compiler can adjust the pointer to the
// interface; an unrelated object gives null.
LightmapSettings* AsSettings(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(LightmapSettingsManager::GetTypeStatic()) ? static_cast<LightmapSettingsManager*>(object) : nullptr;
}

// Where scene loading finds the settings: the active manager, a loaded scene's among its
// objects, and the manager of a loaded scene.
class ManagerLightmapSettingsSource : public LightmapSettingsSource
{
public:
    LightmapSettings* GetActive() override { return GetLightmapSettingsManager(); }
    LightmapSettings* FindAmongObjects(const int32_t* instanceIDs, size_t count) override
    {
        // The first match in the given order wins; ids without a live object are passed over.
        for (size_t i = 0; i < count; ++i)
            if (LightmapSettings* settings = AsSettings(Object::IDToPointer(instanceIDs[i])))
                return settings;
        return nullptr;
    }
    LightmapSettings* FindForScene(int32_t sceneHandle) override
    {
        RuntimeSceneManager* manager = GetRuntimeSceneManager();
        // A missing scene manager, an unknown handle and a scene without settings all end in null.
        RuntimeScene* scene = manager != nullptr ? manager->GetSceneByHandle(sceneHandle) : nullptr;
        return scene != nullptr ? AsSettings(scene->GetLevelManager(kLightmapSettings)) : nullptr;
    }
};

// Has static lifetime, so the pointer handed to the scene loading side stays valid until cleanup
// takes it back.
ManagerLightmapSettingsSource s_ManagerSource;

void InitializeLightmapSettingsClass()
{
    // A source installed earlier, such as a test's, is kept. The shader state below is installed
    // in either case.
    if (GetLightmapSettingsSource() == nullptr)
        SetLightmapSettingsSource(&s_ManagerSource);
    InstallLightmapShaderState();
}

void CleanupLightmapSettingsClass()
{
    // Withdraws the source only if it is this one, matching the check made on installation.
    if (GetLightmapSettingsSource() == &s_ManagerSource)
        SetLightmapSettingsSource(nullptr);
    UninstallLightmapShaderState();
}
} // namespace

// Has to run before NewObject can make the settings. The class is registered as LightmapSettings,
// the name of the interface, while the objects made are LightmapSettingsManager. The two hooks tie
// the settings source and the shader functions to the class.
void RegisterLightmapSettingsClass()
{
    ObjectClassDescription description{&LightmapSettingsManager::s_Type, LevelGameManager::GetTypeStatic(), "LightmapSettings", "", "Core", 157,
                                       sizeof(LightmapSettingsManager), &ProduceObjectOfType<LightmapSettingsManager>};
    description.initialize = &InitializeLightmapSettingsClass;
    description.cleanup = &CleanupLightmapSettingsClass;
    RegisterObjectClass(description);
}
