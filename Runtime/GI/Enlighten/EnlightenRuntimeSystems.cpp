// Registration of systems and probe sets with the kit, the atlas textures their outputs
// are written into, and the scene side: loading, activating and synchronising a scene's
// GI data with the mapping.

#include <cstring>

#include "Platform/GIKit/GIKitBase.h"
#include "Runtime/File/PathNameUtility.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeServices.h"
#include "Runtime/GI/Enlighten/GISystemFiles.h"
#include "Runtime/GI/Enlighten/GISystemTextures.h"
#include "Runtime/GI/Enlighten/NuvroGPUTextureUpdater.h"
#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Lighting/LightProbes/LightProbes.h"
#include "Runtime/Graphics/Lighting/LightmapSettings/LightmapSettingsManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/SerializedValues/ActiveColorSpace.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Records keep instance ids instead of pointers, so a texture destroyed elsewhere shows up as null
// here and not as a dangling pointer. Id 0 means no texture, and an object of another type also
// gives null.
Texture2D* ResolveTexture(int32_t instanceID)
{
    return instanceID != 0 ? dynamic_cast<Texture2D*>(Object::IDToPointer(instanceID)) : nullptr;
}

// The format must hold exactly one %s, which receives the hash as text.
void LogSystemError(const char* format, const Hash128& hash)
{
    ErrorString(FormatString(format, Hash128ToString(hash).c_str()).c_str());
}

// Stands in where SyncSystems needs a mapping but will add nothing, as in RemoveAll; the mapping
// is read only for additions.
const EnlightenSceneMapping& EmptyMapping()
{
    static const EnlightenSceneMapping kEmpty;
    return kEmpty;
}
}

// ---- Systems -----------------------------------------------------------------------------

bool EnlightenRuntimeManager::IsSystemRegistered(const Hash128& dataHash)
{
    // The registry is keyed by the data hash, the kit by the system's GUID, and both must know the
    // system. The member is tested directly, since GetUpdateManager would create a kit just to
    // answer the question.
    RegisteredGIItem* record = m_RegisteredSystems.Find(dataHash);
    return record != nullptr && m_UpdateManager != nullptr && m_UpdateManager->HasSystem(record->kitGuid);
}

// Makes the same two-sided check for probe sets, also without creating a kit.
bool EnlightenRuntimeManager::IsProbeSetRegistered(const Hash128& dataHash)
{
    RegisteredGIItem* record = m_RegisteredProbeSets.Find(dataHash);
    return record != nullptr && m_UpdateManager != nullptr && m_UpdateManager->HasProbeSet(record->kitGuid);
}

// Brings the registered systems in line with the wanted data hashes. With A and B registered and B
// and C wanted, A is removed, C is added and B is left alone. A system whose add fails stays
// unregistered, so it appears as an addition again in the next sync. With dropData the data of the
// removed systems goes as well; without it they can be registered again later.
void EnlightenRuntimeManager::SyncSystems(GuidSet& wanted, const EnlightenSceneMapping& mapping, bool dropData)
{
    GuidDifference<RegisteredGIItem, Geo::GeoGuid> difference = ComputeGuidDifference(m_RegisteredSystems, wanted);
    if (difference.Count() == 0)
        return;
    for (const RegisteredGIItem& record : difference.removed)
        RemoveSystem(record);
    for (const Geo::GeoGuid& added : difference.added)
        AddSystem(GuidToHash(added), mapping);
    // A sync that only removes does not create a kit, so there may be none here.
    if (m_UpdateManager != nullptr)
        m_UpdateManager->SetMaxSystemsPerStep(-1);
    if (dropData)
        for (const RegisteredGIItem& record : difference.removed)
        {
            // Releasing a system only queues its destruction. The kit has to get through that
            // queue before the data the system was built from is dropped.
            FlushKit();
            m_DataStore.DropSystem(record.dataHash);
        }
}

