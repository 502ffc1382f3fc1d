// Albedo and emission: the full update renders a system's surfaces with the meta pass and
// rebuilds the kit's buffers from the images; the apply step brings the dynamic materials
// in and sends the buffers to the kit; the fast emissive path recolours one instance.

#include <cstring>
#include <mutex>
#include <vector>

#include "Platform/GIKit/GIKitBase.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeServices.h"
#include "Runtime/GI/Enlighten/GIMetaPass.h"
#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/Graphics/Lighting/LightmapSettings/LightmapSettingsManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/Word.h"

// Resolves the renderer to the input hash of its system and queues that system for a full update.
// The queue is a set of system GUIDs, so two renderers of one system leave a single entry. False
// means that nothing was queued.
bool EnlightenRuntimeManager::QueueRendererSystemUpdate(int32_t rendererInstanceID)
{
    const EnlightenSceneMapping* mapping = m_Services.GetSceneMapping();
    if (mapping == nullptr)
        return false;
    const Hash128 system = mapping->GetRendererInputSystemHash(rendererInstanceID);
    // A default hash is the mapping's answer for a renderer that belongs to no system. Queuing it
    // would make the full update look for a system that does not exist.
    if (system == Hash128())
        return false;
    m_FullUpdateQueue.Insert(HashToGuid(system));
    return true;
}

// Queues by the manager's own registered systems, not by the scene mapping, so it also works while
// no mapping is present.
void EnlightenRuntimeManager::QueueAllSystemUpdates()
{
    for (const auto& [guid, system] : m_Systems)
        m_FullUpdateQueue.Insert(guid);
}

// Takes systems from the front of the queue until it is empty or the time is used up, and returns
// true only when nothing is left. Systems that were recomputed move on to m_ApplyQueue, from which
// ProcessApplyQueue sends them to the kit.
bool EnlightenRuntimeManager::ProcessFullUpdateQueue(int32_t budgetMs, const EnlightenSceneMapping& mapping)
{
    const uint64_t start = m_Services.GetMilliseconds();
    const bool withEmission = m_Services.IsRealtimeGIEnabled();
    for (;;)
    {
        if (m_FullUpdateQueue.empty())
            return true;
        // The GUID is copied because the entry it came from is erased below, after the copy has
        // been used for the recompute and the apply queue.
        const Geo::GeoGuid guid = m_FullUpdateQueue[0];
        if (RecomputeSystemAlbedo(guid, mapping, withEmission))
            m_ApplyQueue.Insert(guid);
        // The system leaves the queue even when its recompute failed. The loop takes index 0 each
        // time, so a failing system left in place would be retried until the budget ran out and
        // would block those behind it.
        m_FullUpdateQueue.Erase(guid);
        // The time is checked after a system is done, so a call with a budget of 0 still makes
        // progress by one system. A negative budget counts as 0; cast directly to unsigned it
        // would become a huge limit.
        if (m_Services.GetMilliseconds() - start >= uint64_t(budgetMs < 0 ? 0 : budgetMs))
            return m_FullUpdateQueue.empty();
    }
}

