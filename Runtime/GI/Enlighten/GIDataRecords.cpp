/*
 * Manages the lifetime of a system's loaded data and of the buffers derived from it. The loaded
 * blocks are put into the record from outside; AllocateBuffers sizes and builds the material
 * buffers from them, and the getters call it when their own member is still null. The derived
 * buffers are kit memory, released with the tag they were allocated under. Nothing here takes a
 * lock, so calls on one record have to be serialized by its users.
 */
#include "Runtime/GI/Enlighten/GIDataRecords.h"

#include <cstring>

#include "Platform/GIKit/GIKitBase.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"

namespace
{
// Takes the pointer by reference and clears it, so a second free sees null instead of a stale
// address.
template<typename T>
void FreeKitMemory(T*& pointer, const char* tag)
{
    Geo::GeoFree(pointer, tag);
    pointer = nullptr;
}

// Kit memory of the given size, alignment 16; null for a size of 0.
void* AllocateKitMemory(uint32_t size, const char* tag)
{
    return size != 0 ? Geo::GeoAlloc(size, 16, tag) : nullptr;
}
}

void RadiosityData::Release()
{
    Enlighten::FreeInputWorkspace(m_InputWorkspace);
    m_InputWorkspace = nullptr;
    Enlighten::FreeVisibilityData(m_VisibilityData);
    m_VisibilityData = nullptr;
    Enlighten::FreeRadSystemCore(m_RadSystemCore);
    m_RadSystemCore = nullptr;
    Enlighten::FreeClusterAlbedoWorkspaceMaterialData(m_ClusterAlbedoMaterialData);
    m_ClusterAlbedoMaterialData = nullptr;
    // Unlike the other blocks, the texture is released through a member call, which needs a
    // non-null object.
    if (m_RGBXTexture != nullptr)
        m_RGBXTexture->Release();
    m_RGBXTexture = nullptr;
    ChartIndexMap::Destroy(m_ChartIndexMap);
    m_ChartIndexMap = nullptr;
    FreeKitMemory(m_DynamicMaterialWorkspace, "DynamicMaterialWorkspace");
    FreeKitMemory(m_AlbedoBuffer, "AlbedoBuffer");
    FreeKitMemory(m_EmissionBuffer, "EmissionBuffer");
    FreeKitMemory(m_AlbedoTextureData, "AlbedoTextureData");
    FreeKitMemory(m_EmissionTextureData, "EmissionTextureData");
}