// Hands the system back to the kit and clears the manager's entries for it, which happens even
// without a kit. The record is still read after the registry entry is erased, so it must be a copy
// and not a reference into m_RegisteredSystems.
void EnlightenRuntimeManager::RemoveSystem(const RegisteredGIItem& record)
{
    // The system pointer lives in this map, so the entry is erased only after the release has used
    // it.
    auto found = m_Systems.find(record.kitGuid);
    if (found != m_Systems.end() && m_UpdateManager != nullptr)
        // Our kit releases the system's one solution space together with the system.
        m_UpdateManager->ReleaseSystem(found->second);
    m_DataHashes.erase(record.kitGuid);
    if (found != m_Systems.end())
        m_Systems.erase(found);
    m_RegisteredSystems.EraseKey(record.dataHash);
    // Otherwise the apply queue would still name a system that no longer exists.
    m_ApplyQueue.Erase(record.kitGuid);
}

// Serves the three failures of AddSystem that come after the allocation. The system is in none of
// the manager's maps at that point, so only the kit has to let go of it.
void EnlightenRuntimeManager::WithdrawFailedSystem(AtlasedSystem* system)
{
    // The kit destroys the system in queue order; its destructor returns the atlas use
    // counts it took and releases its texture objects, so a later sync adds it afresh.
    if (system != nullptr && m_UpdateManager != nullptr)
        m_UpdateManager->ReleaseSystem(system);
}

// Builds a system from its loaded data, points its two outputs into the shared atlas and gives it
// to the kit. The manager's own entries are made last, so a failure at any earlier step leaves
// none behind and returns false.
bool EnlightenRuntimeManager::AddSystem(const Hash128& dataHash, const EnlightenSceneMapping& mapping)
{
    RadiosityData* record = m_DataStore.FindSystem(dataHash);
    if (record == nullptr || record->m_RadSystemCore == nullptr)
    {
        LogSystemError("Error adding Enlighten system data: %s. RadiosityData is missing.", dataHash);
        return false;
    }
    HLRTManager* kit = GetUpdateManager();
    if (kit == nullptr)
        return false;
    // From here on the kit knows the system by this id, while the data store and the registry use
    // the data hash.
    const Geo::GeoGuid guid = record->m_RadSystemCore->m_SystemId;
    // The cast relies on this kit allocating AtlasedSystem objects, whose atlas record and texture
    // members are filled in below.
    AtlasedSystem* system = static_cast<AtlasedSystem*>(kit->AllocateSystem(record->m_InputWorkspace, record->m_VisibilityData));
    if (system == nullptr)
    {
        LogSystemError("Error adding Enlighten system %s: Failed to allocate system.", dataHash);
        return false;
    }

    const int32_t width = record->m_RadSystemCore->m_OutputWidth;
    const int32_t height = record->m_RadSystemCore->m_OutputHeight;
    const EnlightenSystemAtlasInformation* atlas = mapping.GetAtlasOfSystem(GuidToHash(guid));
    // Without an atlas the size is 0. GetSystemTexels then returns null for both outputs, so the
    // pitch computed from that size is not used.
    const int32_t atlasSize = atlas != nullptr ? atlas->atlasSize : 0;
    const int32_t* formats = GetRealtimeGIOutputFormats();
    bool texturesMissing = false;
    // The loop goes on after a failed output. A system that reached its atlas therefore holds two
    // uses whichever output failed, and its destructor returns them.
    for (int32_t output = 0; output < 2; ++output)
    {
        // The pitch is that of the whole atlas, not of the system, so that each output row lands
        // one atlas row further down. For a 16 wide atlas with 4 bytes per texel it is 64, even if
        // the system is 4 wide.
        const int32_t rowPitch = GetBytesForTextureFormatRow(atlasSize, formats[output]);
        uint8_t* texels = GetSystemTexels(guid, *system, output, mapping);
        if (texels == nullptr)
        {
            texturesMissing = true;
            continue;
        }
        const int32_t kitFormat = NuvroGPUTextureUpdater::KitFormatFor(output, formats[0]);
        system->m_Textures[output] = NuvroGPUTexture::Create(NuvroGPUTextureUpdater::Create(kitFormat, rowPitch, width, height, texels, GetActiveColorSpace(), output));
    }
    if (texturesMissing)
    {
        LogSystemError("Error adding Enlighten system %s: Failed to get the system texture pointer.", dataHash);
        WithdrawFailedSystem(system);
        return false;
    }
    // The solver must encode irradiance the way the texture stores it: format 22 goes with RGB9E5,
    // otherwise RGBM is used.
    const int32_t outputFormat = formats[0] == 22 ? Enlighten::kIrradianceOutputRGB9E5 : Enlighten::kIrradianceOutputRGBM;
    Enlighten::SolutionSpace* space = Enlighten::AllocateSystemSolutionSpace(record->m_RadSystemCore, system->m_Textures[0], system->m_Textures[1], outputFormat);
    if (space == nullptr)
    {
        LogSystemError("Error adding Enlighten system %s: Failed to allocate system solution space.", dataHash);
        WithdrawFailedSystem(system);
        return false;
    }
    // Once attached, the space is released together with the system, so the failure path below
    // needs no step for it.
    system->SetSolutionSpace(space);
    // Our kit takes a system only with its solution space, so the add comes after it.
    if (!kit->AddSystem(system))
    {
        LogSystemError("Error adding Enlighten system %s: Failed to add system to manager.", dataHash);
        WithdrawFailedSystem(system);
        return false;
    }
    kit->SetSystemEnvironment(guid, kEnvironmentGuid);

    // The kit has accepted the system, so it can be recorded: the registry leads from data hash to
    // GUID, m_Systems from GUID to the object and m_DataHashes back to the hash.
    RegisteredGIItem& registered = m_RegisteredSystems.Add();
    registered.dataHash = dataHash;
    registered.kitGuid = guid;
    m_Systems[guid] = system;
    m_DataHashes[guid] = dataHash;
    // A new system has no albedo yet; the queue makes one of the next updates produce it.
    m_FullUpdateQueue.Insert(guid);
    return true;
}