// Renders one system's surfaces into its record's images and rebuilds the kit's albedo and
// emissive buffers from them. The GUID is the input hash; the record is stored under the data
// hash. The result decides whether the caller queues the system for ApplyAlbedo, which does the
// sending.
bool EnlightenRuntimeManager::RecomputeSystemAlbedo(const Geo::GeoGuid& system, const EnlightenSceneMapping& mapping, bool withEmission)
{
    RadiosityData* record = m_DataStore.FindSystem(GetSystemDataHash(system));
    if (record == nullptr || m_MetaPass == nullptr)
        return false;
    uint8_t* albedo = record->GetAlbedoTextureData();
    uint16_t* emission = record->GetEmissionTextureData();
    if (albedo == nullptr || emission == nullptr || record->GetAlbedoBuffer() == nullptr || record->GetEmissionBuffer() == nullptr ||
        record->GetDynamicMaterialWorkspace() == nullptr || record->m_ClusterAlbedoMaterialData == nullptr)
        return false;
    int32_t width = 0, height = 0;
    if (!record->GetAlbedoTextureSize(width, height))
        return false;

    std::vector<MetaPassObject> objects;
    const EnlightenSystemInformation* info = mapping.FindSystemInformationByInputHash(GuidToHash(system));
    // A system the mapping does not know is still rendered, with an empty object list.
    if (info != nullptr)
    {
        // The renderer range comes from scene data: it must lie inside the mapping.
        if (info->rendererIndex < 0 || info->rendererSize < 0 || int64_t(info->rendererIndex) + info->rendererSize > int64_t(mapping.m_Renderers.size()))
        {
            ErrorString(FormatString("Realtime GI system %s lists renderers the mapping does not have.", Hash128ToString(info->radiositySystemHash).c_str()).c_str());
            return false;
        }
        for (int32_t i = 0; i < info->rendererSize; ++i)
        {
            const EnlightenRendererInformation& renderer = mapping.m_Renderers[size_t(info->rendererIndex + i)];
            MetaPassObject object;
            object.rendererInstanceID = renderer.renderer;
            std::memcpy(object.lightmapScaleOffset, renderer.dynamicLightmapSTInSystem, sizeof(object.lightmapScaleOffset));
            float chunk[4], terrain[4];
            ITerrainManager* terrains = GetITerrainManager();
            if (terrains != nullptr && terrains->GetRealtimeLightmapScaleOffset(renderer.renderer, terrain) &&
                mapping.GetTerrainChunkScaleOffset(renderer.renderer, GuidToHash(system), chunk))
            {
                // Chains the terrain's transform into the chunk's. The offsets must come first
                // because they need the scale from before it is multiplied. With a scale of 2, an
                // offset of 0.5 and a terrain scale of 0.5 and offset of 0.125, the offset becomes
                // 0.5 + 2 * 0.125 = 0.75 and the scale 2 * 0.5 = 1.
                float* st = object.lightmapScaleOffset;
                st[2] = st[2] + st[0] * terrain[2];
                st[3] = st[3] + st[1] * terrain[3];
                st[0] = st[0] * terrain[0];
                st[1] = st[1] * terrain[1];
            }
            objects.push_back(object);
        }
    }

    const size_t texels = size_t(width) * size_t(height);
    // The pass is asked for twice the width and height but fills an image of the original size. A
    // 4 x 4 system is rendered at 8 x 8 and returns 16 texels of four bytes, 64 bytes in all.
    std::vector<uint8_t> albedoImage(texels * 4);
    if (!m_MetaPass->RenderAlbedo(width * 2, height * 2, objects.data(), objects.size(), albedoImage.data(), record->m_ChartIndexMap))
        return false;
    // Copied only after the render succeeded, so a failed albedo render leaves the record's
    // previous image in place.
    std::memcpy(albedo, albedoImage.data(), texels * 4);
    if (withEmission)
    {
        std::vector<uint16_t> emissionImage(texels * 4);
        if (!m_MetaPass->RenderEmission(width * 2, height * 2, objects.data(), objects.size(), emissionImage.data(), record->m_ChartIndexMap))
            return false;
        // Emission has four 16-bit channels, hence 8 bytes per texel where albedo has 4.
        std::memcpy(emission, emissionImage.data(), texels * 8);
    }
    else
        std::memset(emission, 0, texels * 8);

    // The kit's workers read these buffers while they solve.
    std::lock_guard<std::mutex> bufferLock(Enlighten::GetSystemBufferMutex());
    if (!Enlighten::InitialiseAlbedoBufferFromTexture(record->m_InputWorkspace, albedo, width, height, record->GetAlbedoBuffer()))
        return false;
    return Enlighten::InitialiseEmissiveBufferFromTexture(record->m_InputWorkspace, emission, width, height, record->GetEmissionBuffer());
}

// Brings one system's buffers up to date with its materials and hands them to the kit. On false,
// ProcessApplyQueue keeps the system queued and tries again on a later update.
bool EnlightenRuntimeManager::ApplyAlbedo(const Geo::GeoGuid& system)
{
    const Hash128 dataHash = GetSystemDataHash(system);
    RadiosityData* record = m_DataStore.FindSystem(dataHash);
    if (record == nullptr)
    {
        ErrorString(FormatString("Failed to apply albedo. SystemCoreData %s not found.", Hash128ToString(dataHash).c_str()).c_str());
        return false;
    }
    Enlighten::AlbedoBuffer* albedo = record->GetAlbedoBuffer();
    Enlighten::EmissiveBuffer* emissive = record->GetEmissionBuffer();
    Enlighten::DynamicMaterialWorkspace* materials = record->GetDynamicMaterialWorkspace();
    const Enlighten::ClusterAlbedoWorkspaceMaterialData* materialData = record->m_ClusterAlbedoMaterialData;
    if (albedo == nullptr || emissive == nullptr || materials == nullptr || materialData == nullptr)
    {
        ErrorString(FormatString("ApplyAlbedo: missing buffer... albedo:%p emissive:%p materialWS:%p materialData:%p.", static_cast<void*>(albedo),
                                 static_cast<void*>(emissive), static_cast<void*>(materials), static_cast<const void*>(materialData))
                        .c_str());
        return false;
    }
    HLRTManager* kit = m_UpdateManager;
    if (kit == nullptr)
        return false;
    (void)Enlighten::UpdateAlbedoBuffer(record->m_InputWorkspace, materialData, albedo);
    (void)Enlighten::UpdateEmissiveBuffer(record->m_InputWorkspace, materialData, materials, emissive);
    kit->SetSystemAlbedo(system, albedo);
    kit->SetSystemEmission(system, emissive);
    return true;
}