// Rebuilds the whole set, so once the input check has passed, pointers handed out earlier by the
// getters are no longer valid. A failure does not end the function: the remaining buffers are
// still attempted, and the result tells whether the set is complete.
bool RadiosityData::AllocateBuffers()
{
    // Leaves before anything is freed, so existing buffers survive a call with a missing input.
    if (m_RadSystemCore == nullptr || m_ClusterAlbedoMaterialData == nullptr || m_InputWorkspace == nullptr)
        return false;
    FreeKitMemory(m_DynamicMaterialWorkspace, "DynamicMaterialWorkspace");
    FreeKitMemory(m_AlbedoBuffer, "AlbedoBuffer");
    FreeKitMemory(m_EmissionBuffer, "EmissionBuffer");

    void* memory = AllocateKitMemory(Enlighten::CalcDynamicMaterialWorkspaceSize(m_ClusterAlbedoMaterialData), "DynamicMaterialWorkspace");
    // On success the member takes over the memory and is later freed through this pointer, so the
    // object has to start where the block does. On null the block still belongs to this function
    // and is freed here. The two buffers below follow the same pattern.
    m_DynamicMaterialWorkspace = Enlighten::CreateDynamicMaterialWorkspace(m_ClusterAlbedoMaterialData, memory);
    if (m_DynamicMaterialWorkspace == nullptr)
        Geo::GeoFree(memory, "DynamicMaterialWorkspace");

    memory = AllocateKitMemory(Enlighten::CalcAlbedoBufferSize(m_InputWorkspace), "AlbedoBuffer");
    m_AlbedoBuffer = Enlighten::CreateAlbedoBuffer(m_InputWorkspace, memory);
    if (m_AlbedoBuffer == nullptr)
        Geo::GeoFree(memory, "AlbedoBuffer");

    memory = AllocateKitMemory(Enlighten::CalcEmissiveBufferSize(m_InputWorkspace), "EmissionBuffer");
    m_EmissionBuffer = Enlighten::CreateEmissiveBuffer(m_InputWorkspace, memory);
    if (m_EmissionBuffer == nullptr)
        Geo::GeoFree(memory, "EmissionBuffer");

    // Freed before the size query, so when the query fails both members are null and the result is
    // false.
    FreeKitMemory(m_AlbedoTextureData, "AlbedoTextureData");
    FreeKitMemory(m_EmissionTextureData, "EmissionTextureData");
    int32_t width = 0;
    int32_t height = 0;
    if (Enlighten::GetTextureSize(m_RadSystemCore, 1, width, height))
    {
        // An output of 64 x 32 gives 32 x 16 = 512 texels here: 2048 bytes of albedo and 4096 of
        // emission, the latter four uint16_t per texel.
        size_t texels = size_t(width) * size_t(height);
        m_AlbedoTextureData = static_cast<uint8_t*>(Geo::GeoAlloc(texels * 4, 16, "AlbedoTextureData"));
        m_EmissionTextureData = static_cast<uint16_t*>(Geo::GeoAlloc(texels * 8, 16, "EmissionTextureData"));
        if (m_AlbedoTextureData != nullptr)
            std::memset(m_AlbedoTextureData, 0, texels * 4);
        if (m_EmissionTextureData != nullptr)
            std::memset(m_EmissionTextureData, 0, texels * 8);
    }
    return m_DynamicMaterialWorkspace != nullptr && m_AlbedoBuffer != nullptr && m_EmissionBuffer != nullptr && m_AlbedoTextureData != nullptr &&
           m_EmissionTextureData != nullptr;
}

// The result depends on this member alone, so it can be valid although AllocateBuffers returned
// false for another buffer. While the member stays null, each call tries the whole set again. The
// getters below work the same way.
uint8_t* RadiosityData::GetAlbedoTextureData()
{
    if (m_AlbedoTextureData == nullptr)
        AllocateBuffers();
    return m_AlbedoTextureData;
}

uint16_t* RadiosityData::GetEmissionTextureData()
{
    if (m_EmissionTextureData == nullptr)
        AllocateBuffers();
    return m_EmissionTextureData;
}

Enlighten::AlbedoBuffer* RadiosityData::GetAlbedoBuffer()
{
    if (m_AlbedoBuffer == nullptr)
        AllocateBuffers();
    return m_AlbedoBuffer;
}

Enlighten::EmissiveBuffer* RadiosityData::GetEmissionBuffer()
{
    if (m_EmissionBuffer == nullptr)
        AllocateBuffers();
    return m_EmissionBuffer;
}

Enlighten::DynamicMaterialWorkspace* RadiosityData::GetDynamicMaterialWorkspace()
{
    if (m_DynamicMaterialWorkspace == nullptr)
        AllocateBuffers();
    return m_DynamicMaterialWorkspace;
}

bool RadiosityData::GetAlbedoTextureSize(int32_t& width, int32_t& height) const
{
    // Cleared first, so a record without a system core reports 0 x 0 rather than the caller's old
    // values.
    width = height = 0;
    if (m_RadSystemCore == nullptr)
        return false;
    return Enlighten::GetTextureSize(m_RadSystemCore, 1, width, height);
}

void ProbeSetData::Release()
{
    Enlighten::FreeRadProbeSetCore(m_RadProbeSetCore);
    m_RadProbeSetCore = nullptr;
    ProbeSetPositions::Destroy(m_Positions);
    m_Positions = nullptr;
}