// Returns the address of the system's first texel inside the shared atlas image, or null. On the
// way it creates the atlas record and its textures if needed and takes one use of the record, so
// AddSystem calls it once for each output and not as a plain query.
uint8_t* EnlightenRuntimeManager::GetSystemTexels(const Geo::GeoGuid& kitGuid, AtlasedSystem& system, int32_t output, const EnlightenSceneMapping& mapping)
{
    const EnlightenSystemInformation* info = mapping.FindSystemInformationByInputHash(GuidToHash(kitGuid));
    const EnlightenSystemAtlasInformation* atlas = info != nullptr ? mapping.GetAtlasOfSystem(info) : nullptr;
    if (info == nullptr || atlas == nullptr)
    {
        // A null record means that no use was taken. Both outputs go through the same checks with
        // the same values, so this cannot discard a use that output 0 already took.
        system.m_AtlasRecord = nullptr;
        return nullptr;
    }
    // The kit writes the system's whole output at the atlas offset: it must fit the atlas.
    const RadiosityData* data = m_DataStore.FindSystem(info->radiositySystemHash);
    const int32_t width = data != nullptr && data->m_RadSystemCore != nullptr ? data->m_RadSystemCore->m_OutputWidth : 0;
    const int32_t height = data != nullptr && data->m_RadSystemCore != nullptr ? data->m_RadSystemCore->m_OutputHeight : 0;
    // The sum is made in 64 bits so that a huge offset cannot wrap around and pass. A 4 wide
    // system at offset 12 ends at 16 and fits an atlas of 16; at 13 it ends at 17 and is refused.
    if (info->atlasOffsetX < 0 || info->atlasOffsetY < 0 || int64_t(info->atlasOffsetX) + width > atlas->atlasSize ||
        int64_t(info->atlasOffsetY) + height > atlas->atlasSize)
    {
        LogSystemError("Enlighten system %s does not fit its realtime lightmap atlas.", info->radiositySystemHash);
        system.m_AtlasRecord = nullptr;
        return nullptr;
    }

    // The atlas hash is the key, so systems of one atlas share the record. The lookup inserts a
    // null slot for a new hash, which is filled right below.
    AtlasTextureRecord*& slot = m_AtlasTextures[atlas->atlasHash];
    // A new record already counts its first use, so only an existing one is incremented. Two
    // systems with two outputs each arrive at 4.
    if (slot == nullptr)
        slot = new AtlasTextureRecord();
    else
        slot->useCount.fetch_add(1, std::memory_order_acq_rel);
    AtlasTextureRecord* record = slot;

    const int32_t type = output == 0 ? kGITextureIrradiance : kGITextureDirectionality;
    // This also covers a texture that was destroyed although its id is still in the record.
    if (ResolveTexture(record->textures[output]) == nullptr)
    {
        Texture2D* created = BuildSystemTexture(atlas->atlasSize, atlas->atlasSize, type, nullptr);
        record->textures[output] = created != nullptr ? created->GetInstanceID() : 0;
        // A new texture needs an upload even before the kit has written to it, so it starts dirty
        // but not written.
        record->dirty[output].store(1, std::memory_order_release);
        record->written[output].store(0, std::memory_order_release);
    }
    // The RGBX texture comes ready-made with the system data and is not solved by the kit. It is
    // copied into the atlas once, together with the directionality output.
    if (output == 1)
    {
        Texture2D* copy = ResolveTexture(record->textures[AtlasTextureRecord::kRGBXCopy]);
        if (copy == nullptr)
        {
            copy = BuildSystemTexture(atlas->atlasSize, atlas->atlasSize, kGITextureDirectionality, nullptr);
            record->textures[AtlasTextureRecord::kRGBXCopy] = copy != nullptr ? copy->GetInstanceID() : 0;
        }
        const Geo::GeoRGBXTexture* rgbx = data != nullptr ? data->m_RGBXTexture : nullptr;
        ImageReference whole;
        if (copy != nullptr && rgbx != nullptr && rgbx->GetTexels() != nullptr)
        {
            // The image must own its pixels before it is written, otherwise the copy could go into
            // shared data.
            copy->UnshareImageData();
            if (copy->ExtractImage(whole, 0, 0))
            {
                const TextureFormat format = copy->GetTextureFormat();
                // This only wraps the stored texels, without copying them. The const_cast is
                // needed for the constructor; the image serves purely as the source of the blit.
                ImageReference source(rgbx->GetWidth(), rgbx->GetHeight(), GetBytesForTextureFormatRow(rgbx->GetWidth(), format), format,
                                      const_cast<uint8_t*>(rgbx->GetTexels()));
                BlitImageAt(whole, info->atlasOffsetX, info->atlasOffsetY, source);
            }
        }
        record->dirty[AtlasTextureRecord::kRGBXCopy].store(1, std::memory_order_release);
        // No kit step writes this texture, so it is marked as written here.
        record->written[AtlasTextureRecord::kRGBXCopy].store(1, std::memory_order_release);
    }

    // This is set before the remaining failures, because the destructor returns the uses through
    // this pointer. If it came after them, a failed add would keep the record in use and it could
    // never be freed.
    system.m_AtlasRecord = record;
    Texture2D* texture = ResolveTexture(record->textures[output]);
    // This happens when the texture could not be created, for example for an atlas of 20000.
    if (texture == nullptr)
        return nullptr;
    // The kit keeps the address returned below and writes through it, so unsharing, which may
    // replace the pixel memory, has to come first.
    texture->UnshareImageData();
    ImageReference image;
    if (!texture->ExtractImage(image, 0, 0) || image.GetImageData() == nullptr)
        return nullptr;
    const TextureFormat format = texture->GetTextureFormat();
    // Full atlas rows down to the system, then texels across. In a 16 wide atlas with 4 bytes per
    // texel, offset (4, 2) gives 2 * 64 + 4 * 4 = 144.
    return image.GetImageData() + int64_t(info->atlasOffsetY) * GetBytesForTextureFormatRow(atlas->atlasSize, format) +
           int64_t(info->atlasOffsetX) * GetBytesFromTextureFormat(format);
}