// Applies the queued systems within the budget. The kit is refreshed only by a pass that reaches
// its last system; a pass cut short leaves the refresh to a later one.
void EnlightenRuntimeManager::ProcessApplyQueue(int32_t budgetMs)
{
    if (m_ApplyQueue.empty())
        return;
    const uint64_t start = m_Services.GetMilliseconds();
    // One pass over the queue: a system that fails stays queued for the next update behind
    // the others, so it holds up neither later systems nor the refresh.
    std::vector<Geo::GeoGuid> pass(m_ApplyQueue.begin(), m_ApplyQueue.end());
    bool failed = false;
    for (const Geo::GeoGuid& guid : pass)
    {
        if (ApplyAlbedo(guid))
            m_ApplyQueue.Erase(guid);
        else
            failed = true;
        // The address comparison asks whether this is the last element of the pass. If time runs
        // out there, nothing remains to postpone and the refresh still happens. With a budget of 0
        // and two good systems, the first call applies one and returns, and the second applies the
        // other and refreshes.
        if (m_Services.GetMilliseconds() - start >= uint64_t(budgetMs < 0 ? 0 : budgetMs) && &guid != &pass.back())
        {
            if (failed)
                ErrorString("Failed to issue albedo update.");
            ++m_AlbedoVersion;
            return;
        }
    }
    if (failed)
        ErrorString("Failed to issue albedo update.");
    if (m_UpdateManager != nullptr)
        m_UpdateManager->Refresh();
    ++m_AlbedoVersion;
}

bool EnlightenRuntimeManager::SetRendererEmissive(int32_t rendererInstanceID, const ColorRGBAf& color)
{
    const EnlightenSceneMapping* mapping = m_Services.GetSceneMapping();
    const EnlightenRendererInformation* info = mapping != nullptr ? mapping->GetRendererInfo(rendererInstanceID) : nullptr;
    if (info == nullptr)
        return false;
    // systemId comes from scene data and is used as an index below, so both ends of its range are
    // checked.
    if (info->systemId < 0 || size_t(info->systemId) >= mapping->m_Systems.size())
    {
        ErrorString(FormatString("Realtime GI renderer %s names a system the mapping does not have.", Hash128ToString(info->instanceHash).c_str()).c_str());
        return false;
    }
    const EnlightenSystemInformation& system = mapping->m_Systems[size_t(info->systemId)];
    // Two hashes of the same system are in play: the record is found by the radiosity hash, while
    // the apply queue holds input hashes.
    RadiosityData* record = m_DataStore.FindSystem(system.radiositySystemHash);
    if (!SetInstanceEmissive(info->instanceHash, record, color))
        return false;
    m_ApplyQueue.Insert(HashToGuid(system.inputSystemHash));
    return true;
}

// Recolours one material of the system and rebuilds the emissive buffer from the emission image
// already in the record, so no meta pass is needed. The caller still has to queue the system for
// the kit to receive the change.
bool EnlightenRuntimeManager::SetInstanceEmissive(const Hash128& instanceHash, RadiosityData* record, const ColorRGBAf& color)
{
    if (record == nullptr)
        return false;
    Enlighten::DynamicMaterialWorkspace* materials = record->GetDynamicMaterialWorkspace();
    uint16_t* emission = record->GetEmissionTextureData();
    Enlighten::EmissiveBuffer* emissive = record->GetEmissionBuffer();
    if (materials == nullptr || emission == nullptr || emissive == nullptr || record->m_ClusterAlbedoMaterialData == nullptr)
        return false;
    // The kit takes linear colour: a gamma value of 0.5 becomes about 0.214. Alpha is not passed
    // on.
    const float linear[3] = {GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b)};
    const Geo::GeoGuid material = HashToGuid(instanceHash);
    const bool dynamic = Enlighten::InitialiseMaterialEmissiveAsDynamic(materials, material);
    const bool coloured = Enlighten::SetMaterialEmissiveColour(materials, material, linear);
    int32_t width = 0, height = 0;
    // An instance that is not a material of this system ends here, before the buffer is touched.
    if (!dynamic || !coloured || !record->GetAlbedoTextureSize(width, height))
        return false;
    // The kit's workers read the buffer while they solve.
    std::lock_guard<std::mutex> bufferLock(Enlighten::GetSystemBufferMutex());
    return Enlighten::InitialiseEmissiveBufferFromTexture(record->m_InputWorkspace, emission, width, height, emissive);
}