// Destroys the record's textures and clears their ids, but does not delete the record itself. It
// refuses while a system still holds a use, because the kit may be writing into those pixels.
void EnlightenRuntimeManager::ReleaseAtlasRecord(AtlasTextureRecord* record)
{
    if (record->useCount.load(std::memory_order_acquire) >= 1)
    {
        ErrorString("Attempting to release atlas texture that is in use. Cannot release texture.");
        return;
    }
    for (int32_t& id : record->textures)
    {
        // The texture may be gone already, in which case there is only the id to clear.
        if (Object* texture = id != 0 ? Object::IDToPointer(id) : nullptr)
            Object::DestroyPersistentAware(texture);
        id = 0;
    }
}

// Goes from the data hash through the registry to the kit's system and on to its atlas record. The
// result is the whole atlas texture, so systems of one atlas get the same object: index 0 is
// irradiance, 1 directionality and 2 the RGBX copy.
Texture2D* EnlightenRuntimeManager::GetOutputTexture(const Hash128& dataHash, int32_t textureIndex)
{
    if (textureIndex < 0 || textureIndex >= AtlasTextureRecord::kTextureCount)
        return nullptr;
    RegisteredGIItem* registered = m_RegisteredSystems.Find(dataHash);
    if (registered == nullptr)
        return nullptr;
    auto system = m_Systems.find(registered->kitGuid);
    if (system == m_Systems.end() || system->second == nullptr || system->second->m_AtlasRecord == nullptr)
        return nullptr;
    return ResolveTexture(system->second->m_AtlasRecord->textures[textureIndex]);
}

// ---- Probe sets --------------------------------------------------------------------------

void EnlightenRuntimeManager::SyncProbeSets(GuidSet& wanted, const dynamic_array<ProbeSetLookupEntry>& lookup, bool dropData)
{
    // Works like SyncSystems: removals, additions, then the data. Removed sets are taken out of
    // the maps here, and a set enters the registry only after AddProbeSet has succeeded, so a
    // failed one is tried again at the next sync.
    GuidDifference<RegisteredGIItem, Geo::GeoGuid> difference = ComputeGuidDifference(m_RegisteredProbeSets, wanted);
    if (difference.Count() == 0)
        return;
    for (const RegisteredGIItem& record : difference.removed)
    {
        auto found = m_ProbeSets.find(record.kitGuid);
        if (found != m_ProbeSets.end() && m_UpdateManager != nullptr)
            m_UpdateManager->ReleaseProbeSet(found->second.probeSet);
        m_DataHashes.erase(record.kitGuid);
        if (found != m_ProbeSets.end())
            m_ProbeSets.erase(found);
        m_RegisteredProbeSets.EraseKey(record.dataHash);
    }
    for (const Geo::GeoGuid& added : difference.added)
    {
        const Hash128 hash = GuidToHash(added);
        ProbeSetData* record = m_DataStore.FindProbeSet(hash);
        if (record != nullptr && record->m_RadProbeSetCore != nullptr)
        {
            if (AddProbeSet(hash, *record, lookup))
            {
                RegisteredGIItem& registered = m_RegisteredProbeSets.Add();
                registered.dataHash = hash;
                registered.kitGuid = record->m_RadProbeSetCore->m_ProbeSetId;
            }
        }
        else
            LogSystemError("Error adding Enlighten probeset %s: Data not available.", hash);
    }
    if (m_UpdateManager != nullptr)
        m_UpdateManager->SetMaxSystemsPerStep(-1);
    if (dropData)
        for (const RegisteredGIItem& record : difference.removed)
        {
            // The kit must have finished with the released set before its core data and positions
            // go.
            FlushKit();
            m_DataStore.DropProbeSet(record.dataHash);
        }
}

// Gives the kit a probe set that writes straight into the shared output buffer, at the offset the
// lookup has for its hash. The registry entry is left to the caller.
bool EnlightenRuntimeManager::AddProbeSet(const Hash128& hash, ProbeSetData& record, const dynamic_array<ProbeSetLookupEntry>& lookup)
{
    const int32_t offset = LightProbes::FindProbeSetOffset(lookup, hash);
    // The current light probes do not contain this set, so there is no place for its output. This
    // is not logged as an error.
    if (offset < 0)
        return false;
    HLRTManager* kit = GetUpdateManager();
    if (kit == nullptr)
        return false;
    const uint32_t count = record.m_RadProbeSetCore->m_NumProbes;
    // The kit writes count probes from the offset on: they must lie in the buffer.
    if (uint64_t(offset) + count > m_ProbeOutputBuffer.size())
    {
        LogSystemError("Error adding Enlighten probe set: Failed to allocate probe set %s.", hash);
        return false;
    }
    // The kit receives a bare address into the buffer. It stays valid only while the buffer is not
    // resized, which is why SyncProbeOutputs unregisters the sets first.
    float* output = reinterpret_cast<float*>(m_ProbeOutputBuffer.data() + offset);
    Enlighten::ProbeSet* probeSet = kit->AllocateProbeSet(record.m_RadProbeSetCore, record.m_Positions, output);
    if (probeSet == nullptr)
    {
        LogSystemError("Error adding Enlighten probe set: Failed to allocate probe set %s.", hash);
        return false;
    }
    // The set is in no map yet, so releasing it is all that a failure needs.
    if (!kit->AddProbeSet(probeSet))
    {
        kit->ReleaseProbeSet(probeSet);
        LogSystemError("Error adding Enlighten probe set: Failed to add probe set %s to update manager.", hash);
        return false;
    }
    const Geo::GeoGuid guid = record.m_RadProbeSetCore->m_ProbeSetId;
    kit->SetProbeSetEnvironment(guid, kEnvironmentGuid);
    auto inserted = m_ProbeSets.emplace(guid, ProbeSetEntry{probeSet, 0});
    // If the GUID already has an entry, emplace changes nothing, so the pointer is replaced and
    // the entry's other field keeps its value.
    if (!inserted.second)
        inserted.first->second.probeSet = probeSet;
    m_DataHashes[guid] = hash;
    return true;
}

// Fills the lookup and fits the output buffer to the probe count before probe sets are registered.
// If a set has to go, or sets are added and the size no longer matches, all sets are unregistered
// without dropping their data and SyncScene adds them again. Additions that leave the size
// unchanged keep both the buffer and the registered sets.
void EnlightenRuntimeManager::SyncProbeOutputs(LightProbes* probes, dynamic_array<ProbeSetLookupEntry>& lookup)
{
    GuidSet wanted;
    int32_t count = 0;
    lookup.clear();
    if (probes != nullptr)
    {
        LightProbes::BuildProbeSetLookup(probes->GetData(), lookup);
        count = probes->GetProbeCount();
        for (const ProbeSetIndex& set : probes->GetData().probeSets)
            wanted.Add() = HashToGuid(set.hash);
    }
    GuidDifference<RegisteredGIItem, Geo::GeoGuid> difference = ComputeGuidDifference(m_RegisteredProbeSets, wanted);
    GuidSet none;
    static const dynamic_array<ProbeSetLookupEntry> kNoLookup(kMemTempAlloc);
    if (difference.Count() != 0 && !difference.removed.empty())
    {
        SyncProbeSets(none, kNoLookup, false);
        ResizeProbeOutputBuffer(count);
    }
    else if (difference.Count() != 0)
    {
        // With nothing registered, no kit address points into the buffer, so it can be resized
        // directly.
        if (m_ProbeOutputBuffer.empty() || m_RegisteredProbeSets.empty())
            ResizeProbeOutputBuffer(count);
        else if (int32_t(m_ProbeOutputBuffer.size()) != count)
        {
            SyncProbeSets(none, kNoLookup, false);
            ResizeProbeOutputBuffer(count);
        }
    }
    else if (wanted.empty())
        ResizeProbeOutputBuffer(count);
}

// The flush comes first so that no running kit step writes into memory that the resize may free.
// The new contents are zeroed, since probes could otherwise show leftover memory until the first
// solve.
void EnlightenRuntimeManager::ResizeProbeOutputBuffer(int32_t count)
{
    FlushKit();
    m_ProbeOutputBuffer.resize_uninitialized(size_t(count));
    if (count > 0)
        std::memset(static_cast<void*>(m_ProbeOutputBuffer.data()), 0, size_t(count) * sizeof(SphericalHarmonicsL2));
}

// ---- Scenes ------------------------------------------------------------------------------

core::string EnlightenRuntimeManager::GetSceneGIFolder(int32_t sceneHandle)
{
    // The scene's file name becomes a folder of its own inside GI, which keeps the data of scenes
    // in one directory apart.
    const core::string path = m_Services.GetScenePath(sceneHandle);
    const core::string folder = JoinPath(DeleteLastPathNameComponent(path), "GI");
    return JoinPath(folder, DeletePathNameExtension(GetLastPathNameComponent(path)));
}

// Reads the files of the mapping's systems and probe sets and leaves them pending under the scene
// handle; nothing is registered until SyncScene. A file that fails to load does not change the
// result. It shows later, when the sync reports the system's data as missing.
bool EnlightenRuntimeManager::LoadSceneData(int32_t sceneHandle, const core::string& folder, const EnlightenSceneMapping& mapping)
{
    GuidSet systems;
    for (const EnlightenSystemInformation& system : mapping.m_Systems)
        systems.Add() = HashToGuid(system.radiositySystemHash);
    GuidSet probeSets;
    for (const Hash128& hash : mapping.m_Probesets)
        probeSets.Add() = HashToGuid(hash);

    for (const Geo::GeoGuid& key : systems)
    {
        const Hash128 hash = GuidToHash(key);
        RadiosityData record;
        // A failed load may have filled part of the record, so it is released here. After a
        // successful load the data belongs to the store.
        const bool loaded = LoadSystemFiles(folder, hash, record);
        record.m_SystemGuid = key;
        if (loaded)
            m_DataStore.AddPendingSystem(sceneHandle, record);
        else
            record.Release();
    }
    for (const Geo::GeoGuid& key : probeSets)
    {
        const Hash128 hash = GuidToHash(key);
        ProbeSetData record;
        const bool loaded = LoadProbeSetFiles(folder, hash, record);
        record.m_ProbeSetGuid = key;
        if (loaded)
            m_DataStore.AddPendingProbeSet(sceneHandle, record);
        else
            record.Release();
    }
    // Loading a scene ends a suspension, so updates run again from here on.
    m_Suspended.store(false, std::memory_order_release);
    return true;
}

// Makes the kit, the data store and the published textures match the mapping. The order matters:
// pending data becomes loaded, the probe buffer gets its size, the kit is created, and then
// systems and probe sets are exchanged. Without a kit it stops after the buffer, and nothing is
// published.
void EnlightenRuntimeManager::SyncScene(int32_t sceneHandle, const EnlightenSceneMapping& mapping)
{
    FlushKit();
    GuidSet wantedSystems;
    for (const EnlightenSystemInformation& system : mapping.m_Systems)
        wantedSystems.Add() = HashToGuid(system.radiositySystemHash);
    GuidSet wantedProbeSets;
    for (const Hash128& hash : mapping.m_Probesets)
        wantedProbeSets.Add() = HashToGuid(hash);

    // AddSystem looks only at activated data, so this has to come before anything is registered.
    m_DataStore.ActivateScene(sceneHandle);
    LightProbes* probes = m_Services.GetCurrentLightProbes();
    dynamic_array<ProbeSetLookupEntry> lookup(kMemTempAlloc);
    // Must come before probe sets are added, since AddProbeSet hands out addresses inside this
    // buffer.
    SyncProbeOutputs(probes, lookup);
    // Creating the kit already registers the loaded data. Doing it here lets SyncSystems compare
    // with that result instead of adding the same systems again.
    if (GetUpdateManager() == nullptr)
        return;
    SyncSystems(wantedSystems, mapping, true);
    SyncProbeSets(wantedProbeSets, lookup, true);
    // SyncSystems drops the data of systems that were registered. This also catches loaded data
    // whose registration failed, and it must come before RegisterLoaded, which would try to
    // register that data again.
    m_DataStore.DropSystemsNotWanted(wantedSystems);
    m_DataStore.DropProbeSetsNotWanted(wantedProbeSets);
    RegisterLoaded(mapping, lookup);
    if (probes != nullptr)
        probes->SetRealtimeCoefficients(&m_ProbeOutputBuffer);
    // Comes last because GetOutputTexture gives null for systems that are not registered.
    PublishOutputTextures(mapping);
}

// Uses what is loaded as the wanted set, in place of a mapping's list. Systems that failed before
// are tried again and log again, and a registration without loaded data is removed.
void EnlightenRuntimeManager::RegisterLoaded(const EnlightenSceneMapping& mapping, const dynamic_array<ProbeSetLookupEntry>& lookup)
{
    if (GetUpdateManager() == nullptr)
        return;
    SyncSystems(m_DataStore.GetLoadedSystems(), mapping, true);
    SyncProbeSets(m_DataStore.GetLoadedProbeSets(), lookup, true);
}

// An empty wanted set turns every registration into a removal. With dropData false the data stays
// loaded, so RegisterLoaded can add everything again.
void EnlightenRuntimeManager::RemoveAll(bool dropData)
{
    GuidSet none;
    static const dynamic_array<ProbeSetLookupEntry> kNoLookup(kMemTempAlloc);
    SyncSystems(none, EmptyMapping(), dropData);
    SyncProbeSets(none, kNoLookup, dropData);
}

// Builds one entry per atlas, in the mapping's order. The textures are found through the atlas's
// first system, which is enough because its systems share one record.
void EnlightenRuntimeManager::PublishOutputTextures(const EnlightenSceneMapping& mapping)
{
    std::vector<LightmapTextureIDs> entries;
    entries.reserve(mapping.m_SystemAtlases.size());
    for (const EnlightenSystemAtlasInformation& atlas : mapping.m_SystemAtlases)
    {
        LightmapTextureIDs entry{GetTextureIDOrBlack(nullptr), GetTextureIDOrBlack(nullptr), GetTextureIDOrBlack(nullptr)};
        // The negative case is tested first, because the cast to size_t would turn it into a huge
        // index.
        if (atlas.firstSystemId < 0 || size_t(atlas.firstSystemId) >= mapping.m_Systems.size())
        {
            ErrorString(FormatString("Realtime GI atlas %s names a system the mapping does not have.", Hash128ToString(atlas.atlasHash).c_str()).c_str());
            // A black entry is still pushed, since skipping it would shift the entries of all
            // later atlases.
            entries.push_back(entry);
            continue;
        }
        const EnlightenSystemInformation& system = mapping.m_Systems[size_t(atlas.firstSystemId)];
        const Hash128& data = system.radiositySystemHash;
        Texture2D* textures[3] = {GetOutputTexture(data, 0), GetOutputTexture(data, 1), GetOutputTexture(data, 2)};
        // Only missing irradiance is reported; the other two textures fall back to black without a
        // message.
        if (textures[0] == nullptr)
            WarningString(FormatString("GI output for inputsystem: %s (%s) is missing.", Hash128ToString(system.inputSystemHash).c_str(),
                                       Hash128ToString(data).c_str())
                              .c_str());
        entry.lightmap = GetTextureIDOrBlack(textures[0]);
        entry.directional = GetTextureIDOrBlack(textures[1]);
        // The shadowMask slot carries the RGBX copy here.
        entry.shadowMask = GetTextureIDOrBlack(textures[2]);
        entries.push_back(entry);
    }
    // An empty mapping also gets here, with a count of 0, and so clears the entries published
    // before.
    m_Services.SetRealtimeLightmapTextureIDs(entries.data(), entries.size());
}
